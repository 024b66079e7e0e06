#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "console/console_hooks.h"
#include "console/program_text.h"
#include "console/screen.h"
#include "backend/glyph_bytes.h"
#include "backend/renderer.h"
#include "terminal/terminal_profile.h"
#include "backend/utf8.h"
#include "support/vterm_screen.h"

namespace {

Renderer renderer;  // the renderer's state, fresh for each case

// Each SGR in the bytes: where its parameters stand, and those of them that
// are attributes (not a colour's index or part after 38 or 48).
struct Sgr {
    std::size_t from, to;
    std::vector<std::string> params;
    std::vector<bool> attribute;
};

std::vector<Sgr> sgrs_in(const Bytes& out) {
    std::vector<Sgr> found;
    for (std::size_t at = out.find("\x1b["); at != Bytes::npos; at = out.find("\x1b[", at + 1)) {
        std::size_t end = out.find_first_not_of("0123456789;", at + 2);
        if (end == Bytes::npos || out[end] != 'm') continue;
        Sgr sgr{at + 2, end, {}, {}};
        std::istringstream in(out.substr(at + 2, end - at - 2));
        for (std::string p; std::getline(in, p, ';');) sgr.params.push_back(p);
        sgr.attribute.assign(sgr.params.size(), false);
        for (std::size_t i = 0; i < sgr.params.size(); ++i) {
            sgr.attribute[i] = true;
            if (sgr.params[i] == "38" || sgr.params[i] == "48")
                i += i + 1 < sgr.params.size() && sgr.params[i + 1] == "5" ? 2 : 4;
        }
        found.push_back(sgr);
    }
    return found;
}

// Whether an SGR in out sets the attribute n.
bool sends_attribute(const Bytes& out, const std::string& n) {
    for (const Sgr& sgr : sgrs_in(out))
        for (std::size_t i = 0; i < sgr.params.size(); ++i)
            if (sgr.attribute[i] && sgr.params[i] == n) return true;
    return false;
}

// The bytes as a terminal that takes SGR 25 (blink off) for a full reset of
// the colours reads them, as Emacs' term does: each 25 becomes a 0.
Bytes with_25_as_reset(const Bytes& out) {
    Bytes read;
    std::size_t from = 0;
    for (Sgr& sgr : sgrs_in(out)) {
        read += out.substr(from, sgr.from - from);
        for (std::size_t i = 0; i < sgr.params.size(); ++i) {
            if (i) read += ';';
            read += sgr.attribute[i] && sgr.params[i] == "25" ? std::string("0") : sgr.params[i];
        }
        from = sgr.to;
    }
    return read + out.substr(from);
}

// The renderer's output for the model as it stands, fed into the emulator.
struct RoundTrip {
    VtermScreen vt;
    Bytes sent;  // every byte so far
    Bytes last;  // the last frame
    bool reads_25_as_reset = false;  // the emulator reads as with_25_as_reset

    explicit RoundTrip(int rows = 25, int cols = 80, ColourDepth colours = ColourDepth::ansi16) : vt(rows, cols) {
        console_hooks = ConsoleHooks{};
        output_redirected = false;
        reset_program_text();
        renderer = Renderer{};
        renderer.look.rows = rows, renderer.look.cols = cols, renderer.look.colours = colours;
    }

    void frame() {
        last.clear();
        render_frame(renderer, screen, last);
        sent += last;
        vt.feed(reads_25_as_reset ? with_25_as_reset(last) : last);
    }

