#pragma once
// What each key does in line entry: one action per key, from fixed tables.
#include <cstdint>

#include "console/pc_key.h"

enum class EntryAction : std::uint8_t {
    type,          // the byte goes into the entry
    enter,         // Enter, Ctrl+M
    backspace,     // Backspace, Ctrl+H
    break_exit,    // Ctrl+C, Ctrl+Break
    del,           // Del
    erase_all,     // Esc, Ctrl+U
    erase_to_end,  // Ctrl+End, Ctrl+E
    home,          // Home, Ctrl+K
    end,           // End, Ctrl+N
    left,          // Left, Ctrl+]
    right,         // Right, Ctrl+backslash
    word_left,     // Ctrl+Left, Ctrl+B
    word_right,    // Ctrl+Right, Ctrl+F
    insert,        // Ins, Ctrl+R: overwrite <-> insert
    tab,           // Tab, Ctrl+I
    line_feed,     // Ctrl+Enter, Ctrl+J: nothing, but leaves insert mode
    key_line,      // Ctrl+T
    bell,          // keys line entry has no use for
    nothing,       // F1-F12, the extended keys a poll drops, a NUL input byte
};

EntryAction entry_action(PcKey key);

// The moving and erasing keys, Enter, Ctrl+Enter and the break keys end insert
// mode before they act; the others leave the mode as it is.
bool ends_insert_mode(EntryAction action);
