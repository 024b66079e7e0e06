#include "console/sound/tone_rules.h"

#include <cmath>

#include "console/failure.h"

namespace {

constexpr int illegal_function_call = 5;
constexpr float most_ticks = 65535.0f;

// The default rounding mode takes a half to the even neighbour.
float round_half_even(float value) { return std::nearbyint(value); }

}  // namespace

ToneLength tone_length(float duration_ticks) {
    // A NaN would reach the integer conversion below; no duration means it.
    if (std::signbit(duration_ticks) || std::isnan(duration_ticks))
        raise_failure(illegal_function_call);
    if (duration_ticks == 0.0f) return {ToneAction::stop, 0};
    if (round_half_even(duration_ticks) > most_ticks) raise_failure(illegal_function_call);
    float product = round_half_even(duration_ticks * 22.0f);
    std::uint32_t n = product > most_ticks ? 65535u : static_cast<std::uint32_t>(product);
    if (n == 0) return {ToneAction::nothing, 0};
    std::uint32_t ticks = n + n / 2;
    return {ToneAction::sound, static_cast<std::uint16_t>(ticks > 65535u ? 65535u : ticks)};
}

std::uint16_t tone_divisor(std::int16_t frequency_hz) {
    if (frequency_hz == 0) return static_cast<std::uint16_t>(timer_clock_hz / 65535u);
    if (frequency_hz < 37) raise_failure(illegal_function_call);
    return static_cast<std::uint16_t>(timer_clock_hz / static_cast<std::uint32_t>(frequency_hz));
}
