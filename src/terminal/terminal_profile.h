#pragma once
// What kind of terminal KESTREL talks to, decided once at start from the
// environment alone: how glyphs are encoded, whether escape sequences may be
// sent at all, how blink is shown, how many colours, which keys it sends and
// how its keypad is switched. Pure: the caller gathers the inputs
// (environment.h).
#include <string>
#include <vector>

#include "backend/colour_depth.h"
#include "backend/terminfo_keys.h"

enum class GlyphEncoding {
    utf8,     // each glyph as its Unicode character
    cp437,    // the PC's own bytes: a terminal that really is code page 437
    codeset,  // each glyph converted to an 8-bit codeset, look-alikes where it has none
    ascii,    // plain ASCII look-alikes
    ask,      // nothing says: the terminal is asked whether it takes UTF-8
};

// What TERM's terminfo entry says, as far as KESTREL asks.
struct TerminfoEntry {
    bool found = false;
    int colors = -1;            // the colors number; -1 where none is declared
    bool rgb = false;           // the extended RGB or Tc declares 24-bit colour
    bool auto_margins = false;  // am: a glyph in the last column moves the cursor on
    bool late_wrap = false;     // xenl: ... only once the next glyph comes
    bool back_colour_erase = false;  // bce: erases in the background colour set
    std::string keypad_on;      // smkx
    std::string keypad_off;     // rmkx
    TerminfoStrings keys;       // the key strings of terminfo_key_names() it declares
};

struct ProfileInputs {
    // The environment as found; nullptr for a variable that is not set.
    const char* lc_all = nullptr;
    const char* lc_ctype = nullptr;
    const char* lang = nullptr;
    const char* term = nullptr;
    const char* colorterm = nullptr;
    const char* sty = nullptr;           // set inside GNU screen
    const char* tmux = nullptr;          // set inside tmux
    const char* inside_emacs = nullptr;  // set in an Emacs shell buffer
    // Whether setlocale(LC_CTYPE, "") succeeded, and the codeset it gave.
    bool locale_set = false;
    std::string codeset;
    TerminfoEntry terminfo;
};

struct TerminalProfile {
    GlyphEncoding glyphs = GlyphEncoding::utf8;
    std::string codeset;         // for GlyphEncoding::codeset: the name iconv takes
    bool plain = false;          // no escape sequences: text as plain lines
    bool software_blink = false; // the terminal does not blink SGR 5 as the PC does
    bool linux_console = false;  // cursor shapes through the console's own CSI ? n c
    bool rxvt_keys = false;      // rxvt numbering: F13 to F20 are Shift+F3 to F10
    // The entry says a glyph in the last column wraps at once (am without
    // xenl), and whether the terminal erases in the colours set (bce).
    bool wraps_at_once = false;
    bool erases_in_colour = false;
    ColourDepth colours = ColourDepth::ansi16;
    std::string keypad_on, keypad_off;  // into and out of keypad-transmit mode
    std::vector<TerminfoKey> terminfo_keys;  // the entry's key strings, as PC keys
    // For a plain terminal: a typed line feed is Enter, and whether the
    // terminal shows what is typed itself (an Emacs buffer does), so that
    // the program does not echo the entry.
    bool line_feed_enters = false;
    bool terminal_echoes = false;
    bool operator==(const TerminalProfile&) const = default;
};

TerminalProfile decide_profile(const ProfileInputs& in);
