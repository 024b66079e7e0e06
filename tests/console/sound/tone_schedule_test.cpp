#include "console/sound/tone_schedule.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Heard {
    std::uint16_t divisor;
    std::uint64_t from, to;  // ticks [from, to)
    bool operator==(const Heard&) const = default;
};

// Steps the clock as the player does until a tone may be queued, checking
// that the target computed beforehand is exactly where the wait ends.
void wait_to_queue(ToneSchedule& s) {
    if (may_queue(s)) return;
    std::uint64_t target = queue_wait_target(s);
    while (!may_queue(s)) schedule_tick(s);
    EXPECT_EQ(s.tick, target);
}

// Runs the player until it stops by itself, listing what sounded when.
std::vector<Heard> play_out(ToneSchedule& s, std::vector<Heard> heard = {}) {
    while (s.running) {
        std::uint16_t before = s.divisor;
        bool took = schedule_tick(s);
        if (!heard.empty() && heard.back().to == 0 && (took || s.divisor != before))
            heard.back().to = s.tick;
        if (took) heard.push_back({s.divisor, s.tick, 0});
    }
    return heard;
}

const ScheduledTone tune[] = {{1193, 99}, {238, 66}, {397, 99}, {595, 66},
                              {297, 99},  {238, 66}, {198, 330}};

TEST(ToneSchedule, TheTuneSoundsWithoutGapsTwoTonesAhead) {
    ToneSchedule s;
    std::vector<std::uint64_t> returns;
    std::vector<std::uint64_t> starts;
    for (ScheduledTone tone : tune) {
        wait_to_queue(s);
        starts.push_back(next_start_tick(s));
        queue_tone(s, tone);
        returns.push_back(s.tick);
    }
    EXPECT_EQ(returns, (std::vector<std::uint64_t>{0, 0, 99, 165, 264, 330, 429}));
    EXPECT_EQ(starts, (std::vector<std::uint64_t>{1, 100, 166, 265, 331, 430, 496}));
    // Tone 5 is sounding with one tick left when the seventh call returns.
    EXPECT_EQ(s.divisor, 297);
    EXPECT_EQ(s.left, 1);

    // What sounded before the last call, then the rest.
    std::vector<Heard> heard = {{1193, 1, 100}, {238, 100, 166}, {397, 166, 265},
                                {595, 265, 331}, {297, 331, 0}};
    heard = play_out(s, heard);
    EXPECT_EQ(heard, (std::vector<Heard>{{1193, 1, 100}, {238, 100, 166}, {397, 166, 265},
                                         {595, 265, 331}, {297, 331, 430}, {238, 430, 496},
                                         {198, 496, 826}}));
    EXPECT_EQ(s.tick, 826u);
    EXPECT_EQ(s.divisor, 0);
}

TEST(ToneSchedule, FirstTickTakesTheFirstTone) {
    ToneSchedule s;
    queue_tone(s, {1193, 3});
    EXPECT_TRUE(s.running);
    EXPECT_EQ(s.divisor, 0);
    EXPECT_TRUE(schedule_tick(s));
    EXPECT_EQ(s.divisor, 1193);
    EXPECT_EQ(s.left, 3);
    EXPECT_EQ(play_out(s, {{1193, 1, 0}}), (std::vector<Heard>{{1193, 1, 4}}));
}

TEST(ToneSchedule, WaitTargetsMatchTheClock) {
    // A lone long tone still makes the next call wait for its last tick; a
    // one-tick tone hands over at once.
    const std::vector<std::vector<ScheduledTone>> cases = {
        {{1193, 50}, {1193, 50}},
        {{1193, 1}, {238, 1}, {397, 1}, {595, 1}},
        {{1193, 2}, {238, 65535}, {397, 1}, {595, 7}},
    };
    for (const auto& tones : cases) {
        ToneSchedule s;
        for (ScheduledTone tone : tones) {
            wait_to_queue(s);
            queue_tone(s, tone);
            if (!s.waiting_count) continue;
            schedule_tick(s);  // the call comes a tick later
            if (!s.running) break;
        }
        stop_schedule(s);
    }
}

TEST(ToneSchedule, StopDropsWhatWaits) {
    ToneSchedule s;
    queue_tone(s, {1193, 99});
    queue_tone(s, {238, 66});
    for (int i = 0; i < 10; ++i) schedule_tick(s);
    stop_schedule(s);
    EXPECT_FALSE(s.running);
    EXPECT_EQ(s.divisor, 0);
    EXPECT_EQ(s.waiting_count, 0);
    EXPECT_TRUE(may_queue(s));
}

TEST(ToneSchedule, ToneFarApartRestartsThePlayer) {
    ToneSchedule s;
    queue_tone(s, {1193, 66});
    // 2 s of player ticks pass before the next call.
    for (int i = 0; i < 1165 && s.running; ++i) schedule_tick(s);
    EXPECT_FALSE(s.running);
    EXPECT_EQ(s.tick, 67u);
    EXPECT_TRUE(may_queue(s));
    EXPECT_EQ(next_start_tick(s), 1u);
    queue_tone(s, {238, 66});
    EXPECT_EQ(s.tick, 0u);
    EXPECT_EQ(play_out(s, {}), (std::vector<Heard>{{238, 1, 67}}));
}

TEST(ToneSchedule, SilentToneKeepsItsPlace) {
    ToneSchedule s;
    queue_tone(s, {18, 165});  // frequency 0 for 5 units
    queue_tone(s, {1193, 66});
    EXPECT_EQ(play_out(s, {}), (std::vector<Heard>{{18, 1, 166}, {1193, 166, 232}}));
}

}  // namespace
