/*
 * Both calls do nothing, so a tone neither sounds nor delays its caller.
 */
#include "console/sound/tone.h"

void play_tone(std::int16_t, float) {}
void stop_player() {}
