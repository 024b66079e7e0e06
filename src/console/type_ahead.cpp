#include "console/type_ahead.h"

#include <deque>

#include "console/console_hooks.h"

namespace {

std::deque<PcKey> type_ahead;

void collect() {
    if (console_hooks.collect_keys) console_hooks.collect_keys();
}

}  // namespace

void type_key(PcKey key) { type_ahead.push_back(key); }

bool key_waiting() {
    if (type_ahead.empty()) collect();
    return !type_ahead.empty();
}

void discard_type_ahead() {
    collect();
    type_ahead.clear();
}

void reset_keyboard() { std::deque<PcKey>().swap(type_ahead); }

bool await_key() {
    // A hook may wake without a key (a resize, a signal): wait again.
    while (type_ahead.empty())
        if (!console_hooks.wait_for_keys || !console_hooks.wait_for_keys()) return false;
    return true;
}

bool break_key_waiting(bool ctrl_c_too) {
    for (const PcKey& key : type_ahead)
        if (key.ctrl_break || (ctrl_c_too && key == char_key(3))) return true;
    return false;
}

PcKey take_key() {
    PcKey key = type_ahead.front();
    type_ahead.pop_front();
    return key;
}