    // Every cell of the window equals the model under it: glyph and colours
    // (a blank never blinks); the rest of a larger emulator untouched.
    std::string differences() const {
        std::ostringstream out;
        int shown_rows = std::min(vt.rows(), screen_rows), shown_cols = std::min(vt.cols(), screen_cols);
        int count = 0;
        for (int r = 1; r <= shown_rows; ++r)
            for (int c = 1; c <= shown_cols; ++c) {
                const Cell& want = screen.cells[model_row_at(renderer, screen, r) - 1][renderer.shown.left + c - 1];
                int code = want.code == 0 ? 32 : want.code;
                int fg = want.attr & 15, bg = (want.attr >> 4) & 7;
                bool blink = (want.attr & 0x80) && code != 32 && code != 255;
                if (vt.pc_code(r, c) != code || vt.pc_fg(r, c) != fg || vt.pc_bg(r, c) != bg ||
                    vt.blink(r, c) != blink || vt.bold(r, c)) {
                    if (count++ < 5)
                        out << "row " << r << " col " << c << ": want " << code << " " << fg << "/" << bg
                            << (blink ? " blink" : "") << ", have " << vt.pc_code(r, c) << " " << vt.pc_fg(r, c)
                            << "/" << vt.pc_bg(r, c) << (vt.blink(r, c) ? " blink" : "") << "\n";
                }
            }
        if (vt.lines_scrolled_off() != 0) out << "the terminal scrolled\n";
        if (vt.alternate_screen_used()) out << "the alternate screen was used\n";
        if (sent.find("\x1b[2J") != Bytes::npos) out << "the whole terminal was erased\n";
        for (std::size_t at = sent.find("\x1b[J"); at != Bytes::npos; at = sent.find("\x1b[J", at + 1))
            if (!sent.substr(0, at).ends_with("\x1b[26;1H"))
                out << "erased below a row other than 25\n";
        return out.str();
    }
};

void put_cell(int row, int col, std::uint8_t code, std::uint8_t attr) {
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
        set_colour(fg, 12 - fg % 5);
        clear_screen();
        t.frame();
        EXPECT_EQ(t.differences(), "") << "cleared in " << fg;
    }

    // Blink, and the pairs the program uses.
    set_colour(20, 1);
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
    EXPECT_EQ(t.vt.row_text(23).substr(0, 7), "line 40");

    // A small change on top of all that sends little.
    move_cursor(5, 10);
    put_text("X");
    t.frame();
    EXPECT_EQ(t.differences(), "") << "diff";
    EXPECT_LT(t.last.size(), 20u) << t.last;
    t.frame();
    EXPECT_EQ(t.last, "") << "nothing changed, nothing sent";
}

TEST(RendererRoundTrip, TruecolorGivesTheExactVgaColours) {
    RoundTrip t(25, 80, ColourDepth::direct);
    bordered_screen();
    set_colour(6, 3);
    move_cursor(20, 2);
    put_text("brown on cyan");
    t.frame();
    EXPECT_EQ(t.differences(), "");
    EXPECT_TRUE(t.vt.rgb_colours(20, 2));
    EXPECT_NE(t.sent.find("38;2;170;85;0"), Bytes::npos) << "brown is AA5500";
}

// A 256-colour terminal whose first 16 entries are not the PC's gets each
// colour as its nearest entry of the cube or the grey ramp.
TEST(RendererRoundTrip, TwoHundredFiftySixColoursTakeTheNearestEntries) {
    RoundTrip t(25, 80, ColourDepth::indexed256);
    bordered_screen();
    for (int fg = 0; fg < 16; ++fg) {
        set_colour(fg, fg % 8);
        move_cursor(3 + fg, 3);
        put_text("colour");
    }
    t.frame();
    EXPECT_EQ(t.differences(), "");
    EXPECT_TRUE(t.vt.indexed_256_colours(5, 3));
    EXPECT_FALSE(t.vt.rgb_colours(5, 3));
    EXPECT_NE(t.sent.find("38;5;63"), Bytes::npos) << "light blue is 95,95,255";
    EXPECT_NE(t.sent.find("48;5;19"), Bytes::npos) << "blue is 0,0,175";
    EXPECT_EQ(nearest_256_colour(7), 248) << "white is the grey 168, nearer than the cube's 175";
    EXPECT_EQ(nearest_256_colour(15), 231);
}

