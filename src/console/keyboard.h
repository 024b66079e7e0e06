#pragma once
// The PC keyboard as a pure model: the type-ahead of PC keys in the order
// typed, and the key operations of the program.
#include <cstddef>
#include <cstdint>

#include "console/bytes.h"

// One key press: a character code 1-255, or code 0 with a scan code, or
// Ctrl+Break, which delivers neither. With standard input redirected every
// input byte b arrives as char_key(b), b = 0 included.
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

// What a poll reports for one key: its one character byte, or 0 and the scan
// code of an extended key on the reported list; empty for Ctrl+Break and the
// extended keys that are dropped.
Bytes key_text(PcKey key);

// Never waits: the oldest reported key, dropping Ctrl+Break and unreported
// extended keys before it; empty when none waits. With standard input
// redirected it waits for the next byte instead and returns it.
// Waiting where no key can come throws ProgramEnd{EndKind::input_ended}.
Bytes poll_key();

// One poll thrown away (a key typed before the wait), then waits for a
// reported key. Ctrl+Break in the wait is dropped, or with break_exits calls
// break_exit(). With standard input redirected the first poll waits too, so
// the wait takes two input bytes. Throws ProgramEnd{EndKind::input_ended}
// when no key can come.
void wait_any_key(bool break_exits = false);

// Line entry of up to 255 bytes after the prompt (line_entry.cpp). Ctrl+C or
// Ctrl+Break calls break_exit(); raises failure 62 when no key can come.
Bytes read_line(const Bytes& prompt);
// The entry as it stands and its cursor index, for checks while read_line waits.
const Bytes& line_entry_text();
std::size_t line_entry_cursor();

// The final key prompt's wait: takes the next key of any kind, Ctrl+Break
// included, waiting for it; returns at once if no key can ever come.
void wait_raw_key();

// Ends the program after the break key; does not return.
[[noreturn]] void break_exit();
