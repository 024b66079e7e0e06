/*
 * Checks decide_profile, which turns a ProfileInputs into a TerminalProfile, without reading the
 * real environment or talking to a terminal. The tests fill the inputs by hand, mostly from tables
 * with one row per case, call the function and compare what comes back. The first test varies the
 * locale variables, the codeset and TERM, and compares whole profiles. The second holds the locale
 * at UTF-8 and varies the terminfo entry and the variables beside TERM, looking just at the fields
 * these decide. Inputs are built afresh for each case, so no row depends on the one before it.
 */
#include <gtest/gtest.h>

#include <string>

#include "terminal/terminal_profile.h"

namespace {

using G = GlyphEncoding;

// The environment a program meets, and the profile it takes from it. A
// codeset given means setlocale succeeded with it; "-" means it failed.
TEST(TerminalProfile, FromTheEnvironment) {
    struct Case {
        // In the three locale variables a null pointer means unset and "" means set but empty.
        // Both pass the choice on: with "" in LC_ALL and LC_CTYPE, the UTF-8 in LANG still
        // decides.
        const char* lc_all;
        const char* lc_ctype;
        const char* lang;
        // Must not be null, even for a failed locale, because the loop builds a std::string from
        // it.
        const char* codeset;
        const char* term;
        G glyphs;
        // Filled just in the rows that expect G::codeset. When the locale failed, the name is cut
        // out of the variable between the dot and the @, so de_DE.ISO-8859-15@euro gives
        // ISO-8859-15.
        const char* iconv_name;
        bool plain, software_blink, linux_console;
    };
    // The rows are positional, so the three flags at the end must stay in the order plain,
    // software_blink, linux_console. A codeset reported by a working locale is enough by itself:
    // en_US has no suffix, yet with ISO-8859-1 reported it gives G::codeset. TERM matters to the
    // glyphs too: the C locale gives G::ask under xterm but G::ascii under dumb, which cannot be
    // asked.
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
        // With "-" the codeset field keeps its default, so the function has nothing but the
        // variables' text to go by.
        in.locale_set = std::string(k.codeset) != "-";
        if (in.locale_set) in.codeset = k.codeset;
        // Starts from a default profile, and the terminfo part of the input is left at its default
        // as well. A field not assigned below is therefore expected to keep its default value, as
        // far as operator== compares it.
        TerminalProfile want;
        want.glyphs = k.glyphs, want.codeset = k.iconv_name, want.plain = k.plain;
        want.software_blink = k.software_blink, want.linux_console = k.linux_console;
        // Worked out from TERM instead of taking a column: true for rxvt-unicode-256color, false
        // for xterm. The null test has to come first, since a std::string cannot be built from a
        // null pointer.
        want.rxvt_keys = k.term && std::string(k.term).starts_with("rxvt");
        // No row here sets inside_emacs, and without it Enter by line feed goes together with a
        // plain terminal.
        want.line_feed_enters = k.plain;
        TerminalProfile got = decide_profile(in);
        // One comparison covers the whole profile, so the message spells out the inputs to
        // identify the row. Null variables are replaced by "(unset)" because a null char pointer
        // must not be streamed.
        EXPECT_TRUE(got == want) << "LC_ALL=" << (k.lc_all ? k.lc_all : "(unset)")
                                 << " LC_CTYPE=" << (k.lc_ctype ? k.lc_ctype : "(unset)")
                                 << " LANG=" << (k.lang ? k.lang : "(unset)") << " codeset " << k.codeset
                                 << " TERM=" << (k.term ? k.term : "(unset)") << ": got glyphs "
                                 << static_cast<int>(got.glyphs) << " '" << got.codeset << "' plain " << got.plain
                                 << " blink " << got.software_blink;
    }
}