// No colour at all: reverse video where the background is light, bold for a
// bright foreground, blink as blink, and not one colour sent.
TEST(RendererRoundTrip, MonochromeFollowsThePcRule) {
    struct Case {
        int fg, bg;
        bool bold, reverse, blink;
    };
    const Case cases[] = {
        {7, 0, false, false, false}, {15, 0, true, false, false}, {14, 1, true, false, false},
        {9, 1, true, false, false},  {20, 1, false, false, true}, {28, 4, true, false, true},
        {0, 7, false, true, false},  {1, 3, false, true, false},  {14, 2, true, true, false},
        {8, 6, true, true, false},   {2, 5, false, false, false},
    };
    RoundTrip t(25, 80, ColourDepth::none);
    for (int i = 0; i < static_cast<int>(std::size(cases)); ++i) {
        set_colour(cases[i].fg, cases[i].bg);
        move_cursor(2 + i, 5);
        put_text("mono");
    }
    t.frame();
    for (int i = 0; i < static_cast<int>(std::size(cases)); ++i) {
        const Case& k = cases[i];
        EXPECT_EQ(t.vt.bold(2 + i, 5), k.bold) << k.fg << " on " << k.bg;
        EXPECT_EQ(t.vt.reverse(2 + i, 5), k.reverse) << k.fg << " on " << k.bg;
        EXPECT_EQ(t.vt.blink(2 + i, 5), k.blink) << k.fg << " on " << k.bg;
        EXPECT_EQ(t.vt.pc_fg(2 + i, 5), -1) << "the terminal's own colours";
        EXPECT_EQ(t.vt.pc_bg(2 + i, 5), -1);
    }
    // Every SGR parameter sent: reset, bold, blink, reverse and nothing else.
    for (std::size_t at = t.sent.find("\x1b["); at != Bytes::npos; at = t.sent.find("\x1b[", at + 1)) {
        std::size_t end = t.sent.find_first_not_of("0123456789;", at + 2);
        if (end == Bytes::npos || t.sent[end] != 'm') continue;
        std::string params = t.sent.substr(at + 2, end - at - 2) + ";";
        for (std::size_t p = 0, q; (q = params.find(';', p)) != std::string::npos; p = q + 1) {
            std::string n = params.substr(p, q - p);
            EXPECT_TRUE(n == "" || n == "0" || n == "1" || n == "5" || n == "7") << "SGR " << n;
        }
    }
}

TEST(RendererRoundTrip, SixteenColoursSwapRedAndBlue) {
    RoundTrip t;
    set_colour(1, 4);
    clear_screen();
    set_colour(14, 0);
    put_text("x");
    t.frame();
    EXPECT_EQ(t.differences(), "");
    EXPECT_NE(t.sent.find("34;41"), Bytes::npos) << "PC 1 on 4 is SGR 34 on 41";
    EXPECT_NE(t.sent.find("93"), Bytes::npos) << "PC 14 is SGR 93";
}

