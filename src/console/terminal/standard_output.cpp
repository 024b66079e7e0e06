#include "console/terminal/standard_output.h"

#include "console/terminal/tty.h"

namespace {

constexpr std::size_t flush_at = 1 << 16;
Bytes buffered;
bool failed = false;  // a reader gone or a full disk: the rest is dropped

}  // namespace

void text_to_standard_output(const Bytes& bytes) {
    if (failed) return;
    buffered += bytes;
    if (buffered.size() >= flush_at) flush_standard_output();
}

void flush_standard_output() {
    if (!buffered.empty() && !failed && !write_all(1, buffered.data(), buffered.size())) failed = true;
    buffered.clear();
}
