#pragma once
// The door's clock: the caller's minutes, and how long a write may wait.

// How long a minute lasts, in milliseconds: 60000. Test seam: the variable
// KESTREL_TEST_DOOR_MINUTE_MS, read here alone, makes the minutes (and the
// half minute a write may stand still) that many milliseconds, so that a
// test sees the time limits without waiting for them. Nothing else reads it.
long door_minute_ms();

// A write to the caller that makes no progress for half a minute means the
// caller has gone.
inline long door_stall_ms() { return door_minute_ms() / 2; }
