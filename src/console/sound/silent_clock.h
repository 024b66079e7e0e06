#pragma once
// The player's clock where no sound device opens: the same ticks, paced by
// absolute deadlines so that waiting never drifts.
#include <cstdint>

// The present moment becomes the start of the given tick.
void start_silent_clock(std::uint64_t tick);

// Sleeps until the given tick begins.
void wait_silent_tick(std::uint64_t tick);

// Whether the given tick has begun.
bool silent_tick_begun(std::uint64_t tick);
