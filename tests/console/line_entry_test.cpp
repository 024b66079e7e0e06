/*
 * Feeds key sequences to read_line and checks the resulting entry, the cursor, the bells and the
 * echo on the screen. Each row of a table gives keys that are typed ahead, so read_line has worked
 * through them all by its first wait; the screen recorded at that wait is what the test compares,
 * and the Enter scripted for it ends the entry. The cases cover typing, deleting, moving, insert
 * mode, tabs, bells and the limit of 255 bytes.
 */
#include "console_fixture.h"

namespace {

const PcKey Enter = char_key(13), Backspace = char_key(8), Tab = char_key(9), Esc = char_key(27);
const PcKey Home = scan_key(71), Up = scan_key(72), PgUp = scan_key(73), Left = scan_key(75),
            Right = scan_key(77), End = scan_key(79), Down = scan_key(80), PgDn = scan_key(81),
            Ins = scan_key(82), Del = scan_key(83), F1 = scan_key(59), F12 = scan_key(134),
            CtrlLeft = scan_key(115), CtrlRight = scan_key(116), CtrlEnd = scan_key(117),
            CtrlPgDn = scan_key(118), CtrlHome = scan_key(119), CtrlPgUp = scan_key(132),
            ShiftTab = scan_key(15), Ctrl2 = scan_key(3), CtrlPrtSc = scan_key(114),
            AltX = scan_key(45), Alt1 = scan_key(120), ShiftF1 = scan_key(84),
            CtrlF11 = scan_key(137), AltEnter = scan_key(28), CtrlUp = scan_key(141);
// Expects a capital or a sign next to the capitals: 'J' is 74, less 64 for '@' gives code 10. A
// small letter would give a wrong code, 'a' giving 33.
Keys ctrl(char letter) { return {char_key(static_cast<std::uint8_t>(letter - '@'))}; }
// Wrapping b in Keys picks the operator that joins two sequences; a plain a + b would call this
// one again without end.
Keys operator+(const Keys& a, PcKey b) { return a + Keys{b}; }

constexpr int entry_col = 3;  // after the prompt "> "

// index counts from 0 in the entry, not in screen columns. shape doubles as the check on the mode:
// underline means overwrite, half_block means insert.
struct EntryCase {
    const char* name;
    Keys keys;           // typed ahead; at the first wait the test reads the screen and sends Enter
    Bytes entry;         // the result
    size_t index;        // the cursor index at that wait
    unsigned long bells;
    CursorShape shape = CursorShape::underline;
};

const Bytes b255(255, 'q');

// Tab stops count from the start of the entry, not from the screen's column: "abc" and Tab give
// index 8. Typed bytes are entered in groups of up to 16: of 260 bytes, 15 groups make 240, the
// next would reach 256 and is refused with one bell, and the last 4 still fit, giving 244. Tab
// likewise counts as a whole, so 250 plus 8 is refused. The 18 bells are one for each key after
// Left in that case.
const EntryCase entry_cases[] = {
    {"typing", chars("abc"), "abc", 3, 0},
    {"Ctrl+A is typed as code 1", ctrl('A') + chars("b"), "\x01" "b", 2, 0},
    {"other control codes and 127 are typed", ctrl('D') + ctrl('O') + ctrl('P') + ctrl('Q') +
         ctrl('S') + ctrl('V') + ctrl('Z') + char_key(127), "\x04\x0f\x10\x11\x13\x16\x1a\x7f", 8, 0},
    {"Backspace deletes before the cursor", chars("abc") + Left + Backspace, "ac", 1, 0},
    {"Backspace at index 0 deletes under the cursor", chars("abc") + Home + Backspace, "bc", 0, 0},
    {"Backspace on an empty entry", Keys{Backspace}, "", 0, 0},
    {"Ctrl+H is Backspace", chars("abc") + ctrl('H'), "ab", 2, 0},
    {"Del deletes under the cursor", chars("abc") + Home + Del, "bc", 0, 0},
    {"Del at the end does nothing", chars("abc") + Del, "abc", 3, 0},
    {"Esc erases all", chars("abc") + Left + Esc, "", 0, 0},
    {"Ctrl+U erases all", chars("abc") + ctrl('U'), "", 0, 0},
    {"Esc then typing", chars("abc") + Esc + chars("x"), "x", 1, 0},
    {"Ctrl+End erases to the end", chars("abcd") + Left + Left + CtrlEnd, "ab", 2, 0},
    {"Ctrl+E erases to the end", chars("abcd") + Home + Right + ctrl('E'), "a", 1, 0},
    {"Home", chars("abc") + Home, "abc", 0, 0},
    {"Ctrl+K is Home", chars("abc") + ctrl('K'), "abc", 0, 0},
    {"End", chars("abc") + Home + End, "abc", 3, 0},
    {"Ctrl+N is End", chars("abc") + Home + ctrl('N'), "abc", 3, 0},
    {"Left", chars("abc") + Left, "abc", 2, 0},
    {"Ctrl+] is Left", chars("abc") + char_key(29), "abc", 2, 0},
    {"Left at index 0", chars("ab") + Home + Left, "ab", 0, 0},
    {"Right", chars("abc") + Home + Right, "abc", 1, 0},
    {"Right at the end appends a space", chars("ab") + Right, "ab ", 3, 0},
    {"Ctrl+backslash is Right", chars("ab") + char_key(28), "ab ", 3, 0},
    {"Ctrl+Left to the word before", chars("one two") + CtrlLeft, "one two", 4, 0},
    {"Ctrl+Left from inside a word", chars("one two") + Left + CtrlLeft, "one two", 4, 0},
    {"Ctrl+Left over non-word bytes", chars("one, two") + Left + Left + Left + CtrlLeft + CtrlLeft,
     "one, two", 0, 0},
    {"Ctrl+B is Ctrl+Left", chars("ab cd") + ctrl('B'), "ab cd", 3, 0},
    {"Ctrl+Left with no word before goes to the start", chars("  ") + CtrlLeft, "  ", 0, 0},
    {"Ctrl+Right to the next word", chars("one, two") + Home + CtrlRight, "one, two", 5, 0},
    {"Ctrl+Right from non-word bytes", chars("a -- b9Z") + Home + Right + CtrlRight, "a -- b9Z", 5, 0},
    {"Ctrl+Right after the last word goes to the end", chars("one two.") + Home + CtrlRight +
         CtrlRight, "one two.", 8, 0},
    {"Ctrl+F is Ctrl+Right", chars("ab cd") + Home + ctrl('F'), "ab cd", 3, 0},
    {"overwrite replaces", chars("abc") + Home + chars("XY"), "XYc", 2, 0},
    {"overwrite extends at the end", chars("abc") + Left + chars("XYZ"), "abXYZ", 5, 0},
    {"Ins inserts", chars("abc") + Home + Ins + chars("X"), "Xabc", 1, 0, CursorShape::half_block},
    {"Ctrl+R is Ins", chars("abc") + Left + ctrl('R') + chars("X"), "abXc", 3, 0,
     CursorShape::half_block},
    {"Ins twice is overwrite", chars("abc") + Home + Ins + Ins + chars("X"), "Xbc", 1, 0},
    {"Home ends insert mode", chars("abc") + Ins + Home + chars("X"), "Xbc", 1, 0},
    {"Left ends insert mode", chars("abc") + Ins + Left + chars("X"), "abX", 3, 0},
    {"Ctrl+J ends insert mode and does nothing else", chars("abc") + Home + Ins + ctrl('J') +
         chars("X"), "Xbc", 1, 0},
    {"Backspace keeps insert mode", chars("abc") + Left + Ins + Backspace + chars("X"), "aXc", 2, 0,
     CursorShape::half_block},
    {"Del keeps insert mode", chars("abc") + Home + Ins + Del + chars("X"), "Xbc", 1, 0,
     CursorShape::half_block},
    {"the bell keys keep insert mode", chars("abc") + Home + Ins + Up + chars("X"), "Xabc", 1, 1,
     CursorShape::half_block},
    {"Tab types spaces to the next stop", chars("abc") + Tab, "abc     ", 8, 0},
    {"Tab from a stop types eight", chars("abcdefgh") + Tab, "abcdefgh        ", 16, 0},
    {"Ctrl+I is Tab", ctrl('I'), "        ", 8, 0},
    {"Tab overwrites", chars("abcdefghij") + Home + Tab, "        ij", 8, 0},
    {"Tab inserts in insert mode", chars("ab") + Home + Ins + Tab, "        ab", 8, 0,
     CursorShape::half_block},
    {"F1 and F12 do nothing", chars("ab") + F1 + F12, "ab", 2, 0},
    {"dropped extended keys do nothing", chars("ab") + AltEnter + CtrlUp, "ab", 2, 0},
    {"the bell keys leave the entry", chars("ab") + Left + Up + Down + char_key(30) + char_key(31) +
         ctrl('G') + ctrl('L') + CtrlHome + CtrlPgDn + PgUp + PgDn + CtrlPgUp + ShiftTab + Ctrl2 +
         CtrlPrtSc + AltX + Alt1 + ShiftF1 + CtrlF11, "ab", 1, 18},
    {"bytes in groups of 16, a group past 255 refused whole", chars(Bytes(260, 'a')),
     Bytes(244, 'a'), 244, 1},
    {"one byte past 255 is refused", chars(b255) + Left + Right + chars("x"), b255, 255, 1},
    {"overwriting at 255 is taken", chars(b255) + Left + chars("x"), Bytes(254, 'q') + "x", 255, 0},
    {"Right at 255 appends nothing", chars(b255) + Right, b255, 255, 1},
    {"Tab past 255 is refused whole", chars(Bytes(250, 'a')) + Home + Ins + Tab, Bytes(250, 'a'), 0,
     1, CursorShape::half_block},
    {"a group is entered before an editing key", chars("abc") + Home + chars("12345") + Backspace,
     "1234", 4, 0},
};

class Entry : public ConsoleTest, public ::testing::WithParamInterface<EntryCase> {};

// The echo from the entry's first cell, as long as the entry and four more.
Bytes echo(const ScreenState& state, size_t length) {
    Bytes shown;
    // Four cells past the entry are read too, so that bytes left behind by a deletion would show.
    for (size_t i = 0; i < length + 4; ++i) {
        // Counts cells from 0 at the top left, so this holds while the prompt stays on row 1. Byte
        // 78 of an entry is cell 80, the first of row 2.
        size_t cell = entry_col - 1 + i;
        shown += static_cast<char>(state.cells[cell / 80][cell % 80].code);
    }
    return shown;
}

TEST_P(Entry, KeysGiveEntryCursorAndEcho) {
    const EntryCase& c = GetParam();
    type_keys(c.keys);
    // Enter must not be typed ahead, or read_line could return without a wait and no screen would
    // be recorded.
    key_script = {{Enter}};
    EXPECT_EQ(read_line("> "), c.entry);
    ASSERT_EQ(waits.size(), 1u);
    const ScreenState& at = waits[0];
    // Turns the cursor's place back into an index: column 6 on row 1 is index 3, and row 2, column
    // 1 is 80 + 1 - 3 = 78.
    EXPECT_EQ(static_cast<size_t>((at.row - 1) * 80 + at.col - entry_col), c.index);
    // Column 81 of row 1 would also work out as index 78, so the sum above cannot tell it from the
    // start of row 2.
    EXPECT_NE(at.col, pending_col);
    EXPECT_EQ(at.shape, c.shape);
    EXPECT_EQ(echo(at, c.entry.size()), c.entry + "    ");
    EXPECT_EQ(screen.bells, c.bells);
    EXPECT_EQ(screen.shape, CursorShape::hidden);
}

INSTANTIATE_TEST_SUITE_P(LineEntry, Entry, ::testing::ValuesIn(entry_cases), case_name);

}  // namespace
