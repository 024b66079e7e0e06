#pragma once
// The start-up tune's tone player: play_tone queues a tone and returns; the
// player sounds the queued tones one after another, gaplessly, beside the
// program's thread. Nothing starts (no thread, no device) before the first
// tone is queued.
#include <cstdint>
#include <vector>

// Raises failure 5 for a negative duration, one above 65535 units, or (after
// waiting its turn) a frequency of 1..36 Hz or below 0. A duration of 0 stops
// the player. Waits while two tones are ahead of this one, showing the screen
// first.
void play_tone(std::int16_t frequency_hz, float duration_ticks);

// Cuts off the sounding tone, drops the waiting ones and ends the player's
// thread. Safe at any time; every end of the program calls it.
void stop_player();

// Test seams.
//
// use_instant_tone_clock: from now on play_tone runs its rules and queue on a
// virtual clock that stands still until a call must wait and then jumps
// straight to the tick at which the call may go on. No thread, no device, no
// real time. Each call empties the log and stops the player; false goes back
// to the real player.
//
// tone_log: the tones queued since then, in order.
//
// use_silent_tone_output: the real player with its real timing, but never a
// sound device.
struct QueuedTone {
    std::uint16_t divisor;
    std::uint16_t length_ticks;
    std::uint64_t queued_tick;  // when play_tone queued it (the call's return)
    std::uint64_t start_tick;   // when it begins to sound
};  // ticks count from the player's start; a restart counts from 0 again

void use_instant_tone_clock(bool instant = true);
const std::vector<QueuedTone>& tone_log();
void use_silent_tone_output();
