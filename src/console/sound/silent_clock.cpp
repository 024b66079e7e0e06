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

std::int64_t tick_ns(std::uint64_t tick) {
    unsigned __int128 cycles = static_cast<unsigned __int128>(tick) * timer_cycles_per_tick;
    return static_cast<std::int64_t>(cycles * ns_per_second / timer_clock_hz);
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
