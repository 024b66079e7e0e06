#pragma once
// The PC keyboard as a pure model: the type-ahead of PC keys in the order
// typed, and the key operations of the program.
#include <cstdint>

#include "console/bytes.h"

// One key press: a character code 1-255, or code 0 with a scan code, or
// Ctrl+Break, which delivers neither.
struct PcKey {
    std::uint8_t code = 0;
    std::uint8_t scan = 0;
    bool ctrl_break = false;
    bool operator==(const PcKey&) const = default;
};

inline PcKey char_key(std::uint8_t code) { return PcKey{code, 0, false}; }
inline PcKey scan_key(std::uint8_t scan) { return PcKey{0, scan, false}; }
inline PcKey ctrl_break_key() { return PcKey{0, 0, true}; }

// The type-ahead: unbounded, so that no key is ever lost.
void type_key(PcKey key);
bool key_waiting();
void discard_type_ahead();
void reset_keyboard();

Bytes poll_key();
void wait_any_key(bool break_exits = false);
Bytes read_line(const Bytes& prompt);

// The final key prompt's wait: takes the next key of any kind, Ctrl+Break
// included, waiting for it; returns at once if no key can ever come.
void wait_raw_key();

// Ends the program after the break key; does not return.
[[noreturn]] void break_exit();
