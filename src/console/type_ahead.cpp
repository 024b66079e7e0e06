#include "console/type_ahead.h"

#include <cstddef>
#include <vector>

#include "console/console_hooks.h"

namespace {

// The keys from head on wait, oldest first; the taken ones before head are
// dropped once they are half of it, so a long file of keys costs a copy now
// and then rather than a block per key.
std::vector<PcKey> type_ahead;
std::size_t head = 0;
// How many of its keys are Ctrl+Break and how many Ctrl+C: a look for a
// break while a long scan runs costs nothing however many keys wait.
std::size_t breaks_waiting = 0, ctrl_cs_waiting = 0;

void count_key(PcKey key, int by) {
    if (key.ctrl_break) breaks_waiting += by;
    if (key == char_key(3)) ctrl_cs_waiting += by;
}

bool empty() { return head == type_ahead.size(); }

[[gnu::noinline]] void drop_taken() {
    type_ahead.erase(type_ahead.begin(), type_ahead.begin() + static_cast<std::ptrdiff_t>(head));
    head = 0;
}

void collect() {
    if (console_hooks.collect_keys) console_hooks.collect_keys();
}

}  // namespace

void type_key(PcKey key) {
    if (head >= 4096 && head >= type_ahead.size() / 2) drop_taken();
    type_ahead.push_back(key);
    count_key(key, 1);
}

void type_char_keys(const unsigned char* bytes, std::size_t size) {
    if (head >= 4096 && head >= type_ahead.size() / 2) drop_taken();
    type_ahead.reserve(type_ahead.size() + size);
    for (std::size_t k = 0; k < size; ++k) {
        type_ahead.push_back(char_key(bytes[k]));
        ctrl_cs_waiting += bytes[k] == 3;
    }
}

bool key_waiting() {
    if (empty()) collect();
    return !empty();
}

void discard_type_ahead() {
    collect();
    type_ahead.clear();
    head = 0;
    breaks_waiting = ctrl_cs_waiting = 0;
}

void reset_keyboard() {
    std::vector<PcKey>().swap(type_ahead);
    head = 0;
    breaks_waiting = ctrl_cs_waiting = 0;
}

bool await_key() {
    // A hook may wake without a key (a resize, a signal): wait again.
    while (empty())
        if (!console_hooks.wait_for_keys || !console_hooks.wait_for_keys()) return false;
    return true;
}

bool break_key_waiting(bool ctrl_c_too) { return breaks_waiting > 0 || (ctrl_c_too && ctrl_cs_waiting > 0); }

PcKey take_key() {
    PcKey key = type_ahead[head++];
    if (empty()) {
        type_ahead.clear();
        head = 0;
    }
    count_key(key, -1);
    return key;
}
