#include "console/keyboard.h"

#include "console/break_key.h"
#include "console/console_hooks.h"
#include "console/program_end.h"
#include "console/type_ahead.h"

namespace {

struct ScanRange {
    std::uint8_t first, last;
};

// The extended keys a poll reports; every other one (Alt+Esc, Alt+Enter, the
// keypad centre, scan codes from 141 up, ...) is taken and dropped.
constexpr ScanRange reported_scans[] = {
    {3, 3},      // Ctrl+2
    {15, 15},    // Shift+Tab
    {16, 25},    // Alt+Q..P
    {30, 38},    // Alt+A..L
    {44, 50},    // Alt+Z..M
    {59, 68},    // F1-F10
    {71, 73},    // Home, Up, PgUp
    {75, 75},    // Left
    {77, 77},    // Right
    {79, 83},    // End, Down, PgDn, Ins, Del
    {84, 113},   // Shift, Ctrl, Alt with F1-F10
    {114, 114},  // Ctrl+PrtSc
    {115, 119},  // Ctrl with Left, Right, End, PgDn, Home
    {120, 131},  // Alt with 1..0, minus, equals
    {132, 132},  // Ctrl+PgUp
    {133, 140},  // F11, F12, and Shift, Ctrl, Alt with them
};

bool reported(std::uint8_t scan) {
    for (const ScanRange& range : reported_scans)
        if (scan >= range.first && scan <= range.last) return true;
    return false;
}

void await_or_end() {
    if (!await_key()) throw ProgramEnd{EndKind::input_ended};
}

// Whether a poll reports the key: whether its text is not empty.
bool polled(PcKey key) {
    if (key.ctrl_break) return false;
    // A NUL input byte is reported too.
    return key.code != 0 || (key.scan == 0 && input_redirected) || reported(key.scan);
}

// The poll without the text: false where no key waits.
bool poll_pc_key(PcKey& key) {
    for (;;) {
        if (!key_waiting()) {
            if (!input_redirected) return false;
            await_or_end();
        }
        key = take_key();
        if (polled(key)) return true;
    }
}

}  // namespace

Bytes key_text(PcKey key) {
    if (!polled(key)) return {};
    if (key.code != 0 || key.scan == 0) return Bytes(1, static_cast<char>(key.code));
    return Bytes{'\0', static_cast<char>(key.scan)};
}

Bytes poll_key() {
    PcKey key;
    return poll_pc_key(key) ? key_text(key) : Bytes{};
}

void wait_any_key(bool break_exits) {
    // Two reported keys waiting, neither a break: the poll takes the first
    // and the wait the second, as below, with nothing to look at between.
    const std::size_t at = type_ahead.head;
    if (type_ahead.keys.size() - at >= 2 && polled(type_ahead.keys[at]) && polled(type_ahead.keys[at + 1])) {
        take_key();
        take_key();
        return;
    }
    PcKey key;
    poll_pc_key(key);
    for (;;) {
        await_or_end();
        key = take_key();
        if (key.ctrl_break && break_exits) throw BreakKey{};
        if (polled(key)) return;
    }
}

void wait_raw_key() {
    if (await_key()) take_key();
}
