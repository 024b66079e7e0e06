#pragma once
// The type-ahead as the key waits and line entry take from it (the keys are
// typed with type_key in keyboard.h).
#include "console/keyboard.h"

// True once the type-ahead holds a key, waiting through
// console_hooks.wait_for_keys while it is empty; false when no key can ever
// come (no hook, or the hook says so).
bool await_key();

// The oldest waiting key; the type-ahead must not be empty.
PcKey take_key();
