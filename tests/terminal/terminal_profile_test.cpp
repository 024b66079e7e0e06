#include <gtest/gtest.h>

#include <string>

#include "terminal/terminal_probe.h"
#include "terminal/terminal_profile.h"

namespace {

using G = GlyphEncoding;

// The environment a program meets, and the profile it takes from it. A
// codeset given means setlocale succeeded with it; "-" means it failed.
TEST(TerminalProfile, FromTheEnvironment) {
    struct Case {
        const char* lc_all;
        const char* lc_ctype;
        const char* lang;
        const char* codeset;
        const char* term;
        G glyphs;
        const char* iconv_name;
        bool plain, software_blink, linux_console;
    };
    const Case cases[] = {
        // A working UTF-8 locale.
        {nullptr, nullptr, "C.UTF-8", "UTF-8", "xterm-256color", G::utf8, "", false, false, false},
        {nullptr, nullptr, "en_GB.utf8", "UTF-8", "xterm", G::utf8, "", false, false, false},
        // Named UTF-8 but not installed here (ssh from a desktop), any spelling.
        {nullptr, nullptr, "en_US.UTF-8", "-", "xterm", G::utf8, "", false, false, false},
        {nullptr, nullptr, "de_DE.utf8@euro", "-", "xterm", G::utf8, "", false, false, false},
        {nullptr, "fr_FR.Utf-8", nullptr, "-", "xterm", G::utf8, "", false, false, false},
        // The first non-empty of LC_ALL, LC_CTYPE and LANG decides.
        {"", "", "en_US.UTF-8", "-", "xterm", G::utf8, "", false, false, false},
        {"C", nullptr, "en_US.UTF-8", "ANSI_X3.4-1968", "xterm", G::ask, "", false, false, false},
        {nullptr, "POSIX", "en_US.UTF-8", "ANSI_X3.4-1968", "xterm", G::ask, "", false, false, false},
        {"en_US.UTF-8", "C", "C", "-", "xterm", G::utf8, "", false, false, false},
        // C, POSIX, nothing set, a locale that is missing: ask the terminal.
        {nullptr, nullptr, "C", "ANSI_X3.4-1968", "xterm", G::ask, "", false, false, false},
        {nullptr, nullptr, "POSIX", "ANSI_X3.4-1968", "xterm", G::ask, "", false, false, false},
        {nullptr, nullptr, nullptr, "ANSI_X3.4-1968", "xterm", G::ask, "", false, false, false},
        {nullptr, nullptr, "xx_YY", "-", "xterm", G::ask, "", false, false, false},
        {nullptr, nullptr, "en_US.ASCII", "-", "xterm", G::ask, "", false, false, false},
        // A terminal that really is code page 437.
        {nullptr, nullptr, "en_US.IBM437", "IBM437", "linux", G::cp437, "", false, true, true},
        {nullptr, nullptr, "en_US.CP437", "-", "xterm", G::cp437, "", false, false, false},
        // Other 8-bit codesets go through iconv, installed or only named.
        {nullptr, nullptr, "de_DE.ISO-8859-1", "ISO-8859-1", "xterm", G::codeset, "ISO-8859-1", false, false, false},
        {nullptr, nullptr, "de_DE.ISO-8859-15@euro", "-", "xterm", G::codeset, "ISO-8859-15", false, false, false},
        {nullptr, "ru_RU.KOI8-R", nullptr, "KOI8-R", "xterm", G::codeset, "KOI8-R", false, false, false},
        {nullptr, nullptr, "en_US", "ISO-8859-1", "xterm", G::codeset, "ISO-8859-1", false, false, false},
        // Terminals that show SGR 5 otherwise than the PC blinks.
        {nullptr, nullptr, "C.UTF-8", "UTF-8", "linux", G::utf8, "", false, true, true},
        {nullptr, nullptr, "C.UTF-8", "UTF-8", "rxvt-unicode-256color", G::utf8, "", false, true, false},
        {nullptr, nullptr, "C.UTF-8", "UTF-8", "xterm-kitty", G::utf8, "", false, true, false},
        {nullptr, nullptr, "C.UTF-8", "UTF-8", "kitty", G::utf8, "", false, true, false},
        {nullptr, nullptr, "C.UTF-8", "UTF-8", "screen.xterm-256color", G::utf8, "", false, false, false},
        // No escape sequences for a dumb terminal or none named; asking would take one.
        {nullptr, nullptr, "C.UTF-8", "UTF-8", "dumb", G::utf8, "", true, false, false},
        {nullptr, nullptr, "C.UTF-8", "UTF-8", nullptr, G::utf8, "", true, false, false},
        {nullptr, nullptr, "C.UTF-8", "UTF-8", "", G::utf8, "", true, false, false},
        {nullptr, nullptr, "C", "ANSI_X3.4-1968", "dumb", G::ascii, "", true, false, false},
        {nullptr, nullptr, nullptr, "ANSI_X3.4-1968", nullptr, G::ascii, "", true, false, false},
        {nullptr, nullptr, "de_DE.ISO-8859-1", "-", "dumb", G::codeset, "ISO-8859-1", true, false, false},
    };
    for (const Case& k : cases) {
        ProfileInputs in;
        in.lc_all = k.lc_all, in.lc_ctype = k.lc_ctype, in.lang = k.lang, in.term = k.term;
        in.locale_set = std::string(k.codeset) != "-";
        if (in.locale_set) in.codeset = k.codeset;
        TerminalProfile want;
        want.glyphs = k.glyphs, want.codeset = k.iconv_name, want.plain = k.plain;
        want.software_blink = k.software_blink, want.linux_console = k.linux_console;
        TerminalProfile got = decide_profile(in);
        EXPECT_TRUE(got == want) << "LC_ALL=" << (k.lc_all ? k.lc_all : "(unset)")
                                 << " LC_CTYPE=" << (k.lc_ctype ? k.lc_ctype : "(unset)")
                                 << " LANG=" << (k.lang ? k.lang : "(unset)") << " codeset " << k.codeset
                                 << " TERM=" << (k.term ? k.term : "(unset)") << ": got glyphs "
                                 << static_cast<int>(got.glyphs) << " '" << got.codeset << "' plain " << got.plain
                                 << " blink " << got.software_blink;
    }
}

// The terminal's answer to the probe among typed keys: taken out, the keys
// left in order.
TEST(TerminalProbe, CursorReportAmongKeys) {
    struct Case {
        const char* bytes;
        bool found;
        int col;
        const char* left;
    };
    const Case cases[] = {
        {"\x1b[1;2R", true, 2, ""},
        {"ab\x1b[1;3Rcd", true, 3, "abcd"},
        {"\x1b[A\x1b[12;40R\x1b", true, 40, "\x1b[A\x1b"},  // Up before it, a lone Esc after
        {"\x1b[1;2", false, 0, "\x1b[1;2"},                   // not all there yet
        {"\x1b[2~x", false, 0, "\x1b[2~x"},
        {"\x1b[;2R", false, 0, "\x1b[;2R"},
        {"\x1b\x1b[1;2R", true, 2, "\x1b"},
        {"", false, 0, ""},
    };
    for (const Case& k : cases) {
        Bytes bytes = k.bytes;
        int col = 0;
        EXPECT_EQ(take_cursor_report(bytes, &col), k.found) << k.bytes + 1;
        EXPECT_EQ(col, k.col) << k.bytes + (k.bytes[0] ? 1 : 0);
        EXPECT_EQ(bytes, k.left);
    }
}

}  // namespace
