#pragma once
// The tone player's own state as a pure tick machine: the queue of waiting
// tones, the sounding tone's count and the tick clock. The player thread (or
// a virtual clock) calls schedule_tick once per player tick; play_tone asks
// may_queue and, when it must wait, queue_wait_target.
#include <cstdint>

struct ScheduledTone {
    std::uint16_t divisor;
    std::uint16_t length_ticks;
};

struct ToneSchedule {
    bool running = false;
    std::uint64_t tick = 0;     // ticks since the player started; 0 is the start
    std::uint16_t left = 0;     // ticks left of the sounding tone
    std::uint16_t divisor = 0;  // the sounding tone's divisor, 0 while none sounds
    // The wait of play_tone lets at most one tone wait before another is
    // queued, so two places always suffice.
    ScheduledTone waiting[2] = {};
    int waiting_count = 0;
};

// Empties the queue and silences; the clock goes back to 0 at the next start.
void stop_schedule(ToneSchedule& s);

// Whether a new tone may be queued now: at most one waiting and at most one
// tick left of the sounding tone.
bool may_queue(const ToneSchedule& s);

// When may_queue is false: the first tick at which it will hold.
std::uint64_t queue_wait_target(const ToneSchedule& s);

// The tick at which a tone queued now begins to sound.
std::uint64_t next_start_tick(const ToneSchedule& s);

// Appends a tone (only when may_queue holds), starting the player if stopped.
void queue_tone(ToneSchedule& s, ScheduledTone tone);

// One player tick: count down, or take the next tone at once, or stop when
// none waits. Returns true when a tone was taken in this tick.
bool schedule_tick(ToneSchedule& s);
