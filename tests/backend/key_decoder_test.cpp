#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "backend/glyph_bytes.h"
#include "backend/key_decoder.h"

namespace {

// Keys as short words, so that a failing row shows what came out: "c97" is
// character 97, "s72" scan code 72, "brk" Ctrl+Break.
std::string name(const PcKey& k) {
    if (k.ctrl_break) return "brk";
    std::string out(1, k.code ? 'c' : 's');
    out += std::to_string(k.code ? k.code : k.scan);
    return out;
}

// Decodes everything, as the input reader does once the Esc timeout is over.
std::string decode_all(const std::string& bytes, const KeyDecoding& how = {}) {
    std::string out;
    const auto* p = reinterpret_cast<const std::uint8_t*>(bytes.data());
    std::size_t n = bytes.size();
    while (n > 0) {
        Decoded d = decode_key(p, n, false, how);
        if (d.result == Decode::again) d = decode_key(p, n, true, how);
        EXPECT_NE(d.result, Decode::again);
        EXPECT_GT(d.used, 0u);
        if (d.used == 0) break;
        if (d.result == Decode::key) {
            if (!out.empty()) out += ' ';
            out += name(d.key);
        }
        p += d.used;
        n -= d.used;
    }
    return out;
}

struct Row {
    const char* what;
    std::string bytes;
    const char* keys;
};

const std::string E = "\x1b";

TEST(KeyDecoder, TerminalSequencesGiveTheirPcKeys) {
    const Row rows[] = {
        {"letters and digits", "aZ0~", "c97 c90 c48 c126"},
        {"Enter, Ctrl+J, Tab, Ctrl+C, Ctrl+Z, Ctrl+\\", "\r\n\t\x03\x1a\x1c", "c13 c10 c9 c3 c26 c28"},
        {"Ctrl+S and Ctrl+Q are keys", "\x13\x11", "c19 c17"},
        {"Ctrl+2 sends NUL", std::string(1, '\0'), "s3"},
        {"127 and 8 are both Backspace, whatever the terminal's erase", "\x7f\x08", "c8 c8"},
        {"Ctrl+Backspace reported as a key of its own", E + "[127;5u" + E + "[27;5;127~" + E + "[27;5;8~",
         "c127 c127 c127"},
        {"Backspace and Alt+Backspace reported by kitty", E + "[127u" + E + "[8;2u" + E + "[127;3u", "c8 c8 s14"},
        {"xterm arrows", E + "[A" + E + "[B" + E + "[C" + E + "[D", "s72 s80 s77 s75"},
        {"application-mode arrows", E + "OA" + E + "OB" + E + "OC" + E + "OD", "s72 s80 s77 s75"},
        {"Home and End, CSI H/F", E + "[H" + E + "[F", "s71 s79"},
        {"Home and End, SS3 H/F", E + "OH" + E + "OF", "s71 s79"},
        {"Home and End, CSI 1~/4~", E + "[1~" + E + "[4~", "s71 s79"},
        {"Home and End, rxvt CSI 7~/8~", E + "[7~" + E + "[8~", "s71 s79"},
        {"Ins Del PgUp PgDn", E + "[2~" + E + "[3~" + E + "[5~" + E + "[6~", "s82 s83 s73 s81"},
        {"F1-F4 as SS3", E + "OP" + E + "OQ" + E + "OR" + E + "OS", "s59 s60 s61 s62"},
        {"F1-F5 as rxvt CSI 11~-15~", E + "[11~" + E + "[12~" + E + "[13~" + E + "[14~" + E + "[15~",
         "s59 s60 s61 s62 s63"},
        {"F6-F12", E + "[17~" + E + "[18~" + E + "[19~" + E + "[20~" + E + "[21~" + E + "[23~" + E + "[24~",
         "s64 s65 s66 s67 s68 s133 s134"},
        {"Linux console F1-F5", E + "[[A" + E + "[[B" + E + "[[C" + E + "[[D" + E + "[[E",
         "s59 s60 s61 s62 s63"},
        {"Shift+Tab", E + "[Z", "s15"},
        {"Shift, Ctrl, Alt with F1 (xterm)", E + "[1;2P" + E + "[1;5P" + E + "[1;3P", "s84 s94 s104"},
        {"Shift, Ctrl, Alt with F5 and F10", E + "[15;2~" + E + "[15;5~" + E + "[21;3~", "s88 s98 s113"},
        {"Shift, Ctrl, Alt with F11 and F12", E + "[23;2~" + E + "[24;5~" + E + "[24;3~", "s135 s138 s140"},
        {"old SS3 modifier forms", E + "O5P" + E + "O1;2Q", "s94 s85"},
        {"Shift with cursor keys is the key itself", E + "[1;2A" + E + "[1;2H" + E + "[3;2~", "s72 s71 s83"},
        {"Ctrl with cursor keys", E + "[1;5D" + E + "[1;5C" + E + "[1;5F" + E + "[6;5~" + E + "[1;5H" + E + "[5;5~",
         "s115 s116 s117 s118 s119 s132"},
        {"Ctrl with Up, Down, Ins, Del (dropped later)", E + "[1;5A" + E + "[1;5B" + E + "[2;5~" + E + "[3;5~",
         "s141 s145 s146 s147"},
        {"Alt with cursor keys", E + "[1;3A" + E + "[1;3H" + E + "[6;3~", "s152 s151 s161"},
        {"Ctrl+Shift counts as Ctrl", E + "[1;6D", "s115"},
        {"rxvt Shift and Ctrl arrows", E + "[a" + E + "Od" + E + "Oc", "s72 s115 s116"},
        {"rxvt $ ^ @ forms", E + "[7$" + E + "[8^" + E + "[5^" + E + "[3@", "s71 s117 s132 s147"},
        {"rxvt Ctrl+F1", E + "[11^", "s94"},
        {"F13-F20 as shifted function keys", E + "[25~" + E + "[34~", "s84 s91"},
        {"Alt as an Esc prefix: letters", E + "a" + E + "Q" + E + "m", "s30 s16 s50"},
        {"Alt with digits, minus, equals", E + "1" + E + "0" + E + "-" + E + "=", "s120 s129 s130 s131"},
        {"Alt with punctuation (dropped later)", E + "[" + E + "." + E + "/", "s26 s52 s53"},
        {"Alt with Enter, Backspace, Tab", E + "\r" + E + "\x7f" + E + "\t", "s28 s14 s165"},
        {"Alt with a sequence", E + E + "[A" + E + E + "OP", "s152 s104"},
        {"keypad centre", E + "[E" + E + "[G", "s76 s76"},
        {"keypad in application mode", E + "Op" + E + "Oy" + E + "OM" + E + "Ok", "c48 c57 c13 c43"},
        {"kitty Ctrl+Pause is Ctrl+Break", E + "[57362;5u", "brk"},
        {"Alt+Del stands in for Ctrl+Break", E + "[3;3~" + E + E + "[3~", "brk brk"},
        {"kitty keys", E + "[27u" + E + "[97;5u" + E + "[13;5u" + E + "[9;2u", "c27 c1 c10 s15"},
        {"modifyOtherKeys", E + "[27;5;105~" + E + "[27;3;120~", "c9 s45"},
        {"UTF-8 to code page 437", "\xc3\xa9\xc3\xbc\xc2\xa3\xe2\x96\x91", "c130 c129 c156 c176"},
        {"UTF-8 of glyphs for control codes", "\xe2\x98\xba\xe2\x8c\x82", "c1 c127"},
    };
    for (const Row& r : rows) EXPECT_EQ(decode_all(r.bytes), r.keys) << r.what;
}

TEST(KeyDecoder, DropsWhatIsNoPcKey) {
    const Row rows[] = {
        {"unknown CSI", E + "[99~" + "x", "c120"},
        {"private CSI replies", E + "[?1;2c" + E + "[>0;10;1c" + "y", "c121"},
        {"bracketed paste marks", E + "[200~" + "ab" + E + "[201~", "c97 c98"},
        {"focus reports", E + "[I" + E + "[O", ""},
        {"CSI with intermediates", E + "[4 q" + "z", "c122"},
        {"a key report without a code", E + "[::1;5u" + E + "[27;5;0~", ""},
        {"kitty Pause without Ctrl and other function keys", E + "[57362u" + E + "[57399u", ""},
        {"Ctrl+Alt+letter", E + "\x01" + "b", "c98"},
        {"character without a code page 437 code", "\xe2\x82\xac" "a", "c97"},
        {"invalid UTF-8", "\xff\xc3" "a", "c97"},
        {"overlong UTF-8", "\xc0\xaf" "a", "c97"},
        {"Alt with a character beyond ASCII", E + "\xc3\xa9" + "a", "c97"},
        {"a sequence broken off by another", E + "[1;" + E + "[A", "s72"},
        // No key or report is longer than longest_sequence, and no key sends
        // more than 12 bytes after SS3: those go, and what follows is read
        // afresh.
        {"an overlong sequence", E + "[" + std::string(longest_sequence, '1') + "A", "c49 c49 c65"},
        {"an endless sequence", E + "[" + std::string(longest_sequence - 1, '1'), "c49"},
        {"the longest sequence", E + "[" + std::string(longest_sequence - 5, '1') + ";5A", "s141"},
        {"an endless SS3 sequence", E + "O" + std::string(12, '1'), "c49 c49"},
    };
    for (const Row& r : rows) EXPECT_EQ(decode_all(r.bytes), r.keys) << r.what;
}

// A report a terminal sends unasked (OSC, DCS, APC, a CSI the table does not
// know) goes whole when it comes at once with its end; what does not end as
// one (text before its end, an Enter, an Esc of another key) is the Alt key
// its first two bytes make, and the keys after it.
TEST(KeyDecoder, TerminalReportsGoWholeAndAltKeysStayKeys) {
    const Row rows[] = {
        {"OSC ended by BEL", E + "]11;rgb:0000/0000/0000\a" + "x", "c120"},
        {"OSC ended by ST", E + "]10;rgb:ffff/ffff/ffff" + E + "\\" + "y", "c121"},
        {"OSC with UTF-8 text", E + "]l" + "t\xc3\xa9" + E + "\\" + "z", "c122"},
        {"an empty OSC", E + "]\a" + "k", "c107"},
        {"DCS", E + "P1$r0;1m" + E + "\\" + "a", "c97"},
        {"APC", E + "_Gi=31;OK" + E + "\\" + "b", "c98"},
        {"two reports back to back", E + "]4;1;rgb:cd/00/00\a" + E + "P>|vt 1.0" + E + "\\", ""},
        {"a long CSI report", E + "[?62;1;2;6;7;8;9;15;18;21;22;23;24;28;29;30;40;44c" + "y", "c121"},
        {"a report of the longest length", E + "]" + std::string(longest_sequence - 3, 'q') + "\a" + "x", "c120"},
        {"Alt+P, Alt+], Alt+_ alone", E + "P" + E + "]" + E + "_", "s25 s27 s130"},
        {"Alt+P, then keys with no end", E + "Pkite", "s25 c107 c105 c116 c101"},
        {"Alt+], then Enter", E + "]\r", "s27 c13"},
        {"Alt+P, then Alt+A", E + "P" + E + "a", "s25 s30"},
        {"Alt+_, then Up", E + "_" + E + "[A", "s130 s72"},
        {"Alt+P, then Ctrl+G: only OSC ends by BEL", E + "Pab\a", "s25 c97 c98 c7"},
        {"Alt+], then Esc Esc", E + "]x" + E + E, "s27 c120 c27 c27"},
    };
    for (const Row& r : rows) EXPECT_EQ(decode_all(r.bytes), r.keys) << r.what;
    KeyDecoding bbs;
    bbs.bbs = true;
    bbs.utf8 = false;
    EXPECT_EQ(decode_all(E + "]11;rgb:0000/0000/0000\a" + E + "P1$r0m" + E + "\\" + "x", bbs), "c120");
    // A report longer than longest_sequence is keys: its Alt key and the
    // bytes after it, the end included.
    for (const char* start : {"]", "P", "_"}) {
        const std::string body(longest_sequence, 'q');
        std::string keys = decode_all(E + start);
        for (std::size_t i = 0; i < body.size(); ++i) keys += " c113";
        EXPECT_EQ(decode_all(E + start + body + E + "\\"), keys + " s43") << start;
    }
}

TEST(KeyDecoder, TerminalSettingsChangeTheMapping) {
    KeyDecoding rxvt;
    rxvt.rxvt = true;
    EXPECT_EQ(decode_all(E + "[25~" + E + "[34~", rxvt), "s86 s93");  // Shift+F3, Shift+F10

    // Bulletin-board terminals' End, Insert, Page Up and Page Down, and the
    // same bytes elsewhere: no key (CSI K and CSI @ are no xterm key).
    KeyDecoding bbs;
    bbs.bbs = true;
    bbs.utf8 = false;
    const std::string bbs_keys = E + "[K" + E + "[@" + E + "[V" + E + "[U" + E + "[H" + E + "[3~" + "\x7f";
    EXPECT_EQ(decode_all(bbs_keys, bbs), "s79 s82 s73 s81 s71 s83 c8");
    EXPECT_EQ(decode_all(E + "[K" + E + "[@" + E + "[2K", {}), "");
    EXPECT_EQ(decode_all(E + "[2K" + E + "[1;5K", bbs), "") << "only the bare forms";

    KeyDecoding raw;
    raw.utf8 = false;
    EXPECT_EQ(decode_all("\x82\xb0\xff", raw), "c130 c176 c255");

    KeyDecoding marked;
    marked.parmrk = true;
    EXPECT_EQ(decode_all(std::string("a\xff\0\0b", 5), marked), "c97 brk c98");
    marked.utf8 = false;
    EXPECT_EQ(decode_all("\xff\xff" "a", marked), "c255 c97");

    // An 8-bit codeset: typed bytes are its characters, as PC codes, and
    // one the PC has no character for is no key.
    std::uint8_t latin1[128];
    codes_typed_as(codeset_glyph_bytes("ISO-8859-1"), latin1);
    KeyDecoding typed_latin1;
    typed_latin1.utf8 = false;
    typed_latin1.parmrk = true;
    typed_latin1.typed_codes = latin1;
    // é, ü, £, ¤ (none), ÿ doubled by the line's marking
    EXPECT_EQ(decode_all("\xe9\xfc\xa3\xa4" "\xff\xff" "a", typed_latin1), "c130 c129 c156 c152 c97");
}

// An incomplete sequence asks for more until the Esc timeout, and is then
// taken as it stands, so that a lone Esc is the Esc key.
TEST(KeyDecoder, IncompleteSequencesWaitThenResolve) {
    struct Case {
        std::string bytes;
        Decode timed_out_result;
        std::size_t used;
        const char* key;
    };
    const Case cases[] = {
        {E, Decode::key, 1, "c27"},
        {E + "[", Decode::key, 2, "s26"},
        {E + "O", Decode::key, 2, "s24"},
        {E + "[1;5", Decode::none, 5, ""},
        {E + "[[", Decode::none, 3, ""},
        {E + E, Decode::key, 1, "c27"},
        {E + "]", Decode::key, 2, "s27"},
        {E + "P1$r", Decode::key, 2, "s25"},
        {E + "_G" + E, Decode::key, 2, "s130"},
        {E + "]" + std::string(longest_sequence - 3, 'q'), Decode::key, 2, "s27"},
        {"\xc3", Decode::none, 1, ""},
        {"\xe2\x96", Decode::none, 2, ""},
    };
    for (const Case& c : cases) {
        const auto* p = reinterpret_cast<const std::uint8_t*>(c.bytes.data());
        EXPECT_EQ(decode_key(p, c.bytes.size(), false, {}).result, Decode::again) << "case of " << c.bytes.size() << " bytes";
        Decoded d = decode_key(p, c.bytes.size(), true, {});
        EXPECT_EQ(d.result, c.timed_out_result);
        EXPECT_EQ(d.used, c.used);
        if (d.result == Decode::key) {
            EXPECT_EQ(name(d.key), c.key);
        }
    }
}

TEST(KeyDecoder, EscBeforeOtherKeysKeepsOrder) {
    // Esc, then Esc and Up: the first Esc stands alone.
    EXPECT_EQ(decode_all(E + E + "x"), "c27 s45");
    EXPECT_EQ(decode_all(E + E + E + "[B"), "c27 s160");
}

// The entry's key strings before the built-in table: where they disagree
// the entry wins; where the entry says nothing the table still decodes; a
// string's start waits for the rest; Alt by a leading Esc works for them too.
TEST(KeyDecoder, EntryKeysWin) {
    const std::vector<TerminfoKey> entry = {{E + "[P", scan_key(83)},   // Delete, where the table has F1
                                            {E + "[4h", scan_key(82)},  // Insert, which the table drops
                                            {E + "Ox", scan_key(68)},   // F10, where the table has keypad 8
                                            {E + "[11;9~", scan_key(59)}};
    KeyDecoding how;
    how.terminfo_keys = &entry;
    struct Case {
        std::string bytes;
        const char* with_entry;
        const char* without;
    };
    const Case cases[] = {
        {E + "[P", "s83", "s59"},
        {E + "[4h", "s82", ""},
        {E + "Ox", "s68", "c56"},
        {E + "[A", "s72", "s72"},
        {E + "[1;2P", "s84", "s84"},
        {E + "[11;9~", "s59", "s104"},
        {E + E + "[P", "brk", "s104"},  // Alt+Del, the stand-in for Ctrl+Break
        {"a" + E + "[4hb", "c97 s82 c98", "c97 c98"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(decode_all(c.bytes, how), c.with_entry) << c.bytes.substr(1);
        EXPECT_EQ(decode_all(c.bytes), c.without) << c.bytes.substr(1);
    }
    // The start of a longer entry string waits, however far it has come.
    const std::string longest = E + "[11;9~";
    for (std::size_t n = 1; n < longest.size(); ++n) {
        const auto* p = reinterpret_cast<const std::uint8_t*>(longest.data());
        EXPECT_EQ(decode_key(p, n, false, how).result, Decode::again) << n;
    }
}

// A dumb terminal's line feed is Enter; elsewhere it stays Ctrl+J.
TEST(KeyDecoder, LineFeedIsEnterWhereAsked) {
    KeyDecoding dumb;
    dumb.line_feed_enters = true;
    EXPECT_EQ(decode_all("ab\n", dumb), "c97 c98 c13");
    EXPECT_EQ(decode_all("ab\n"), "c97 c98 c10");
    EXPECT_EQ(decode_all("\r", dumb), "c13");
}

}  // namespace
