#include "console/line_entry_keys.h"

namespace {

using A = EntryAction;

struct KeyRow {
    std::uint8_t first, last;  // a range of character or scan codes
    EntryAction action;
};

// Character codes 1 to 255 that act; every other one is typed.
constexpr KeyRow char_rows[] = {
    {2, 2, A::word_left},   {3, 3, A::break_exit},  {5, 5, A::erase_to_end},
    {6, 6, A::word_right},  {7, 7, A::bell},        {8, 8, A::backspace},
    {9, 9, A::tab},         {10, 10, A::line_feed}, {11, 11, A::home},
    {12, 12, A::bell},      {13, 13, A::enter},     {14, 14, A::end},
    {18, 18, A::insert},    {20, 20, A::key_line},  {21, 21, A::erase_all},
    {27, 27, A::erase_all}, {28, 28, A::right},     {29, 29, A::left},
    {30, 31, A::bell},
};

// Scan codes of extended keys; the rest (those a poll drops) do nothing.
constexpr KeyRow scan_rows[] = {
    {3, 3, A::bell},            // Ctrl+2
    {15, 15, A::bell},          // Shift+Tab
    {16, 25, A::bell},          // Alt with a letter
    {30, 38, A::bell},
    {44, 50, A::bell},
    {59, 68, A::nothing},       // F1-F10
    {71, 71, A::home},
    {72, 72, A::bell},          // Up
    {73, 73, A::bell},          // PgUp
    {75, 75, A::left},
    {77, 77, A::right},
    {79, 79, A::end},
    {80, 81, A::bell},          // Down, PgDn
    {82, 82, A::insert},
    {83, 83, A::del},
    {84, 114, A::bell},         // Shift, Ctrl, Alt with F1-F10; Ctrl+PrtSc
    {115, 115, A::word_left},   // Ctrl+Left
    {116, 116, A::word_right},  // Ctrl+Right
    {117, 117, A::erase_to_end},  // Ctrl+End
    {118, 119, A::bell},        // Ctrl+PgDn, Ctrl+Home
    {120, 132, A::bell},        // Alt with 1..0, minus, equals; Ctrl+PgUp
    {133, 134, A::nothing},     // F11, F12
    {135, 140, A::bell},        // Shift, Ctrl, Alt with F11, F12
};

EntryAction find(const auto& rows, std::uint8_t code, EntryAction otherwise) {
    for (const KeyRow& row : rows)
        if (code >= row.first && code <= row.last) return row.action;
    return otherwise;
}

}  // namespace

EntryAction entry_action(PcKey key) {
    if (key.ctrl_break) return A::break_exit;
    if (key.code != 0) return find(char_rows, key.code, A::type);
    return find(scan_rows, key.scan, A::nothing);
}

bool ends_insert_mode(EntryAction action) {
    switch (action) {
        case A::enter: case A::break_exit: case A::erase_all: case A::erase_to_end:
        case A::home: case A::end: case A::left: case A::right:
        case A::word_left: case A::word_right: case A::line_feed:
            return true;
        default:
            return false;
    }
}
