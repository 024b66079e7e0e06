#pragma once
// Terminal bytes to PC keys: a pure, table-driven decoder for what xterm, VTE
// terminals, rxvt-unicode, the Linux console, tmux, GNU screen and kitty send,
// and for the key strings of the terminal's own terminfo entry.
// Shift with a cursor key gives the key itself, as on the PC; Alt+Del stands in
// for Ctrl+Break on terminals that send nothing for it. The reports a
// terminal sends of itself (OSC, DCS, APC and the CSI sequences no key sends)
// are no keys and go whole.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "console/pc_key.h"
#include "backend/terminfo_keys.h"

struct KeyDecoding {
    bool utf8 = true;          // characters beyond ASCII arrive as UTF-8
    bool rxvt = false;         // rxvt numbering: F13 to F20 are Shift+F3 to F10
    bool parmrk = false;       // 0377 0 0 is a BREAK and 0377 0377 a 0377
    // Bulletin-board terminals' keys beside the others: CSI K is End, CSI @
    // Insert, CSI V and CSI U Page Up and Page Down. (DEL stays Backspace,
    // as most clients send it; their Delete is CSI 3 ~.)
    bool bbs = false;
    // Without UTF-8, in an 8-bit codeset: the PC code of each byte 128 to 255
    // typed (0: the PC has no such character). nullptr: the byte is the code.
    const std::uint8_t* typed_codes = nullptr;
    // The key strings the terminal's terminfo entry declares, tried before
    // the decoder's own table: where the two disagree, the entry wins.
    const std::vector<TerminfoKey>* terminfo_keys = nullptr;
    // A line feed is Enter: a dumb terminal (an editor's shell buffer) ends
    // each typed line with one.
    bool line_feed_enters = false;
};

enum class Decode {
    key,    // `key` is one PC key, made of `used` bytes
    none,   // `used` bytes make no PC key (unknown sequences, lone marks)
    again,  // the bytes may be the start of a sequence: wait for more
};

struct Decoded {
    Decode result;
    std::size_t used;
    PcKey key;
};

// Decodes the key at the start of p[0..n), n > 0. timed_out says that no more
// bytes came for a while: what is still incomplete is then taken as it stands
// (a lone Esc is the Esc key), so the answer is never `again`.
Decoded decode_key(const std::uint8_t* p, std::size_t n, bool timed_out, const KeyDecoding& how);

// How long an incomplete sequence may wait for the rest of it, from its
// first byte: a report a terminal sends comes whole within it.
constexpr int esc_timeout_ms = 50;

// No key, and no report a terminal sends unasked (OSC, DCS, APC, CSI), is
// longer: only this many bytes of a sequence decide what it is, so that an
// Alt key with more bytes behind it never holds them back longer.
constexpr std::size_t longest_sequence = 256;