// A smaller terminal shows a window onto the model that keeps the cursor's
// cell in sight, moved no further than it must; never a wrap or a scroll.
// While the key line is on, a terminal of fewer than 25 rows keeps it on its
// last row, and the window onto rows 1 to 24 takes the rows above.
TEST(RendererRoundTrip, SmallerTerminalsShowAWindowThatFollowsTheCursor) {
    struct Case {
        int rows, cols;
        std::vector<std::pair<int, int>> cursor_path;  // the model's cursor, frame by frame
        int top, left;                                 // the window at the end
        bool key_line = false;
    };
    const Case cases[] = {
        {20, 60, {{12, 45}}, 0, 0},
        {25, 79, {{12, 45}}, 0, 0},
        {10, 80, {{12, 45}}, 2, 0},
        {20, 80, {{23, 47}}, 3, 0},             // the pause line of a page
        {20, 80, {{23, 47}, {10, 1}}, 3, 0},    // still in sight: the window stays
        {20, 80, {{23, 47}, {2, 1}}, 1, 0},
        {25, 60, {{3, 57}, {4, 81}}, 0, 20},    // a long entry; the pending column is 80
        {25, 60, {{4, 81}, {4, 30}}, 0, 20},
        {25, 60, {{4, 81}, {4, 10}}, 0, 9},
        {5, 20, {{25, 80}}, 20, 60},
        {24, 80, {{1, 57}}, 0, 0, true},
        {24, 80, {{1, 57}, {24, 1}}, 1, 0, true},
        {20, 80, {{23, 47}}, 4, 0, true},
        {20, 80, {{23, 47}, {10, 1}}, 4, 0, true},
        {20, 80, {{23, 47}, {25, 3}}, 4, 0, true},  // on row 25 the cursor is in sight as it is
        {5, 20, {{24, 80}}, 20, 60, true},
        {25, 80, {{24, 1}}, 0, 0, true},
    };
    for (const Case& k : cases) {
        RoundTrip t(k.rows, k.cols);
        bordered_screen();
        if (k.key_line) toggle_key_line();
        show_cursor(CursorShape::underline);
        for (auto [row, col] : k.cursor_path) {
            screen.row = row, screen.col = col;
            t.frame();
            EXPECT_EQ(t.differences(), "") << k.rows << "x" << k.cols << "\n" << t.vt.text();
            EXPECT_TRUE(t.vt.cursor_visible());
            int terminal_row = row == 25 && k.key_line && k.rows < 25 ? k.rows : row - renderer.shown.top;
            EXPECT_EQ(t.vt.cursor_row(), terminal_row) << k.rows << "x" << k.cols;
            EXPECT_EQ(t.vt.cursor_col(), std::min(col, 80) - renderer.shown.left);
            if (k.key_line && k.cols == 80) {
                EXPECT_EQ(t.vt.row_text(k.rows).substr(0, 12), "1       2   ") << t.vt.text();
            }
        }
        EXPECT_EQ(renderer.shown.top, k.top) << k.rows << "x" << k.cols;
        EXPECT_EQ(renderer.shown.left, k.left) << k.rows << "x" << k.cols;
        Bytes end;
        append_end_sequence(renderer, screen, end);
        t.vt.feed(end);
        int last_row = k.cursor_path.back().first;
        EXPECT_EQ(t.vt.cursor_row(), last_row == 25 && k.key_line && k.rows < 25 ? k.rows : last_row - k.top);
        if (k.key_line) toggle_key_line();
    }
}

TEST(RendererRoundTrip, LargerTerminalsKeepTheRest) {
    RoundTrip t(30, 100);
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
    render_end(renderer, screen, end);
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
    t.vt.feed("\x1b[5;5Hjunk from elsewhere");
    EXPECT_NE(t.differences(), "");
    forget_shown(renderer);
    t.frame();
    EXPECT_EQ(t.differences(), "");
}

TEST(Renderer, RawCodePageBytesOutsideUtf8) {
    RoundTrip t;
    renderer.look.utf8 = false;
    put_glyphs(Bytes("\xc9\xcd\x01\x07\x1b\x7f\xff", 7));
    Bytes out;
    render_frame(renderer, screen, out);
    EXPECT_NE(out.find(Bytes("\xc9\xcdoo<^\xff", 7)), Bytes::npos) << out;
    for (char c : out.substr(out.find('\xc9')))
        EXPECT_FALSE(c == '\x07' || c == '\x7f') << "no control byte reaches the terminal";
}

}  // namespace

