#pragma once
// What kind of terminal KESTREL talks to, decided once at start from the
// environment alone: how glyphs are encoded, whether escape sequences may be
// sent at all, and how blink is shown. Pure: the caller gathers the inputs.
#include <string>

enum class GlyphEncoding {
    utf8,     // each glyph as its Unicode character
    cp437,    // the PC's own bytes: a terminal that really is code page 437
    codeset,  // each glyph converted to an 8-bit codeset, look-alikes where it has none
    ascii,    // plain ASCII look-alikes
    ask,      // nothing says: the terminal is asked whether it takes UTF-8
};

struct ProfileInputs {
    // The environment as found; nullptr for a variable that is not set.
    const char* lc_all = nullptr;
    const char* lc_ctype = nullptr;
    const char* lang = nullptr;
    const char* term = nullptr;
    // Whether setlocale(LC_CTYPE, "") succeeded, and the codeset it gave.
    bool locale_set = false;
    std::string codeset;
};

struct TerminalProfile {
    GlyphEncoding glyphs = GlyphEncoding::utf8;
    std::string codeset;         // for GlyphEncoding::codeset: the name iconv takes
    bool plain = false;          // no escape sequences: text as plain lines
    bool software_blink = false; // the terminal does not blink SGR 5 as the PC does
    bool linux_console = false;  // cursor shapes through the console's own CSI ? n c
    bool operator==(const TerminalProfile&) const = default;
};

TerminalProfile decide_profile(const ProfileInputs& in);