// What the terminfo entry and the variables beside TERM decide: the colour
// depth, the keypad strings, the key table (rxvt's numbering included) and,
// for a plain terminal, Enter by line feed and who echoes the entry.
TEST(TerminalProfile, FromTheTerminfoEntry) {
    // Builds inputs in which the locale is settled, so that differences come from the terminfo
    // side. Two kinds of "no colours" are kept apart: -1 is an entry that was found but names no
    // colour count, while -2 gives found = false with colors at -1.
    auto with_entry = [](const char* term, int colors, bool rgb) {
        ProfileInputs in;
        in.lang = "C.UTF-8", in.locale_set = true, in.codeset = "UTF-8";
        in.term = term;
        in.terminfo.found = colors != -2;
        in.terminfo.colors = colors == -2 ? -1 : colors;
        in.terminfo.rgb = rgb;
        return in;
    };
    struct DepthCase {
        const char* term;
        int colors;  // -2: no entry found
        bool rgb;
        const char* colorterm;
        ColourDepth depth;
        // The defaults let the rows that are not about multiplexers leave out the last two
        // columns.
        const char* sty = nullptr;   // set inside GNU screen
        const char* tmux = nullptr;  // set inside tmux
    };
    // Without COLORTERM the count decides: 256 gives indexed256, 8 and 16 give ansi16, 2 and -1
    // give none. A missing entry gives ansi16, not none. COLORTERM overrides the entry, so vt100
    // with "24bit" is direct. The nesting limit needs both STY and TMUX, and an empty STY counts
    // as unset. It lowers 256 colours and direct colour to ansi16 but does not raise vt100 above
    // none.
    const DepthCase depths[] = {
        {"xterm-256color", 256, false, nullptr, ColourDepth::indexed256},
        {"rxvt-unicode-256color", 256, false, nullptr, ColourDepth::indexed256},
        {"xterm-256color", 256, false, "truecolor", ColourDepth::direct},
        {"xterm-direct", 0x1000000, true, nullptr, ColourDepth::direct},
        {"xterm", 8, false, nullptr, ColourDepth::ansi16},
        {"xterm-16color", 16, false, nullptr, ColourDepth::ansi16},
        {"vt100", -1, false, nullptr, ColourDepth::none},
        {"xterm-mono", -1, false, nullptr, ColourDepth::none},
        {"kt-two", 2, false, nullptr, ColourDepth::none},
        {"unknown-here", -2, false, nullptr, ColourDepth::ansi16},
        {"vt100", -1, false, "24bit", ColourDepth::direct},
        // tmux and GNU screen one inside the other: the outer one's 8
        // colours may be all that passes, and a 256-colour light blue then
        // shows as blue; the 16 ANSI colours come through.
        {"tmux-256color", 256, false, nullptr, ColourDepth::ansi16, "4242.pts-3.host", "/tmp/tmux-1000/default,77,0"},
        {"tmux-direct", 0x1000000, true, nullptr, ColourDepth::ansi16, "4242.pts-3.host", "/tmp/t,77,0"},
        {"screen-256color", 256, false, nullptr, ColourDepth::ansi16, "4242.pts-3.host", "/tmp/t,77,0"},
        {"tmux", 8, false, nullptr, ColourDepth::ansi16, "4242.pts-3.host", "/tmp/t,77,0"},
        {"tmux-256color", 256, false, nullptr, ColourDepth::indexed256, nullptr, "/tmp/t,77,0"},
        {"tmux-256color", 256, false, nullptr, ColourDepth::indexed256, "", "/tmp/t,77,0"},
        {"screen-256color", 256, false, nullptr, ColourDepth::indexed256, "4242.pts-3.host", nullptr},
        {"vt100", -1, false, nullptr, ColourDepth::none, "4242.pts-3.host", "/tmp/t,77,0"},
    };
    for (const DepthCase& d : depths) {
        ProfileInputs in = with_entry(d.term, d.colors, d.rgb);
        in.colorterm = d.colorterm;
        in.sty = d.sty, in.tmux = d.tmux;
        EXPECT_EQ(decide_profile(in).colours, d.depth)
            << d.term << " colors " << d.colors << (d.sty ? " STY" : "") << (d.tmux ? " TMUX" : "");
    }

    // The entry's margins: a glyph in the last column wraps at once only
    // with am and without xenl; bce says the terminal erases in colour.
    struct MarginCase {
        const char* term;
        bool am, xenl, bce;
        bool wraps_at_once, erases_in_colour;
    };
    // The ansi and xterm-256color rows differ in xenl, which alone turns wraps_at_once from true
    // to false. kt-three has neither flag and must not wrap at once either, so a missing xenl is
    // not enough.
    const MarginCase margins[] = {
        {"xterm-256color", true, true, true, false, true},
        {"ansi", true, false, false, true, false},
        {"cons25", true, false, true, true, true},
        {"vt100", true, true, false, false, false},
        {"kt-three", false, false, false, false, false},
    };
    for (const MarginCase& m : margins) {
        ProfileInputs in = with_entry(m.term, 8, false);
        in.terminfo.auto_margins = m.am, in.terminfo.late_wrap = m.xenl, in.terminfo.back_colour_erase = m.bce;
        TerminalProfile p = decide_profile(in);
        EXPECT_EQ(p.wraps_at_once, m.wraps_at_once) << m.term;
        EXPECT_EQ(p.erases_in_colour, m.erases_in_colour) << m.term;
    }

    ProfileInputs st = with_entry("st-256color", 256, false);
    st.terminfo.keypad_on = "\x1b[?1h\x1b=", st.terminfo.keypad_off = "\x1b[?1l\x1b>";
    // Ten keys go in and five come out. kf and kf99 are the unknown names, kend sends a typed
    // character and khome a lone Esc. kf2 repeats the string of kdch1, and the earlier key keeps
    // it. A single byte is not refused as such: kbs with 0x7f stays and becomes char_key(8).
    st.terminfo.keys = {{"kdch1", "\x1b[3~"}, {"kich1", "\x1b[2~"}, {"kf13", "\x1b[1;2P"}, {"kbs", "\x7f"},
                        {"kDC5", "\x1b[3;5~"}, {"kf", "\x1b[99~"}, {"kf99", "\x1b[98~"}, {"kend", "x"},
                        {"khome", "\x1b"}, {"kf2", "\x1b[3~"}};
    TerminalProfile p = decide_profile(st);
    EXPECT_EQ(p.keypad_on, "\x1b[?1h\x1b=");
    EXPECT_EQ(p.keypad_off, "\x1b[?1l\x1b>");
    // Compared as a vector, so the order counts too: the surviving keys stay in the order of the
    // entry.
    const std::vector<TerminfoKey> st_keys = {{"\x1b[3~", scan_key(83)}, {"\x1b[2~", scan_key(82)},
                                              {"\x1b[1;2P", scan_key(84)}, {"\x7f", char_key(8)},
                                              {"\x1b[3;5~", scan_key(147)}};
    EXPECT_TRUE(p.terminfo_keys == st_keys) << "unknown names, typed characters, a lone Esc and a string "
                                               "named twice are left out";

    ProfileInputs rxvt = with_entry("rxvt-unicode-256color", 256, false);
    rxvt.terminfo.keys = {{"kf11", "\x1b[23~"}, {"kf13", "\x1b[25~"}, {"kf20", "\x1b[34~"},
                          {"kf21", "\x1b[23$"}, {"kf25", "\x1b[11^"}};
    // The same name means different keys by terminal: kf13 gave scan 84 for st above and gives 86
    // here. The numbering runs on from there, so kf20, seven names later, is 93.
    const std::vector<TerminfoKey> rxvt_keys = {{"\x1b[23~", scan_key(133)}, {"\x1b[25~", scan_key(86)},
                                                {"\x1b[34~", scan_key(93)}, {"\x1b[23$", scan_key(135)}};
    TerminalProfile r = decide_profile(rxvt);
    EXPECT_TRUE(r.rxvt_keys);
    EXPECT_TRUE(r.terminfo_keys == rxvt_keys) << "kf13 is Shift+F3 there, and kf25 means nothing";

    // The cast gives both list elements the type const char*; a bare nullptr beside a string
    // literal would leave the loop no single type to deduce.
    for (const char* emacs : {static_cast<const char*>(nullptr), "29.1,comint"}) {
        ProfileInputs dumb = with_entry("dumb", -2, false);
        dumb.inside_emacs = emacs;
        TerminalProfile d = decide_profile(dumb);
        EXPECT_TRUE(d.plain && d.line_feed_enters);
        // Being plain does not imply an echo: the same dumb terminal echoes the entry itself just
        // when inside_emacs is set.
        EXPECT_EQ(d.terminal_echoes, emacs != nullptr);
    }
    // Here inside_emacs is set as well, but the terminal is not plain, so the variable alone must
    // not switch Enter to line feed.
    ProfileInputs emacs_term = with_entry("eterm-color", 8, false);
    emacs_term.inside_emacs = "29.1,term:0.96";
    EXPECT_FALSE(decide_profile(emacs_term).line_feed_enters) << "a terminal that takes sequences types Enter as CR";
}

}  // namespace
