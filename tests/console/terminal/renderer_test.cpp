/*
 * Draws the screen model through the renderer, feeds the bytes to a terminal emulator and compares
 * the emulator's cells with the model. A test changes the model with the console's own calls, then
 * calls frame() to send the update and differences() to get a text that is empty when all matches.
 * The renderer sends only what changed since the last frame, so the order of frames matters, and
 * forget_shown() makes it start afresh. Model, look and that record of shown cells are global, so
 * each RoundTrip resets them and only one should be in use at a time.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>

#include "console/console_hooks.h"
#include "console/screen.h"
#include "console/terminal/renderer.h"
#include "support/vterm_screen.h"

namespace {

// The renderer's output for the model as it stands, fed into the emulator.
struct RoundTrip {
    VtermScreen vt;
    Bytes sent;  // every byte so far
    Bytes last;  // the last frame

    // Sets the globals back before the first frame, since an earlier test may have left another
    // screen, size or colour mode. Tests that need a different look must change it after
    // constructing this.
    explicit RoundTrip(int rows = 25, int cols = 80, bool truecolor = false) : vt(rows, cols) {
        console_hooks = ConsoleHooks{};
        output_redirected = false;
        reset_screen();
        look = TerminalLook{};
        look.rows = rows, look.cols = cols, look.truecolor = truecolor;
        forget_shown();
    }

    void frame() {
        last.clear();
        // Only this frame's bytes go into last, so a test can measure one update, while sent keeps
        // growing for the searches over the whole run.
        render_frame(screen, last);
        sent += last;
        vt.feed(last);
    }

    // Every visible cell equals the model: glyph and colours; the rest of a
    // larger emulator untouched.
    std::string differences() const {
        std::ostringstream out;
        // On a smaller terminal only the part that fits is compared; on a larger one, only the 25
        // by 80 of the model.
        int shown_rows = std::min(vt.rows(), screen_rows), shown_cols = std::min(vt.cols(), screen_cols);
        int count = 0;
        for (int r = 1; r <= shown_rows; ++r)
            for (int c = 1; c <= shown_cols; ++c) {
                const Cell& want = screen.cells[r - 1][c - 1];
                // Code 0 is expected to show as a space. The attribute holds the foreground in
                // bits 0 to 3, the background in bits 4 to 6 and blink in bit 7: 0x9E is 14 on 1,
                // blinking.
                int code = want.code == 0 ? 32 : want.code;
                int fg = want.attr & 15, bg = (want.attr >> 4) & 7;
                bool blink = want.attr & 0x80;
                // Bold counts as a difference even if the colours agree, so bright colours must
                // not be made with it.
                if (vt.pc_code(r, c) != code || vt.pc_fg(r, c) != fg || vt.pc_bg(r, c) != bg ||
                    vt.blink(r, c) != blink || vt.bold(r, c)) {
                    // Lists the first five wrong cells only, to keep the message readable when a
                    // whole screen is off.
                    if (count++ < 5)
                        out << "row " << r << " col " << c << ": want " << code << " " << fg << "/" << bg
                            << (blink ? " blink" : "") << ", have " << vt.pc_code(r, c) << " " << vt.pc_fg(r, c)
                            << "/" << vt.pc_bg(r, c) << (vt.blink(r, c) ? " blink" : "") << "\n";
                }
            }
        if (vt.lines_scrolled_off() != 0) out << "the terminal scrolled\n";
        if (vt.alternate_screen_used()) out << "the alternate screen was used\n";
        // Looks through every frame sent so far, so an erase in an early frame still shows up in
        // later checks.
        if (sent.find("\x1b[2J") != Bytes::npos || sent.find("\x1b[J") != Bytes::npos)
            out << "the whole terminal was erased\n";
        return out.str();
    }
};

void put_cell(int row, int col, std::uint8_t code, std::uint8_t attr) {
    // Writes straight into the model with 1-based row and column, so the cursor does not move and
    // filling the last column or row cannot scroll it.
    screen.cells[row - 1][col - 1] = Cell{code, attr};
}

// A double-line border round the whole screen, the 256 glyphs inside, and
// glyphs in the corners that terminals like to wrap or scroll on.
void bordered_screen() {
    set_colour(14, 1);
    clear_screen();
    const std::uint8_t a = 0x1E;
    for (int c = 2; c < 80; ++c) put_cell(1, c, 205, a), put_cell(25, c, 205, a);
    for (int r = 2; r < 25; ++r) put_cell(r, 1, 186, a), put_cell(r, 80, 186, a);
    put_cell(1, 1, 201, a), put_cell(1, 80, 187, a), put_cell(25, 1, 200, a), put_cell(25, 80, 188, 0x4F);
    put_cell(23, 80, 219, 0x2A);
    put_cell(24, 80, 1, 0x07);
    // Codes fill rows 3 to 6 from column 8, 64 to a row: 127 is 1 * 64 + 63 and lands at row 4,
    // column 71.
    for (int code = 0; code < 256; ++code) put_cell(3 + code / 64, 8 + code % 64, static_cast<std::uint8_t>(code), a);
    move_cursor(12, 30);
    put_text("BORDERED \x01 \x7f \xec");
}

TEST(RendererRoundTrip, SeriesOfScreensMatchesTheModelCellForCell) {
    RoundTrip t;
    t.frame();
    EXPECT_EQ(t.differences(), "") << "the blank start";

    bordered_screen();
    t.frame();
    EXPECT_EQ(t.differences(), "") << "bordered screen\n" << t.vt.text();
    EXPECT_EQ(t.vt.glyph(3, 9), 0x263Au);
    EXPECT_EQ(t.vt.glyph(4, 8 + 63), 0x2302u);
    EXPECT_EQ(t.vt.glyph(6, 8 + 44), 0x221Eu);
    EXPECT_EQ(t.vt.glyph(3, 8), U' ');

    // Full-screen colour changes, one after another.
    for (int fg : {9, 15, 0, 6}) {
        // The backgrounds asked for are 8, 12, 12 and 11, all above the 7 that the three
        // background bits can hold.
        set_colour(fg, 12 - fg % 5);
        clear_screen();
        t.frame();
        EXPECT_EQ(t.differences(), "") << "cleared in " << fg;
    }

    // Blink, and the pairs the program uses.
    set_colour(20, 1);
    // Colour 20 is 16 + 4; the check below expects the 16 to come out as blink.
    move_cursor(10, 5);
    put_text("Hit any key to continue - CTRL + Break to Exit");
    set_colour(14, 1);
    put_line("");
    put_text("yellow on blue");
    set_colour(15, 4);
    put_text(" white on red");
    t.frame();
    EXPECT_EQ(t.differences(), "") << "blink";
    EXPECT_TRUE(t.vt.blink(10, 5));

    // Scrolling rows 1 to 24 past row 24 while row 25 stands.
    set_colour(7, 0);
    clear_screen();
    move_cursor(25, 1);
    put_text("row twenty-five stays");
    move_cursor(1, 1);
    for (int i = 1; i <= 40; ++i) {
        put_line("line " + std::to_string(i));
        if (i % 7 == 0) t.frame();
    }
    t.frame();
    EXPECT_EQ(t.differences(), "") << "scrolled\n" << t.vt.text();
    // put_line leaves the cursor on a fresh line, so the last text stands in row 23 and row 24 is
    // empty.
    EXPECT_EQ(t.vt.row_text(23).substr(0, 7), "line 40");

    // A small change on top of all that sends little.
    move_cursor(5, 10);
    put_text("X");
    t.frame();
    EXPECT_EQ(t.differences(), "") << "diff";
    // Twenty bytes leave room for a cursor move and a glyph, but not for redrawing a row of 80.
    EXPECT_LT(t.last.size(), 20u) << t.last;
    t.frame();
    EXPECT_EQ(t.last, "") << "nothing changed, nothing sent";
}

TEST(RendererRoundTrip, TruecolorGivesTheExactVgaColours) {
    RoundTrip t(25, 80, true);
    bordered_screen();
    set_colour(6, 3);
    move_cursor(20, 2);
    put_text("brown on cyan");
    t.frame();
    EXPECT_EQ(t.differences(), "");
    EXPECT_TRUE(t.vt.rgb_colours(20, 2));
    // differences() compares PC colour numbers, so the exact RGB values are looked for in the
    // bytes sent.
    EXPECT_NE(t.sent.find("38;2;170;85;0"), Bytes::npos) << "brown is AA5500";
}

TEST(RendererRoundTrip, SixteenColoursSwapRedAndBlue) {
    RoundTrip t;
    set_colour(1, 4);
    clear_screen();
    set_colour(14, 0);
    put_text("x");
    t.frame();
    EXPECT_EQ(t.differences(), "");
    // PC colours have blue in bit 0 and red in bit 2, SGR the other way round. So 1 becomes 4 and
    // 4 becomes 1; 14 is 8 + 6, and 6 becomes 3, in the bright range from 90.
    EXPECT_NE(t.sent.find("34;41"), Bytes::npos) << "PC 1 on 4 is SGR 34 on 41";
    EXPECT_NE(t.sent.find("93"), Bytes::npos) << "PC 14 is SGR 93";
}

TEST(RendererRoundTrip, SmallerTerminalsAreClippedNeverWrapped) {
    // One terminal is short both ways, one lacks a single column, and one lacks only rows. A glyph
    // written past the edge would wrap or scroll and show as a difference.
    for (auto [rows, cols] : {std::pair{20, 60}, std::pair{25, 79}, std::pair{10, 80}}) {
        RoundTrip t(rows, cols);
        bordered_screen();
        show_cursor(CursorShape::underline);
        t.frame();
        EXPECT_EQ(t.differences(), "") << rows << "x" << cols << "\n" << t.vt.text();
        // The model's cursor (12, 48) only shows where it is visible.
        bool inside = screen.row <= rows && screen.col <= cols;
        EXPECT_EQ(t.vt.cursor_visible(), inside) << rows << "x" << cols;
    }
}

TEST(RendererRoundTrip, LargerTerminalsKeepTheRest) {
    RoundTrip t(30, 100);
    // Both texts lie outside the model's area, one below row 25 and one right of column 80.
    // Clearing to the end of a line would wipe the second.
    t.vt.feed("\x1b[27;1Hkept below\x1b[1;85Hkept right");
    bordered_screen();
    t.frame();
    EXPECT_EQ(t.differences(), "");
    EXPECT_TRUE(t.vt.shows("kept below"));
    EXPECT_TRUE(t.vt.shows("kept right"));
}

TEST(RendererRoundTrip, CursorShowsOnlyWhereTheModelShowsIt) {
    RoundTrip t;
    t.frame();
    EXPECT_FALSE(t.vt.cursor_visible());

    move_cursor(7, 12);
    show_cursor(CursorShape::underline);
    t.frame();
    EXPECT_TRUE(t.vt.cursor_visible());
    EXPECT_EQ(t.vt.cursor_shape(), 2);  // VTERM_PROP_CURSORSHAPE_UNDERLINE
    EXPECT_EQ(t.vt.cursor_row(), 7);
    EXPECT_EQ(t.vt.cursor_col(), 12);

    show_cursor(CursorShape::half_block);
    t.frame();
    EXPECT_EQ(t.vt.cursor_shape(), 1);  // a block, as near as DECSCUSR comes

    // The pending column is drawn in column 80.
    move_cursor(9, 80);
    // A glyph in column 80 does not wrap at once: the model's column becomes pending_col until
    // more output comes, and the terminal cursor has to stay in the last column.
    put_glyphs("z");
    t.frame();
    EXPECT_EQ(screen.col, pending_col);
    EXPECT_EQ(t.vt.cursor_col(), 80);
    EXPECT_EQ(t.vt.cursor_row(), 9);

    show_cursor(CursorShape::hidden);
    t.frame();
    EXPECT_FALSE(t.vt.cursor_visible());

    // At the end the cursor stands at the model's cursor, visible again.
    move_cursor(20, 3);
    Bytes end;
    // The model's cursor is still hidden from the step above, so its return must come from
    // render_end. These bytes bypass sent, so differences() checks their effect on the cells but
    // does not search them for erases.
    render_end(screen, end);
    t.vt.feed(end);
    EXPECT_TRUE(t.vt.cursor_visible());
    EXPECT_EQ(t.vt.cursor_row(), 20);
    EXPECT_EQ(t.vt.cursor_col(), 3);
    EXPECT_EQ(t.differences(), "");
}

TEST(RendererRoundTrip, ForgottenScreenIsDrawnAgain) {
    RoundTrip t;
    bordered_screen();
    t.frame();
    // This goes to the emulator behind the renderer's back. As the model has not changed, a plain
    // frame would send nothing and leave the junk standing; forget_shown() forces the redraw.
    t.vt.feed("\x1b[5;5Hjunk from elsewhere");
    EXPECT_NE(t.differences(), "");
    forget_shown();
    t.frame();
    EXPECT_EQ(t.differences(), "");
}

TEST(Renderer, RawCodePageBytesOutsideUtf8) {
    RoundTrip t;
    look.utf8 = false;
    put_glyphs(Bytes("\xc9\xcd\x01\x07\x1b\x7f\xff", 7));
    Bytes out;
    render_frame(screen, out);
    EXPECT_NE(out.find(Bytes("\xc9\xcdoo<^\xff", 7)), Bytes::npos) << out;
    // Starts at the first glyph and leaves Esc out of the check, because the renderer's own
    // sequences begin with it.
    for (char c : out.substr(out.find('\xc9')))
        EXPECT_FALSE(c == '\x07' || c == '\x7f') << "no control byte reaches the terminal";
}

}  // namespace
