#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "console/console_hooks.h"
#include "console/failure.h"
#include "console/sound/tone_player.h"

namespace {

using Clock = std::chrono::steady_clock;

struct TuneTone {
    std::int16_t frequency;
    float duration;
};
const TuneTone tune[] = {{1000, 3}, {5002, 2}, {3003, 3}, {2004, 2}, {4005, 3}, {5006, 2}, {6000, 10}};

int presents = 0;
void count_present() { ++presents; }

struct InstantClock : ::testing::Test {
    void SetUp() override {
        use_instant_tone_clock();
        presents = 0;
        console_hooks.present = count_present;
    }
    void TearDown() override {
        console_hooks.present = nullptr;
        use_instant_tone_clock(false);
    }
};

void expect_failure_5(std::int16_t frequency, float duration) {
    try {
        play_tone(frequency, duration);
        ADD_FAILURE() << frequency << " Hz for " << duration << " was accepted";
    } catch (const Failure& failure) {
        EXPECT_EQ(failure.number, 5);
    }
}

TEST_F(InstantClock, TheTuneRunsTwoTonesAhead) {
    std::vector<int> presents_before;
    for (TuneTone t : tune) {
        presents_before.push_back(presents);
        play_tone(t.frequency, t.duration);
    }
    const std::uint16_t divisors[] = {1193, 238, 397, 595, 297, 238, 198};
    const std::uint16_t lengths[] = {99, 66, 99, 66, 99, 66, 330};
    const std::uint64_t returns[] = {0, 0, 99, 165, 264, 330, 429};
    const std::uint64_t starts[] = {1, 100, 166, 265, 331, 430, 496};
    ASSERT_EQ(tone_log().size(), 7u);
    for (int i = 0; i < 7; ++i) {
        const QueuedTone& q = tone_log()[i];
        EXPECT_EQ(q.divisor, divisors[i]) << i;
        EXPECT_EQ(q.length_ticks, lengths[i]) << i;
        EXPECT_EQ(q.queued_tick, returns[i]) << i;
        EXPECT_EQ(q.start_tick, starts[i]) << i;
    }
    // The screen is shown before each call that waits, the first two never wait.
    EXPECT_EQ(presents_before, (std::vector<int>{0, 0, 0, 1, 2, 3, 4}));
    EXPECT_EQ(presents, 5);
}

TEST_F(InstantClock, ZeroDurationStopsAndDropsWhatWaits) {
    play_tone(1000, 3);
    play_tone(2000, 3);
    play_tone(3000, 3);
    play_tone(9999, 0);  // the frequency is not looked at
    play_tone(4000, 2);
    ASSERT_EQ(tone_log().size(), 4u);
    // The restarted player begins at once with the new tone.
    EXPECT_EQ(tone_log()[3].queued_tick, 0u);
    EXPECT_EQ(tone_log()[3].start_tick, 1u);
    EXPECT_EQ(presents, 1);
}

TEST_F(InstantClock, TooShortSoundsNothingAndNeverWaits) {
    play_tone(1000, 3);
    play_tone(1000, 3);
    play_tone(1000, 0.01f);
    EXPECT_EQ(tone_log().size(), 2u);
    EXPECT_EQ(presents, 0);
}

TEST_F(InstantClock, BadFrequencyFailsOnlyAfterTheWait) {
    play_tone(1000, 3);
    play_tone(1000, 3);
    expect_failure_5(36, 3);
    EXPECT_EQ(presents, 1);  // it waited for its turn first
    play_tone(37, 3);
    ASSERT_EQ(tone_log().size(), 3u);
    EXPECT_EQ(tone_log()[2].divisor, 32248);
    EXPECT_EQ(tone_log()[2].queued_tick, 99u);
    expect_failure_5(-1, 3);
}

TEST_F(InstantClock, BadDurationFailsAtOnce) {
    play_tone(1000, 3);
    play_tone(1000, 3);
    expect_failure_5(1000, -1);
    expect_failure_5(1000, -0.0f);
    expect_failure_5(1000, 65536);
    EXPECT_EQ(presents, 0);
    play_tone(1000, 65535);
    ASSERT_EQ(tone_log().size(), 3u);
    EXPECT_EQ(tone_log()[2].length_ticks, 65535);
}

TEST_F(InstantClock, SilentToneTakesItsPlace) {
    play_tone(0, 5);
    play_tone(1000, 2);
    ASSERT_EQ(tone_log().size(), 2u);
    EXPECT_EQ(tone_log()[0].divisor, 18);
    EXPECT_EQ(tone_log()[1].start_tick, 166u);
}

// The real player thread on the silent output: its own clock, real time.
struct SilentPlayer : ::testing::Test {
    void SetUp() override { use_silent_tone_output(); }
    void TearDown() override { stop_player(); }
};

double ms_since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

constexpr double tick_ms = 2048.0 / 1193.180;

TEST_F(SilentPlayer, StopIsSafeBeforeAnyToneAndTwice) {
    stop_player();
    stop_player();
}

TEST_F(SilentPlayer, TheTuneReturnsInStep) {
    Clock::time_point start = Clock::now();
    std::vector<double> returned;
    for (TuneTone t : tune) {
        play_tone(t.frequency, t.duration);
        returned.push_back(ms_since(start));
    }
    // Each call returns no earlier than its tick; on a loaded machine it may
    // be late, so no upper bound.
    const int ticks[] = {0, 0, 99, 165, 264, 330, 429};
    for (int i = 2; i < 7; ++i) EXPECT_GE(returned[i], (ticks[i] - 1) * tick_ms) << i;
}

TEST_F(SilentPlayer, StopCutsTheTuneOff) {
    for (int i = 0; i < 3; ++i) play_tone(tune[i].frequency, tune[i].duration);
    Clock::time_point start = Clock::now();
    stop_player();
    EXPECT_LT(ms_since(start), 100 * tick_ms);  // far less than the tones left
    // Afterwards nothing waits: a new call returns at once.
    play_tone(1000, 3);
    play_tone(1000, 3);
    EXPECT_LT(ms_since(start), 100 * tick_ms);
}

TEST_F(SilentPlayer, RestartsAfterStoppingByItself) {
    play_tone(1000, 0.1f);  // 3 ticks
    // Give it time to run out (should it still run, the calls below queue
    // behind its few ticks and the bound holds all the same).
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    // The time is taken before the tone that restarts the player, so that a
    // thread held back between that call and the clock cannot shorten it.
    Clock::time_point start = Clock::now();
    play_tone(1000, 3);
    play_tone(1000, 3);
    play_tone(1000, 3);  // waits for the new first tone: 98 ticks at least
    EXPECT_GE(ms_since(start), 97 * tick_ms);
}

}  // namespace