namespace {

// The renderer's own escape sequences (CSI with its parameters) taken out,
// what is left of out described where it holds a control: C0, DEL, C1 or, in
// UTF-8, an encoded C1 (or no UTF-8 at all).
std::string controls_in(const Bytes& out, bool utf8) {
    std::ostringstream found;
    const auto* p = reinterpret_cast<const std::uint8_t*>(out.data());
    std::size_t n = out.size(), at = 0;
    while (at < n) {
        if (p[at] == 0x1b) {
            std::size_t end = at + 2;
            while (end < n && p[end] >= 0x20 && p[end] <= 0x3F) ++end;
            if (at + 1 >= n || p[at + 1] != '[' || end >= n || p[end] < 0x40 || p[end] > 0x7E) {
                found << "a bare Esc at " << at << "\n";
                ++at;
            } else {
                at = end + 1;
            }
            continue;
        }
        std::uint32_t cp = p[at];
        std::size_t used = 1;
        if (utf8 && read_utf8(p + at, n - at, &cp, &used) != Utf8Step::complete)
            found << "no UTF-8 at " << at << "\n";
        if (cp < 0x20 || (cp >= 0x7F && cp <= 0x9F)) found << "control " << cp << " at " << at << "\n";
        at += used;
    }
    return found.str();
}

// Whether an SGR in out turns blink on.
bool sends_blink(const Bytes& out) { return sends_attribute(out, "5"); }

// Every code on screen, in plain and blinking colours.
void all_codes_screen() {
    reset_program_text();
    for (int code = 0; code < 256; ++code) {
        put_cell(1 + code / 64, 1 + code % 64, static_cast<std::uint8_t>(code), 0x1E);
        put_cell(6 + code / 64, 1 + code % 64, static_cast<std::uint8_t>(code), 0x94);
    }
}

TEST(RendererBytes, NoCodeReachesTheTerminalAsAControlInAnyCharset) {
    struct Case {
        const char* name;
        bool utf8;
        const char* table;
    };
    std::vector<Case> cases = {
        {"UTF-8", true, nullptr},
        {"code page 437", false, cp437_glyph_bytes},
        {"ASCII", false, ascii_glyph_bytes},
    };
    for (const char* codeset : {"ISO-8859-1", "ISO-8859-5", "KOI8-R", "CP1252", "EUC-JP"}) {
        const char* table = codeset_glyph_bytes(codeset);
        ASSERT_NE(table, nullptr) << codeset;
        Bytes copy(table, 256);  // the next call reuses the table
        static std::vector<Bytes> kept;
        kept.push_back(copy);
        cases.push_back({codeset, false, kept.back().data()});
    }
    for (const Case& k : cases)
        for (bool software_blink : {false, true})
            for (bool hidden : {false, true}) {
                RoundTrip t;
                renderer.look.utf8 = k.utf8;
                if (k.table) renderer.look.glyph_bytes = k.table;
                renderer.look.software_blink = software_blink;
                all_codes_screen();
                show_cursor(CursorShape::underline);
                renderer.blinking_glyphs_hidden = hidden;
                t.frame();
                EXPECT_EQ(controls_in(t.sent, k.utf8), "") << k.name << (software_blink ? ", software blink" : "");
                if (!k.utf8) {
                    for (int code = 0; code < 256; ++code)
                        ASSERT_FALSE(is_control_byte(static_cast<std::uint8_t>(k.table[code])))
                            << k.name << " code " << code;
                }
            }
}

TEST(RendererBytes, GlyphsInAnEightBitCodeset) {
    struct Case {
        const char* codeset;
        std::uint8_t code;
        char byte;
    };
    const Case cases[] = {
        {"ISO-8859-1", 130, '\xe9'},  // e acute
        {"ISO-8859-1", 205, '='},     // a double line: no such glyph there
        {"ISO-8859-1", 255, '\xa0'},  // the no-break space
        {"ISO-8859-1", 1, 'o'},       // a face: a renderer.look-alike, never byte 1
        {"KOI8-R", 205, '\xa0'},      // KOI8 has the double line
        {"KOI8-R", 130, 'e'},
        {"CP1252", 159, 'f'},         // the f hook is 0x83 there, a C1 control to a terminal
        {"ISO-8859-7", 224, '\xe1'},  // alpha
    };
    for (const Case& k : cases) {
        const char* table = codeset_glyph_bytes(k.codeset);
        ASSERT_NE(table, nullptr) << k.codeset;
        EXPECT_EQ(table[k.code], k.byte) << k.codeset << " code " << int{k.code};
    }
    EXPECT_EQ(codeset_glyph_bytes("NO-SUCH-CODESET-9"), nullptr);
}

// A cleared screen in a blinking colour sends no SGR 5: rxvt and the Linux
// console would show it as a bright background.
TEST(RendererBytes, BlanksNeverBlink) {
    RoundTrip t;
    set_colour(20, 1);
    clear_screen();
    put_glyphs(Bytes("\x00 \xff", 3));
    t.frame();
    EXPECT_FALSE(sends_blink(t.sent)) << t.sent.substr(0, 40);
    EXPECT_EQ(t.differences(), "");
    put_text("HIT");
    t.frame();
    EXPECT_TRUE(sends_blink(t.last)) << "a glyph blinks: " << t.last;
    EXPECT_TRUE(t.vt.blink(1, 4));
    EXPECT_FALSE(t.vt.blink(1, 7)) << "the blank after it";
    EXPECT_EQ(t.differences(), "");
}

// Blink ends in a way every terminal takes, Emacs' term (eterm-color) among
// them, which reads SGR 25 as a full reset: from a blinking colour to each
// kind of steady one, within a frame and from one frame to the next, the
// colours come out as the model has them, at every colour depth, and no
// look sends an SGR 25 at all.
TEST(RendererBytes, BlinkEndsInAWayEveryTerminalTakes) {
    struct Transition {
        int from_fg, from_bg, to_fg, to_bg;
        const char* what;
    };
    const Transition transitions[] = {
        {30, 1, 14, 1, "blink alone ends (the title's K)"},
        {30, 1, 9, 1, "the foreground changes beside it"},
        {30, 1, 7, 1, "bright goes with it"},
        {20, 1, 14, 1, "bright comes with it"},
        {30, 1, 14, 4, "the background changes beside it"},
        {28, 4, 2, 0, "both colours change beside it"},
        {31, 7, 15, 7, "on a light background"},
    };
    ProfileInputs emacs_term;
    emacs_term.term = "eterm-color", emacs_term.inside_emacs = "29.1,term:0.96";
    emacs_term.terminfo.found = true, emacs_term.terminfo.colors = 8;
    const TerminalProfile eterm = decide_profile(emacs_term);
    struct Look {
        const char* name;
        ColourDepth colours;
        bool software_blink, bbs;
    };
    const Look looks[] = {
        {"eterm-color", eterm.colours, eterm.software_blink, false},
        {"256 colours", ColourDepth::indexed256, false, false},
        {"24-bit colours", ColourDepth::direct, false, false},
        {"no colours", ColourDepth::none, false, false},
        {"the bulletin-board subset", ColourDepth::ansi16, false, true},
    };
    for (const Look& look : looks)
        for (const Transition& k : transitions)
            for (bool across_frames : {false, true}) {
                SCOPED_TRACE(std::string(look.name) + ", " + k.what + (across_frames ? ", across frames" : ""));
                RoundTrip t;
                renderer.look.colours = look.colours;
                renderer.look.software_blink = look.software_blink;
                renderer.look.bbs_ansi = look.bbs;
                t.reads_25_as_reset = true;
                set_colour(14, 1);
                clear_screen();
                t.frame();
                move_cursor(5, 30);
                set_colour(k.from_fg, k.from_bg);
                put_text("K E");
                if (across_frames) t.frame();
                set_colour(k.to_fg, k.to_bg);
                put_text(" steady");
                t.frame();
                EXPECT_FALSE(sends_attribute(t.sent, "25")) << t.last;
                if (look.colours == ColourDepth::none || look.bbs) continue;
                EXPECT_EQ(t.differences(), "") << t.last;
                EXPECT_EQ(t.vt.pc_bg(5, 36), k.to_bg) << t.last;
            }
}

// Where the terminal does not blink SGR 5 as the PC does, the renderer hides
// and shows the blinking glyphs itself: each toggle sends those cells only.
TEST(RendererBytes, SoftwareBlinkTogglesTheBlinkingGlyphs) {
    RoundTrip t;
    renderer.look.software_blink = true;
    set_colour(14, 1);
    clear_screen();
    move_cursor(5, 30);
    set_colour(20, 1);
    put_text("K E");
    set_colour(14, 1);
    put_text(" steady");
    t.frame();
    for (bool hidden : {true, false, true}) {
        renderer.blinking_glyphs_hidden = hidden;
        t.frame();
        EXPECT_EQ(t.vt.row_text(5).substr(29, 10), hidden ? "    steady" : "K E steady") << t.last;
        EXPECT_EQ(t.vt.pc_bg(5, 30), 1);
        EXPECT_EQ(t.vt.pc_fg(5, 30), 4);
        EXPECT_FALSE(t.vt.blink(5, 30));
        EXPECT_LT(t.last.size(), 24u) << "two cells change: " << t.last;
    }
    t.frame();
    EXPECT_EQ(t.last, "") << "no toggle, nothing sent";
    EXPECT_TRUE(shows_blinking_glyph(renderer, screen));
    EXPECT_FALSE(sends_blink(t.sent));

    clear_screen();
    t.frame();
    EXPECT_FALSE(shows_blinking_glyph(renderer, screen)) << "blanks in a blinking colour need no toggles";
}

TEST(RendererBytes, BlinkToggleEverySixteenFramesOfSeventyHertz) {
    // 16 / 70 s is 228.57 ms.
    const std::pair<long, bool> phases[] = {{0, false}, {228, false}, {229, true}, {457, true}, {458, false},
                                            {686, true}, {1599, false}, {1600, true}};
    for (auto [ms, hidden] : phases) EXPECT_EQ(blink_hidden_at(ms), hidden) << ms;
    EXPECT_EQ(next_blink_toggle_ms(0), 229);
    EXPECT_EQ(next_blink_toggle_ms(229), 458);
    EXPECT_EQ(next_blink_toggle_ms(1599), 1600);
}

// After a resize the cells beyond the 80 x 25 area are blanked in the
// terminal's default colours; the area itself is only drawn over.
TEST(RendererBytes, ResizeErasesOutsideTheScreenOnly) {
    for (auto [rows, cols] : {std::pair{30, 100}, std::pair{25, 81}, std::pair{27, 80}, std::pair{20, 90}}) {
        RoundTrip t(rows, cols);
        bordered_screen();
        t.frame();
        t.vt.feed("\x1b[0;45m");
        for (int r = 1; r <= rows; ++r) t.vt.feed("\x1b[" + std::to_string(r) + ";1H" + std::string(cols, 'x'));
        forget_shown(renderer);
        renderer.shown.erase_outside = true;
        t.frame();
        EXPECT_EQ(t.differences(), "") << rows << "x" << cols << "\n" << t.vt.text();
        for (int r = 1; r <= rows; ++r)
            for (int c = 1; c <= cols; ++c)
                if (r > 25 || c > 80) {
                    ASSERT_EQ(t.vt.glyph(r, c), U' ') << r << "," << c;
                    ASSERT_EQ(t.vt.pc_bg(r, c), -1) << "the default background at " << r << "," << c;
                }
        std::size_t reset = t.last.find("\x1b[0m");
        ASSERT_NE(reset, Bytes::npos);
        EXPECT_LT(reset, std::min(t.last.find("\x1b[K"), t.last.find("\x1b[J")));
        EXPECT_EQ(t.last.find("\x1b[2J"), Bytes::npos);
        t.frame();
        EXPECT_EQ(t.last, "") << "erased once";
    }
}

}  // namespace

