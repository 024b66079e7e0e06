/*
 * Checks what text calls and screen operations do to the cells, the cursor and the attribute of
 * the shared screen. Two tables set the cursor, run a write and compare where it ends and what was
 * stored: one for wrapping, the fit rule and scrolling, one for single control bytes. Separate
 * tests then cover colours, cursor ranges, clearing, the change and bell hooks, and the key line
 * on row 25. Rows 1 to 24 scroll, while row 25 stays in place.
 */
#include <functional>

#include "console/program_text.h"
#include "console/screen.h"
#include "console_fixture.h"

namespace {

struct Spot {
    int row, col;
    char code;
};

// A column of 81 is the pending column: the row is full and the wrap waits for the next glyph.
// That is why "x" in column 80 followed by a line end moves down one row and not two. From column
// 20 there are 61 cells left, so 61 bytes stay and end pending, while 62 start on the next row and
// end in column 63.
struct PlacementCase {
    const char* name;
    int row, col;          // the cursor before
    std::function<void()> write;
    int end_row, end_col;  // the cursor after
    std::vector<Spot> cells;
};

Bytes repeat(size_t n, char c) { return Bytes(n, c); }

// Row 1 and row 25 carry a marker so that a scroll (or its absence) shows.
const PlacementCase placement_cases[] = {
    {"column 80 then line end moves one row", 5, 80, [] { put_line("x"); }, 6, 1,
     {{5, 80, 'x'}, {1, 1, 'M'}}},
    {"column 80 then line end on row 23 does not scroll", 23, 80, [] { put_line("x"); }, 24, 1,
     {{23, 80, 'x'}, {1, 1, 'M'}}},
    {"column 80 then line end on row 24 scrolls once", 24, 80, [] { put_line("x"); }, 24, 1,
     {{23, 80, 'x'}, {24, 80, ' '}, {1, 1, ' '}, {25, 1, 'Z'}}},
    {"a text too long for the rest of the row starts on the next", 3, 20,
     [] { put_text(repeat(62, 'a')); }, 4, 63, {{3, 20, ' '}, {4, 1, 'a'}, {4, 62, 'a'}}},
    {"a text that just fits ends pending", 3, 20, [] { put_text(repeat(61, 'a')); }, 3, 81,
     {{3, 20, 'a'}, {3, 80, 'a'}, {4, 1, ' '}}},
    {"a text longer than a row from column 1 wraps", 3, 1, [] { put_text(repeat(100, 'a')); }, 4,
     21, {{3, 1, 'a'}, {3, 80, 'a'}, {4, 20, 'a'}, {4, 21, ' '}}},
    {"an empty line on row 24 scrolls", 24, 7, [] { put_line(""); }, 24, 1, {{1, 1, ' '}}},
    {"an empty line on row 23 only moves", 23, 7, [] { put_line(""); }, 24, 1, {{1, 1, 'M'}}},
    {"an empty text does nothing, even pending", 3, 81, [] { put_text(""); }, 3, 81, {}},
    {"a line end on row 25 goes to row 24 and scrolls", 25, 10, [] { line_end(); }, 24, 1,
     {{1, 1, ' '}, {25, 1, 'Z'}}},
    {"a text from the pending column starts a new row", 3, 81, [] { put_text("ab"); }, 4, 3,
     {{4, 1, 'a'}, {4, 2, 'b'}}},
    {"writing past column 80 of row 25 continues on row 24", 25, 80, [] { put_text("a"); put_text("b"); },
     24, 2, {{25, 80, 'a'}, {24, 1, 'b'}, {1, 1, ' '}}},
    {"put_glyphs acts on no control byte", 2, 79, [] { put_glyphs("\r\n\x0c"); }, 3, 2,
     {{2, 79, '\r'}, {2, 80, '\n'}, {3, 1, '\x0c'}, {1, 1, 'M'}}},
    {"cursor_back from column 1 goes to column 80 above", 3, 1, [] { cursor_back(); }, 2, 80, {}},
    {"cursor_back from the pending column goes to column 80", 3, 81, [] { cursor_back(); }, 3, 80,
     {}},
    {"cursor_back at the top left stays", 1, 1, [] { cursor_back(); }, 1, 1, {}},
};

class Placement : public ConsoleTest, public ::testing::WithParamInterface<PlacementCase> {};

TEST_P(Placement, CursorAndCells) {
    const PlacementCase& c = GetParam();
    screen.cells[0][0].code = 'M';
    screen.cells[24][0].code = 'Z';
    // Set directly, because move_cursor refuses column 81, where some cases start.
    screen.row = c.row;
    screen.col = c.col;
    c.write();
    EXPECT_EQ(screen.row, c.end_row);
    EXPECT_EQ(screen.col, c.end_col);
    for (const Spot& spot : c.cells)
        EXPECT_EQ(screen.cells[spot.row - 1][spot.col - 1].code, static_cast<std::uint8_t>(spot.code))
            << "row " << spot.row << " col " << spot.col;
}

INSTANTIATE_TEST_SUITE_P(Screen, Placement, ::testing::ValuesIn(placement_cases), case_name);

struct ControlCase {
    std::uint8_t byte;
    int row, col, end_row, end_col;
    bool glyph;  // the byte itself is stored at the starting cell
};

// Bytes with true are stored as glyphs. A tab goes to the next stop after the cursor, the last
// being 81, so it moves from 74 to 81, and from 81 it wraps first and ends in column 9. Cursor
// right from column 80 goes to the next row, but stays put on rows 24 and 25; cursor left and up
// do not leave row 25 either.
const ControlCase control_cases[] = {
    {0, 3, 5, 3, 6, true},     {8, 3, 5, 3, 6, true},     {127, 3, 5, 3, 6, true},
    {255, 3, 5, 3, 6, true},   {27, 3, 5, 3, 6, true},    {14, 3, 5, 3, 6, true},
    {9, 3, 1, 3, 9, false},    {9, 3, 9, 3, 17, false},   {9, 3, 74, 3, 81, false},
    {9, 3, 80, 3, 81, false},  {9, 3, 81, 4, 9, false},   {10, 3, 40, 4, 1, false},
    {13, 3, 40, 4, 1, false},  {11, 9, 40, 1, 1, false},  {28, 3, 5, 3, 6, false},
    {28, 3, 80, 4, 1, false},  {28, 24, 80, 24, 80, false}, {28, 25, 80, 25, 80, false},
    {29, 3, 5, 3, 4, false},   {29, 3, 1, 2, 80, false},  {29, 1, 1, 1, 1, false},
    {29, 25, 1, 25, 1, false}, {30, 3, 5, 2, 5, false},   {30, 1, 5, 1, 5, false},
    {30, 25, 5, 25, 5, false}, {31, 3, 5, 4, 5, false},   {31, 24, 5, 24, 5, false},
    {31, 25, 5, 25, 5, false}, {7, 3, 5, 3, 5, false},
};

class ControlByte : public ConsoleTest, public ::testing::WithParamInterface<ControlCase> {};

TEST_P(ControlByte, MovesOrWrites) {
    const ControlCase& c = GetParam();
    screen.row = c.row;
    screen.col = c.col;
    put_text(Bytes(1, static_cast<char>(c.byte)));
    EXPECT_EQ(screen.row, c.end_row);
    EXPECT_EQ(screen.col, c.end_col);
    // A start in the pending column has no cell of its own to look at.
    if (c.col <= screen_cols) {
        EXPECT_EQ(screen.cells[c.row - 1][c.col - 1].code == c.byte, c.glyph);
    }
}

INSTANTIATE_TEST_SUITE_P(Screen, ControlByte, ::testing::ValuesIn(control_cases));

// The tab from column 2 blanks columns 2 to 8, so the 'x' in column 4 goes: it is not a mere
// cursor move.
TEST_F(ConsoleTest, TabWritesSpacesUpToTheStop) {
    screen.cells[2][3].code = 'x';
    screen.row = 3;
    screen.col = 2;
    put_text("\t");
    EXPECT_EQ(row_text(3).substr(0, 9), std::string(9, ' '));
    EXPECT_EQ(screen.col, 9);
}

TEST_F(ConsoleTest, BellByteSoundsTheBell) {
    // Static, since a lambda without captures can still reach it from the hook; set to 0 again as
    // it outlives a run of the test.
    static int rung = 0;
    rung = 0;
    console_hooks.bell = [] { ++rung; };
    // The last \a is followed by the letter b, so this is 'a', two bells and 'b'; a bell takes no
    // column.
    put_text("a\a\ab");
    EXPECT_EQ(screen.bells, 2u);
    EXPECT_EQ(rung, 2);
    EXPECT_EQ(row_text(1).substr(0, 3), "ab ");
}

TEST_F(ConsoleTest, FormFeedClearsAndHomes) {
    put_text("abc\r\ndef");
    set_colour(14, 1);
    put_text("\x0cgh");
    EXPECT_EQ(row_text(1).substr(0, 3), "gh ");
    EXPECT_EQ(row_text(2).substr(0, 3), "   ");
    EXPECT_EQ(screen.cells[24][79], (Cell{32, 0x1E}));
    EXPECT_EQ(screen.col, 3);
}

struct ColourCase {
    int fg, bg;
    std::uint8_t attr;
};

// Bit 7 holds foreground bit 4, bits 4 to 6 the low three bits of the background, and bits 0 to 3
// the rest of the foreground. So 20 on 1 gives 0x80 + 0x10 + 4 = 0x94, and background 12 counts as
// 4, making 9 on 12 0x49.
TEST_F(ConsoleTest, SetColourMakesTheAttribute) {
    const ColourCase cases[] = {{20, 1, 0x94}, {9, 1, 0x19}, {14, 1, 0x1E}, {2, 1, 0x12},
                                {9, 12, 0x49}, {31, 15, 0xFF}, {0, 0, 0x00}, {7, 8, 0x07}};
    for (const ColourCase& c : cases) {
        set_colour(c.fg, c.bg);
        EXPECT_EQ(screen.attr, c.attr) << c.fg << "," << c.bg;
    }
}

TEST_F(ConsoleTest, SetColourOutOfRangeFailsAndKeepsTheAttribute) {
    const int cases[][2] = {{32, 1}, {1, 16}, {-1, 0}, {0, -1}};
    for (const auto& c : cases) {
        set_colour(14, 1);
        expect_failure(5, [&] { set_colour(c[0], c[1]); });
        EXPECT_EQ(screen.attr, 0x1E);
    }
}

TEST_F(ConsoleTest, MoveCursorRanges) {
    move_cursor(25, 1);
    EXPECT_EQ(screen.row, 25);
    move_cursor(1, 80);
    EXPECT_EQ(screen.col, 80);
    move_cursor(7, 9);
    const int refused[][2] = {{26, 1}, {0, 5}, {5, 0}, {5, 81}};
    for (const auto& c : refused) {
        expect_failure(5, [&] { move_cursor(c[0], c[1]); });
        EXPECT_EQ(screen.row, 7);
        EXPECT_EQ(screen.col, 9);
    }
}

TEST_F(ConsoleTest, MoveCursorLeavesThePendingColumn) {
    put_text(Bytes(80, 'a'));
    ASSERT_EQ(screen.col, pending_col);
    // Moving to column 80 drops the wrap that was due, so "b" replaces the last 'a' instead of
    // starting row 2.
    move_cursor(1, 80);
    put_text("b");
    EXPECT_EQ(screen.cells[0][79].code, 'b');
    EXPECT_EQ(screen.row, 1);
}

TEST_F(ConsoleTest, ClearScreenUsesTheCurrentAttribute) {
    put_text("text");
    set_colour(9, 12);
    clear_screen();
    for (int row = 1; row <= screen_rows; ++row)
        for (int col = 1; col <= screen_cols; ++col)
            ASSERT_EQ(screen.cells[row - 1][col - 1], (Cell{32, 0x49})) << row << "," << col;
    EXPECT_EQ(screen.row, 1);
    EXPECT_EQ(screen.col, 1);
}

TEST_F(ConsoleTest, OldCellsKeepTheirAttributeAndScrollBlanksInTheNewOne) {
    set_colour(14, 1);
    move_cursor(24, 1);
    put_text("old");
    set_colour(2, 1);
    // The line end on row 24 scrolls: "old" moves to row 23 with its attribute, and the new row 24
    // gets the current one.
    put_line("");
    EXPECT_EQ(screen.cells[22][0], (Cell{'o', 0x1E}));
    EXPECT_EQ(screen.cells[23][0], (Cell{32, 0x12}));
    EXPECT_EQ(screen.cells[24][0], (Cell{32, 0x07}));  // row 25 never scrolls
}

TEST_F(ConsoleTest, ChangedIsCalledForScreenChanges) {
    static int calls = 0;
    calls = 0;
    console_hooks.changed = [] { ++calls; };
    put_text("a");
    clear_screen();
    move_cursor(3, 3);
    show_cursor(CursorShape::underline);
    EXPECT_EQ(calls, 4);
}

// Ten labels, each padded to 8 columns, fill the row's 80 cells.
const std::string key_line_text =
    "1       2       3       4       5       6       7       8       9       10      ";

TEST_F(ConsoleTest, KeyLineOnRow25) {
    set_colour(14, 1);
    put_text("keep");
    toggle_key_line();
    EXPECT_TRUE(screen.key_line);
    EXPECT_EQ(row_text(25), key_line_text);
    EXPECT_EQ(screen.cells[24][79].attr, 0x1E);
    EXPECT_EQ(screen.col, 5);  // the cursor stays

    // Clearing leaves it standing, redrawn in the new attribute; row 25 is refused.
    set_colour(2, 1);
    clear_screen();
    EXPECT_EQ(row_text(25), key_line_text);
    EXPECT_EQ(screen.cells[24][0].attr, 0x12);
    EXPECT_EQ(screen.cells[0][0], (Cell{32, 0x12}));
    expect_failure(5, [] { move_cursor(25, 1); });
    move_cursor(24, 1);

    set_colour(9, 12);
    toggle_key_line();
    EXPECT_FALSE(screen.key_line);
    EXPECT_EQ(row_text(25), std::string(80, ' '));
    EXPECT_EQ(screen.cells[24][0].attr, 0x49);
    // Accepted again now that the key line is off; a refusal would throw and fail the test.
    move_cursor(25, 1);
}

TEST_F(ConsoleTest, EndKeyLineBlanksOnlyAKeyLineThatIsOn) {
    move_cursor(25, 1);
    put_text("status");
    end_key_line();
    EXPECT_EQ(row_text(25).substr(0, 6), "status");
    // The key line writes over "status", so ending it leaves blanks and does not bring the text
    // back.
    toggle_key_line();
    end_key_line();
    EXPECT_FALSE(screen.key_line);
    EXPECT_EQ(row_text(25), std::string(80, ' '));
}

}  // namespace
