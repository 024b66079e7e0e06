// The screen model and the redirected output, driven by any sequence of the
// console's operations, keep their rules (screen_steps.h).
#include "fuzz_targets.h"
#include "screen_steps.h"

void fuzz_screen(const std::uint8_t* data, std::size_t size) {
    FuzzInput in{data, size};
    screen_steps::start();
    while (!in.empty()) screen_steps::step(in);
    screen_steps::finish();
}