namespace {

// The terminal's last cell where the entry says a glyph there wraps at once
// and would scroll the screen: no glyph, and where the terminal erases in
// the colours set, an erase in the cell's own; elsewhere the glyph as any.
TEST(RendererBytes, TheLastCellOfATerminalThatWrapsAtOnce) {
    struct Case {
        int rows, cols;
        bool wraps_at_once, erases_in_colour;
        bool glyph, erased;
    };
    const Case cases[] = {
        {25, 80, false, true, true, false},  // xterm, which wraps late
        {25, 80, true, true, false, true},   // cons25
        {25, 80, true, false, false, false}, // ansi: left as the terminal had it
        {20, 60, true, true, false, true},   // a smaller window's own last cell
        {30, 100, true, true, true, false},  // a larger one's lies beyond the screen
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.rows) + "x" + std::to_string(k.cols) + (k.wraps_at_once ? " wraps at once" : "") +
                     (k.erases_in_colour ? " bce" : ""));
        RoundTrip t(k.rows, k.cols);
        renderer.look.wraps_at_once = k.wraps_at_once, renderer.look.erases_in_colour = k.erases_in_colour;
        bordered_screen();
        t.frame();
        int row = std::min(k.rows, 25), col = std::min(k.cols, 80);
        const Cell& want = screen.cells[model_row_at(renderer, screen, row) - 1][renderer.shown.left + col - 1];
        EXPECT_EQ(t.vt.pc_code(row, col), k.glyph ? want.code : 32);
        EXPECT_EQ(t.vt.pc_bg(row, col), k.glyph || k.erased ? (want.attr >> 4) & 7 : -1);
        EXPECT_EQ(t.sent.find("\x1b[K") != Bytes::npos, k.erased);
        EXPECT_EQ(t.vt.lines_scrolled_off(), 0);
        for (int c = 1; c < col; ++c) ASSERT_NE(t.vt.pc_bg(row, c), -1) << "the rest of the row drawn, column " << c;
        t.frame();
        EXPECT_EQ(t.last, "") << "the cell as it stands sends nothing again";
    }
}

