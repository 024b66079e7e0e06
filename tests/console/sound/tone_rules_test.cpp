/*
 * Checks the two conversions a tone goes through: its duration into a player action with a tick
 * count, and its frequency into a timer divisor. Accepted values come from tables that sit on
 * rounding steps and range limits. Illegal ones must throw a Failure with number 5. The functions
 * are called directly, without a player or a clock.
 */
#include "console/sound/tone_rules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "console/failure.h"

namespace {

struct LengthCase {
    float duration;
    ToneAction action;
    std::uint16_t ticks;
};

TEST(ToneRules, DurationBecomesPlayerTicks) {
    // The rows fit two steps: duration times 22 rounded to a whole number, ties to even, then
    // times 3/2 with the fraction dropped. So 1.75 goes 38.5, 38, 57.
    const LengthCase cases[] = {
        {0.0f, ToneAction::stop, 0},
        {0.01f, ToneAction::nothing, 0},       // 0.22 rounds to no tick at all
        {0.02f, ToneAction::nothing, 0},       // 0.44
        {0.03f, ToneAction::sound, 1},         // 0.66 rounds to 1
        {2.0f, ToneAction::sound, 66},
        {3.0f, ToneAction::sound, 99},
        {10.0f, ToneAction::sound, 330},
        {0.75f, ToneAction::sound, 24},        // 16.5 goes to 16, the even one
        {1.75f, ToneAction::sound, 57},        // 38.5 goes to 38
        {1985.0f, ToneAction::sound, 65505},   // 33 ticks a unit, still in range
        {1986.0f, ToneAction::sound, 65535},   // 65538 is held at the limit
        {65534.5f, ToneAction::sound, 65535},  // rounds to 65534: accepted
        {65535.0f, ToneAction::sound, 65535},
        {65535.49f, ToneAction::sound, 65535},
    };
    for (const LengthCase& c : cases) {
        ToneLength length = tone_length(c.duration);
        EXPECT_EQ(length.action, c.action) << c.duration;
        if (c.action == ToneAction::sound) {
            EXPECT_EQ(length.player_ticks, c.ticks) << c.duration;
        }
    }
}

TEST(ToneRules, IllegalDurationsFail) {
    // Minus zero must fail although it compares equal to 0.0, which means stop.
    const float cases[] = {-1.0f, -0.0f, -0.001f, 65535.5f, 65536.0f, 1e30f,
                           std::numeric_limits<float>::infinity(),
                           std::numeric_limits<float>::quiet_NaN()};
    for (float duration : cases) {
        try {
            tone_length(duration);
            ADD_FAILURE() << duration << " was accepted";
        } catch (const Failure& failure) {
            EXPECT_EQ(failure.number, 5) << duration;
        }
    }
}

TEST(ToneRules, FrequencyBecomesDivisor) {
    // 1193180 divided by the frequency, fraction dropped: 5002 gives 238.5, so 238. Frequency 0
    // cannot be divided by and has the fixed divisor 18.
    const std::pair<std::int16_t, std::uint16_t> cases[] = {
        {1000, 1193}, {5002, 238}, {3003, 397}, {2004, 595}, {4005, 297}, {5006, 238},
        {6000, 198},  {37, 32248}, {32767, 36}, {0, 18},
    };
    for (auto [frequency, divisor] : cases) EXPECT_EQ(tone_divisor(frequency), divisor) << frequency;
}

TEST(ToneRules, IllegalFrequenciesFail) {
    for (std::int16_t frequency : {1, 36, -1, -32768}) {
        try {
            tone_divisor(frequency);
            ADD_FAILURE() << frequency << " was accepted";
        } catch (const Failure& failure) {
            EXPECT_EQ(failure.number, 5) << frequency;
        }
    }
}

}  // namespace
