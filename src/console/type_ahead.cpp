/*
 * Appends typed keys to one shared queue, which take_key consumes by advancing head. The break and
 * Ctrl+C counts are raised here on append and must match what take_key subtracts. Waiting and
 * collecting go through console_hooks, whose back end adds keys by calling back in.
 */
#include "console/type_ahead.h"

#include <cstddef>
#include <vector>

#include "console/console_hooks.h"

TypeAhead type_ahead;

namespace {

void drop_taken_if_many() {
    // With 5000 of 9000 keys taken, the erase moves 4000: never more keys than were taken.
    if (type_ahead.head < 4096 || type_ahead.head < type_ahead.keys.size() / 2) return;
    const auto taken = type_ahead.keys.begin() + static_cast<std::ptrdiff_t>(type_ahead.head);
    type_ahead.keys.erase(type_ahead.keys.begin(), taken);
    type_ahead.head = 0;
}

}  // namespace

void type_key(PcKey key) {
    drop_taken_if_many();
    type_ahead.keys.push_back(key);
    if (key.ctrl_break) ++type_ahead.breaks;
    if (key == char_key(3)) ++type_ahead.ctrl_cs;
}

void type_char_keys(const unsigned char* bytes, std::size_t size) {
    drop_taken_if_many();
    type_ahead.keys.reserve(type_ahead.keys.size() + size);
    for (std::size_t k = 0; k < size; ++k) {
        type_ahead.keys.push_back(char_key(bytes[k]));
        type_ahead.ctrl_cs += bytes[k] == 3;
    }
}

void collect_typed_keys() {
    if (console_hooks.collect_keys) console_hooks.collect_keys();
}

void discard_type_ahead() {
    // Keys that have arrived but are not yet queued must be discarded too.
    collect_typed_keys();
    type_ahead.keys.clear();
    type_ahead.head = type_ahead.breaks = type_ahead.ctrl_cs = 0;
}

void reset_keyboard() { type_ahead = TypeAhead{}; }

bool wait_for_typed_key() {
    // A hook may wake without a key (a resize, a signal): wait again.
    while (type_ahead_empty())
        if (!console_hooks.wait_for_keys || !console_hooks.wait_for_keys()) return false;
    return true;
}
