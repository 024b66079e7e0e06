#include "console/sound/silent_clock.h"

#include <time.h>

#include <cerrno>

#include "console/sound/tone_rules.h"

namespace {

constexpr std::int64_t ns_per_second = 1000000000;

std::int64_t origin_ns = 0;  // the moment of tick 0

std::int64_t now_ns() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * ns_per_second + t.tv_nsec;
}

// In whole seconds and the rest, so that no product overflows 64 bits (there
// is no 128-bit type on 32-bit builds).
std::int64_t tick_ns(std::uint64_t tick) {
    const std::uint64_t cycles = tick * timer_cycles_per_tick;
    const std::uint64_t seconds = cycles / timer_clock_hz, rest = cycles % timer_clock_hz;
    return static_cast<std::int64_t>(seconds * ns_per_second + rest * ns_per_second / timer_clock_hz);
}

}  // namespace

void start_silent_clock(std::uint64_t tick) { origin_ns = now_ns() - tick_ns(tick); }

void wait_silent_tick(std::uint64_t tick) {
    std::int64_t deadline = origin_ns + tick_ns(tick);
    timespec t{static_cast<time_t>(deadline / ns_per_second),
               static_cast<long>(deadline % ns_per_second)};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &t, nullptr) == EINTR) {
    }
}

bool silent_tick_begun(std::uint64_t tick) { return now_ns() >= origin_ns + tick_ns(tick); }
