#pragma once
// The type-ahead: the PC keys in the order typed, unbounded, so that no key is
// ever lost. The back end types into it; the key waits and line entry take
// from it.
#include <cstddef>
#include <vector>

#include "console/pc_key.h"

// The keys from head on wait, oldest first; the taken ones before head are
// dropped once they are half of it, so a long file of keys costs a copy now
// and then rather than a block per key. How many of them are Ctrl+Break and
// how many Ctrl+C is kept as they come and go: a look for a break while a
// long scan runs costs nothing however many keys wait.
struct TypeAhead {
    std::vector<PcKey> keys;
    std::size_t head = 0;
    std::size_t breaks = 0, ctrl_cs = 0;
};
extern TypeAhead type_ahead;
inline bool type_ahead_empty() { return type_ahead.head == type_ahead.keys.size(); }

void type_key(PcKey key);
// Each byte as its character key, in order: a file of keys read at once.
void type_char_keys(const unsigned char* bytes, std::size_t size);
void discard_type_ahead();
void reset_keyboard();

// Brings the keys typed so far in (console_hooks.collect_keys), for a look
// that finds none waiting.
void collect_typed_keys();
inline bool key_waiting() {
    if (type_ahead_empty()) collect_typed_keys();
    return !type_ahead_empty();
}

// True once the type-ahead holds a key, waiting through
// console_hooks.wait_for_keys while it is empty; false when no key can ever
// come (no hook, or the hook says so).
bool wait_for_typed_key();
inline bool await_key() { return !type_ahead_empty() || wait_for_typed_key(); }

// Whether a break key waits: Ctrl+Break, or with ctrl_c_too also Ctrl+C.
inline bool break_key_waiting(bool ctrl_c_too) {
    return type_ahead.breaks > 0 || (ctrl_c_too && type_ahead.ctrl_cs > 0);
}

// The oldest waiting key; the type-ahead must not be empty.
inline PcKey take_key() {
    const PcKey key = type_ahead.keys[type_ahead.head++];
    if (type_ahead_empty()) {
        type_ahead.keys.clear();
        type_ahead.head = 0;
    }
    if (key.ctrl_break) --type_ahead.breaks;
    if (key == char_key(3)) --type_ahead.ctrl_cs;
    return key;
}
