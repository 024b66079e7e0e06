#include "console/sound/tone_wave.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(ToneWave, TicksStartOnTheSampleOfTheTimerClock) {
    EXPECT_EQ(tick_start_sample(0, 48000), 0u);
    EXPECT_EQ(tick_start_sample(1, 48000), 82u);   // 82.39
    EXPECT_EQ(tick_start_sample(99, 48000), 8156u);  // 8156.96: floor, not nearest
    // 1193180 ticks are exactly 2048 s: no drift however long it runs.
    EXPECT_EQ(tick_start_sample(1193180, 48000), 2048u * 48000u);
    EXPECT_EQ(tick_start_sample(1193180ull * 1000, 44100), 2048000ull * 44100);
}

// Renders whole ticks one after another, as the player does.
std::vector<std::int16_t> render_ticks(std::uint16_t divisor, std::uint64_t ticks) {
    std::vector<std::int16_t> out(tick_start_sample(ticks, sound_rate));
    std::uint64_t phase = 0;
    for (std::uint64_t k = 0; k < ticks; ++k) {
        std::uint64_t from = tick_start_sample(k, sound_rate);
        render_square(out.data() + from, tick_start_sample(k + 1, sound_rate) - from, divisor, phase,
                      sound_rate);
    }
    return out;
}

int rising_edges(const std::vector<std::int16_t>& wave) {
    int edges = 0;
    for (std::size_t i = 1; i < wave.size(); ++i) edges += wave[i - 1] < 0 && wave[i] > 0;
    return edges;
}

TEST(ToneWave, SquareWaveHasThePitchOfItsDivisor) {
    // 5826 ticks are 10.0 s; the wave starts high and runs on across ticks.
    for (std::uint16_t divisor : {1193, 238, 397, 595, 297, 198}) {
        std::vector<std::int16_t> wave = render_ticks(divisor, 5826);
        double seconds = double(wave.size()) / sound_rate;
        double pitch = rising_edges(wave) / seconds;
        EXPECT_NEAR(pitch, 1193180.0 / divisor, 0.2) << divisor;
        EXPECT_EQ(wave[0], wave_amplitude);
        for (std::int16_t sample : wave) ASSERT_TRUE(sample == wave_amplitude || sample == -wave_amplitude);
    }
}

TEST(ToneWave, NoneAndPitchesAboveHearingAreSilent) {
    for (std::uint16_t divisor : {0, 18, 36, 59}) {
        std::vector<std::int16_t> wave = render_ticks(divisor, 100);
        for (std::int16_t sample : wave) ASSERT_EQ(sample, 0) << divisor;
    }
    EXPECT_GT(rising_edges(render_ticks(60, 100)), 0);  // 19886 Hz is still heard
}

}  // namespace
