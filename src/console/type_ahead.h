#pragma once
// The type-ahead: the PC keys in the order typed, unbounded, so that no key is
// ever lost. The back end types into it; the key waits and line entry take
// from it.
#include <cstddef>

#include "console/pc_key.h"

void type_key(PcKey key);
// Each byte as its character key, in order: a file of keys read at once.
void type_char_keys(const unsigned char* bytes, std::size_t size);
bool key_waiting();
void discard_type_ahead();
void reset_keyboard();

// True once the type-ahead holds a key, waiting through
// console_hooks.wait_for_keys while it is empty; false when no key can ever
// come (no hook, or the hook says so).
bool await_key();

// Whether a break key waits: Ctrl+Break, or with ctrl_c_too also Ctrl+C.
bool break_key_waiting(bool ctrl_c_too);

// The oldest waiting key; the type-ahead must not be empty.
PcKey take_key();
