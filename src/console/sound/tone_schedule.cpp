/*
 * Counts tones down on plain state without a lock, so callers sharing a schedule hold their own.
 * queue_tone only fills a waiting place; schedule_tick alone makes a tone sound.
 */
#include "console/sound/tone_schedule.h"

#include <algorithm>

void stop_schedule(ToneSchedule& s) {
    s.running = false;
    s.left = 0;
    s.divisor = 0;
    s.waiting_count = 0;
}

bool may_queue(const ToneSchedule& s) { return s.waiting_count <= 1 && s.left <= 1; }

// The tick at which the sounding tone (or, before the first tick, the start)
// hands over to the first waiting tone.
static std::uint64_t next_take_tick(const ToneSchedule& s) {
    return s.tick + std::max<std::uint64_t>(s.left, 1);
}

std::uint64_t queue_wait_target(const ToneSchedule& s) {
    // With at most one waiting, left is at least 2 here: tick 5 with 10 left gives 14, when 1 is
    // left.
    if (s.waiting_count <= 1) return s.tick + s.left - 1;
    return next_take_tick(s) + s.waiting[0].length_ticks - 1;
}

std::uint64_t next_start_tick(const ToneSchedule& s) {
    if (!s.running) return 1;
    std::uint64_t start = next_take_tick(s);
    for (int i = 0; i < s.waiting_count; ++i) start += s.waiting[i].length_ticks;
    return start;
}

void queue_tone(ToneSchedule& s, ScheduledTone tone) {
    if (!s.running) {
        s.running = true;
        s.tick = 0;
    }
    s.waiting[s.waiting_count++] = tone;
}

bool schedule_tick(ToneSchedule& s) {
    ++s.tick;
    // The tick that brings left to 0 goes on to take the next tone, leaving no gap.
    if (s.left > 0 && --s.left > 0) return false;
    if (s.waiting_count == 0) {
        stop_schedule(s);
        return false;
    }
    s.left = s.waiting[0].length_ticks;
    s.divisor = s.waiting[0].divisor;
    s.waiting[0] = s.waiting[1];
    --s.waiting_count;
    return true;
}