// Every escape sequence in the bytes is one a bulletin-board terminal knows:
// CSI with decimal parameters only, ending in m (with 0, 1, 5, 30-37, 40-47),
// H, C or K. Returns what is not.
std::string outside_bbs_ansi(const Bytes& bytes) {
    std::string wrong;
    for (std::size_t at = bytes.find('\x1b'); at != Bytes::npos; at = bytes.find('\x1b', at + 1)) {
        if (at + 1 >= bytes.size() || bytes[at + 1] != '[') return "an escape that is not CSI";
        std::size_t end = at + 2;
        while (end < bytes.size() && (std::isdigit(static_cast<unsigned char>(bytes[end])) || bytes[end] == ';')) ++end;
        if (end >= bytes.size()) return "a cut CSI";
        std::string params = bytes.substr(at + 2, end - at - 2), final(1, bytes[end]);
        if (final != "m" && final != "H" && final != "C" && final != "K") wrong += "CSI " + params + final + "\n";
        if (final == "m") {
            std::stringstream ss(params);
            for (std::string p; std::getline(ss, p, ';');) {
                int n = std::stoi(p);
                if (!(n == 0 || n == 1 || n == 5 || (n >= 30 && n <= 37) || (n >= 40 && n <= 47)))
                    wrong += "SGR " + p + "\n";
            }
        }
    }
    return wrong;
}

}  // namespace

