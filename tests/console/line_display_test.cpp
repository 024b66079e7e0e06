// How line entry shows itself: where the entry starts, wrapping, scrolling,
// the cursor kept out of the pending column, and how it ends.
#include "console_fixture.h"
#include "console/program_text.h"

namespace {

const PcKey Enter = char_key(13), Esc = char_key(27), CtrlC = char_key(3), CtrlT = char_key(20);
const PcKey Home = scan_key(71), Left = scan_key(75), Right = scan_key(77);
// 56 bytes long, which puts the entry in column 57 and leaves it 24 cells on the prompt's row.
const Bytes subject_prompt = "What SUBJECT do you wish to search for (Enter to Quit)? ";

// Cursor position recorded when the given wait, counted from 0, began. at() throws if that wait
// never took place, so a test fails instead of reading past the end.
int at_col(size_t wait) { return waits.at(wait).col; }
int at_row(size_t wait) { return waits.at(wait).row; }

// waits[i] shows the screen before batch i of key_script is handed over, so waits[0] is the empty
// entry and waits[1] the screen after the first 24 bytes.
TEST_F(ConsoleTest, EntryAfterTheSubjectPromptWrapsAtOnce) {
    key_script = {chars(Bytes(23, 'a') + "z"), chars("y"), {Enter}};
    EXPECT_EQ(read_line(subject_prompt), Bytes(23, 'a') + "zy");
    EXPECT_EQ(row_text(1).substr(0, 56), subject_prompt);
    EXPECT_EQ(waits[0].row, 1);  // the entry starts in column 57
    EXPECT_EQ(waits[0].col, 57);
    EXPECT_EQ(at_row(1), 2);  // the 24th byte in column 80: the cursor goes on at once
    EXPECT_EQ(at_col(1), 1);
    EXPECT_EQ(waits[1].cells[0][79].code, 'z');
    EXPECT_EQ(waits[1].cells[1][0].code, ' ');
    EXPECT_EQ(screen.cells[1][0].code, 'y');
    EXPECT_EQ(screen.row, 3);  // Enter: line end from the cursor
    EXPECT_EQ(screen.col, 1);
}

// 80 bytes leave the cursor in the pending column, 81, so the entry has to wrap before its first
// cell is shown.
TEST_F(ConsoleTest, PromptEndingInThePendingColumnStartsTheEntryOnTheNextRow) {
    key_script = {chars("ab") + Keys{Enter}};
    EXPECT_EQ(read_line(Bytes(80, 'p')), "ab");
    EXPECT_EQ(at_row(0), 2);
    EXPECT_EQ(at_col(0), 1);
    EXPECT_EQ(waits[0].cells[1][0].code, ' ');
    EXPECT_EQ(row_text(2).substr(0, 3), "ab ");
}

// Columns 70 to 80 take the first 11 bytes and the other 9 run on to row 2, ending at column 10.
// The fit rule would have put all 20 on row 2.
TEST_F(ConsoleTest, PromptIsWrittenWithoutTheFitRule) {
    move_cursor(1, 70);
    key_script = {{Enter}};
    read_line("twenty bytes prompt:");
    EXPECT_EQ(row_text(1).substr(69, 11), "twenty byte");
    EXPECT_EQ(at_row(0), 2);
    EXPECT_EQ(at_col(0), 10);
}

TEST_F(ConsoleTest, EntryPastRow24ScrollsAndEditsFollowIt) {
    screen.cells[0][0].code = 'M';
    screen.cells[24][0].code = 'Z';
    move_cursor(24, 1);
    // From row 24 the first 80 bytes fill the row and "bcdef" follows once they have scrolled up
    // to row 23, so the entry's starting row has to move up with the scroll for Home and Esc to
    // find it.
    key_script = {chars(Bytes(80, 'a') + "bcdef"), {Home}, {Right, Esc}, {Enter}};
    EXPECT_EQ(read_line(""), "");
    EXPECT_EQ(at_row(1), 24);
    EXPECT_EQ(at_col(1), 6);
    EXPECT_EQ(row_text(1, waits[1])[0], ' ');  // scrolled once
    EXPECT_EQ(row_text(23, waits[1]), Bytes(80, 'a'));
    EXPECT_EQ(row_text(24, waits[1]).substr(0, 6), "bcdef ");
    EXPECT_EQ(at_row(2), 23);  // Home: back to the entry's start, now on row 23
    EXPECT_EQ(at_col(2), 1);
    EXPECT_EQ(row_text(23, waits[3]), Bytes(80, ' '));  // Esc blanks both rows
    EXPECT_EQ(row_text(24, waits[3]), Bytes(80, ' '));
    EXPECT_EQ(at_row(3), 23);
    EXPECT_EQ(screen.row, 24);  // Enter: a line end from row 23
    EXPECT_EQ(row_text(25)[0], 'Z');
}

TEST_F(ConsoleTest, CursorNeverWaitsInThePendingColumn) {
    key_script = {chars(Bytes(78, 'a')), {Left}, {Right}, chars("x"), {Enter}};
    EXPECT_EQ(read_line("> "), Bytes(78, 'a') + "x");
    // The prompt's 2 bytes and 78 more fill row 1, so index 78 shows at row 2, column 1. Left goes
    // to index 77 in column 80, Right comes back, and "x" moves to column 2.
    const int expected[][2] = {{2, 1}, {1, 80}, {2, 1}, {2, 2}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(at_row(i + 1), expected[i][0]) << "wait " << i;
        EXPECT_EQ(at_col(i + 1), expected[i][1]) << "wait " << i;
    }
}

TEST_F(ConsoleTest, AFullRowOn24ScrollsWhenTheCursorGoesOn) {
    move_cursor(24, 1);
    key_script = {chars(Bytes(80, 'a')), {Home}, {scan_key(82), char_key('X')}, {scan_key(79)},
                  {Enter}};
    // Inserting "X" before 80 bytes makes 81, so the last 'a' lands on row 24; End then stops
    // after it, in column 2.
    EXPECT_EQ(read_line(""), Bytes("X").append(80, 'a'));
    EXPECT_EQ(at_row(1), 24);  // the row filled: the cursor's cell scrolled up to row 24
    EXPECT_EQ(at_col(1), 1);
    EXPECT_EQ(row_text(23, waits[1]), Bytes(80, 'a'));
    EXPECT_EQ(at_row(2), 23);
    EXPECT_EQ(at_row(3), 23);  // insert: the entry grows onto row 24
    EXPECT_EQ(at_col(3), 2);
    EXPECT_EQ(row_text(24, waits[3]).substr(0, 2), "a ");
    EXPECT_EQ(at_row(4), 24);
    EXPECT_EQ(at_col(4), 2);
}

TEST_F(ConsoleTest, EnterLeavesTheEntryAndEndsTheLineFromTheCursor) {
    // Home puts the cursor on row 1, so the line end goes to row 2 although 20 bytes of the entry
    // stand there. The result is still all 100 bytes.
    key_script = {chars(Bytes(100, 'e')) + Keys{Home, Enter}};
    EXPECT_EQ(read_line(""), Bytes(100, 'e'));
    EXPECT_EQ(screen.row, 2);
    EXPECT_EQ(screen.col, 1);
    EXPECT_EQ(row_text(2).substr(0, 21), Bytes(20, 'e') + " ");
    EXPECT_EQ(screen.shape, CursorShape::hidden);
}

TEST_F(ConsoleTest, EnterOnRow24Scrolls) {
    move_cursor(24, 1);
    key_script = {chars("ab") + Keys{Enter}};
    read_line("> ");
    EXPECT_EQ(row_text(23).substr(0, 4), "> ab");
    EXPECT_EQ(screen.row, 24);
}

// break_exit writes its own text at the cursor; the entry itself stays.
TEST_F(ConsoleTest, BreakKeysMoveToTheEndOfTheEntryAndExit) {
    for (PcKey key : {CtrlC, ctrl_break_key()}) {
        // Each pass needs a fresh screen and cursor, or the second entry would not start on row 1.
        reset_program_text();
        key_script = {chars("abc") + Keys{Home, Left, key}};
        expect_break([] { read_line("> "); });
        EXPECT_EQ(row_text(1).substr(0, 5), "> abc");
        EXPECT_EQ(screen.shape, CursorShape::hidden);
    }
}

TEST_F(ConsoleTest, BreakAtAFullRowLeavesTheCursorOnTheNextRow) {
    console_hooks.wait_for_keys = scripted_wait;
    // Prompt and entry fill row 1 exactly, so the end of the entry is the first cell of row 2.
    key_script = {chars(Bytes(78, 'a')) + Keys{Home, CtrlC}};
    expect_break([] { read_line("> "); });
    EXPECT_EQ(row_text(1).substr(75, 5), "aaaaa");
    EXPECT_EQ(screen.row, 2);
}

TEST_F(ConsoleTest, NoKeyToComeIsFailure62) {
    type_keys(chars("ab"));
    expect_failure(62, [] { read_line("> "); });
    EXPECT_EQ(waits.size(), 1u);
    EXPECT_EQ(screen.shape, CursorShape::hidden);
    console_hooks.wait_for_keys = nullptr;
    expect_failure(62, [] { read_line("> "); });
}

TEST_F(ConsoleTest, TypedBytesShowBeforeEachWait) {
    key_script = {chars("cd"), {Enter}};
    type_keys(chars("ab"));
    read_line("");
    EXPECT_EQ(row_text(1, waits[0]).substr(0, 3), "ab ");
    EXPECT_EQ(row_text(1, waits[1]).substr(0, 5), "abcd ");
}

TEST_F(ConsoleTest, CtrlTShowsAndHidesTheKeyLine) {
    set_colour(14, 1);
    // Ctrl+T leaves entry and cursor alone: column 5 follows "> ab". 0x1E is background 1 times 16
    // plus foreground 14.
    key_script = {chars("ab") + Keys{CtrlT}, {CtrlT}, {Enter}};
    EXPECT_EQ(read_line("> "), "ab");
    EXPECT_EQ(row_text(25, waits[1]).substr(0, 10), "1       2 ");
    EXPECT_TRUE(waits[1].key_line);
    EXPECT_EQ(at_col(1), 5);
    EXPECT_EQ(row_text(25), Bytes(80, ' '));
    EXPECT_EQ(screen.cells[24][0].attr, 0x1E);
}

TEST_F(ConsoleTest, EachEntryStartsInOverwriteMode) {
    key_script = {{scan_key(82)}, {Enter}, chars("x"), {Enter}};
    read_line("");
    read_line("");
    EXPECT_EQ(waits[0].shape, CursorShape::underline);
    EXPECT_EQ(waits[1].shape, CursorShape::half_block);
    EXPECT_EQ(waits[2].shape, CursorShape::underline);  // the next entry
}

TEST_F(ConsoleTest, RedirectedInputTakesKeysByTheSameTables) {
    input_redirected = true;
    // The literal is split because \x1b would otherwise take the hex digits "ef" into its number,
    // and the length 11 keeps the NUL. Esc erases what came before it, and the NUL adds nothing to
    // the entry.
    key_script = {chars(Bytes("ab\ncd\x1b" "ef\0g\r", 11))};
    EXPECT_EQ(read_line("> "), "efg");
    key_script = {chars("xy")};
    expect_failure(62, [] { read_line("> "); });
}

}  // namespace
