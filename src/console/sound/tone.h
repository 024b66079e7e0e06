#pragma once
// The start-up tune's tone player: play_tone queues a tone and returns; the
// player sounds the queued tones one after another, gaplessly, beside the
// program's thread.
#include <cstdint>

void play_tone(std::int16_t frequency_hz, float duration_ticks);

// Cuts off the sounding tone, drops the waiting ones. Every end of the program
// calls it.
void stop_player();