// The door's look: the same diffs in the subset that bulletin-board
// terminals take, a bright foreground as bold, and the last cell (where a
// glyph would scroll a terminal that wraps at once) erased in its colours,
// so that a terminal that erases in the colours set shows its background.
TEST(RendererBytes, BulletinBoardAnsiSubset) {
    RoundTrip t;
    renderer.look.bbs_ansi = true;  // glyphs as UTF-8 here, for the emulator
    bordered_screen();
    t.frame();
    for (int fg : {15, 7, 20, 14, 4, 28}) {
        set_colour(fg, fg % 7);
        move_cursor(5 + fg % 9, 3);
        put_text("colour " + std::to_string(fg));
    }
    t.frame();
    show_cursor(CursorShape::hidden);
    t.frame();
    show_cursor(CursorShape::underline);
    Bytes end;
    render_end(renderer, screen, end);
    t.sent += end;
    EXPECT_EQ(outside_bbs_ansi(t.sent), "");
    for (int r = 1; r <= 25; ++r)
        for (int c = 1; c <= 80; ++c) {
            const Cell& want = screen.cells[r - 1][c - 1];
            ASSERT_EQ(t.vt.pc_bg(r, c), (want.attr >> 4) & 7) << r << "," << c;
            if (r == 25 && c == 80) continue;
            int fg = (t.vt.pc_fg(r, c) & 7) + (t.vt.bold(r, c) ? 8 : 0);
            ASSERT_EQ(fg, want.attr & 15) << r << "," << c;
        }
    EXPECT_EQ(t.vt.pc_code(25, 80), 32) << "the last cell never gets a glyph";
    EXPECT_EQ(t.vt.lines_scrolled_off(), 0);

    // Each screen cleared in its colour: the last cell follows it, and a
    // frame that leaves it as it was sends nothing for it.
    for (int bg : {1, 4, 0}) {
        set_colour(9, bg);
        clear_screen();
        t.frame();
        EXPECT_EQ(t.vt.pc_bg(25, 80), bg) << t.last.substr(t.last.size() - 30);
        EXPECT_EQ(t.vt.pc_bg(25, 79), bg);
        put_text("x");
        t.frame();
        EXPECT_EQ(t.last.find("\x1b[K"), Bytes::npos) << t.last;
    }
    EXPECT_EQ(outside_bbs_ansi(t.sent), "");
    EXPECT_EQ(t.vt.lines_scrolled_off(), 0);
}
