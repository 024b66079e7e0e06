#include "console/type_ahead.h"

#include <deque>

#include "console/console_hooks.h"

namespace {

std::deque<PcKey> type_ahead;
// How many of its keys are Ctrl+Break and how many Ctrl+C: a look for a
// break while a long scan runs costs nothing however many keys wait.
std::size_t breaks_waiting = 0, ctrl_cs_waiting = 0;

void count_key(PcKey key, int by) {
    if (key.ctrl_break) breaks_waiting += by;
    if (key == char_key(3)) ctrl_cs_waiting += by;
}

void collect() {
    if (console_hooks.collect_keys) console_hooks.collect_keys();
}

}  // namespace

void type_key(PcKey key) {
    type_ahead.push_back(key);
    count_key(key, 1);
}

bool key_waiting() {
    if (type_ahead.empty()) collect();
    return !type_ahead.empty();
}

void discard_type_ahead() {
    collect();
    type_ahead.clear();
    breaks_waiting = ctrl_cs_waiting = 0;
}

void reset_keyboard() {
    std::deque<PcKey>().swap(type_ahead);
    breaks_waiting = ctrl_cs_waiting = 0;
}

bool await_key() {
    // A hook may wake without a key (a resize, a signal): wait again.
    while (type_ahead.empty())
        if (!console_hooks.wait_for_keys || !console_hooks.wait_for_keys()) return false;
    return true;
}

bool break_key_waiting(bool ctrl_c_too) { return breaks_waiting > 0 || (ctrl_c_too && ctrl_cs_waiting > 0); }

PcKey take_key() {
    PcKey key = type_ahead.front();
    type_ahead.pop_front();
    count_key(key, -1);
    return key;
}
