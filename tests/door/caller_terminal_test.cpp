// What a telnet caller's terminal is taken for: the family its names tell,
// the look each family gets (the board's ANSI and code page 437, or UTF-8
// and bright colours as SGR 90-97), and the window it reported.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "backend/glyph_bytes.h"
#include "console/screen.h"
#include "door/caller_terminal.h"
#include "door/door_glyphs.h"

namespace {

struct FamilyCase {
    std::vector<std::string> names;
    TerminalFamily family;
};

TEST(CallerTerminal, TheFirstNameThatTellsGivesTheFamily) {
    constexpr auto bbs = TerminalFamily::bbs, unix_like = TerminalFamily::unix_like;
    const FamilyCase cases[] = {
        {{}, bbs},  // refused, or no answer
        {{"ansi"}, bbs},
        {{"ansi-bbs"}, bbs},
        {{"pcansi"}, bbs},
        {{"syncterm", "ansi"}, bbs},
        {{"cterm"}, bbs},
        {{"netrunner"}, bbs},
        {{"xterm-256color"}, unix_like},
        {{"xterm"}, unix_like},
        {{"screen.xterm-256color"}, unix_like},
        {{"tmux-256color"}, unix_like},
        {{"rxvt-unicode-256color"}, unix_like},
        {{"linux"}, unix_like},
        {{"vt100"}, unix_like},
        {{"putty-256color"}, unix_like},
        {{"alacritty"}, unix_like},
        {{"xterm-kitty"}, unix_like},
        {{"st-256color"}, unix_like},
        {{"stansi"}, bbs},  // not st
        {{"unknown"}, bbs},
        {{"dumb"}, bbs},
        {{"network", "xterm"}, unix_like},  // the first that tells
        {{"ansi", "xterm"}, bbs},
    };
    for (const FamilyCase& c : cases) {
        std::string name;
        for (const std::string& n : c.names) name += "[" + n + "]";
        EXPECT_EQ(terminal_family(c.names), c.family) << name;
    }
}

std::string drawn_screen(const TerminalLook& look, const ScreenState& s) {
    Renderer r;
    r.look = look;
    Bytes out;
    render_frame(r, s, out);
    render_end(r, s, out);
    return out;
}

// The look as the renderer draws with it: one frame of a screen with a
// bright foreground and a CP437 glyph beyond ASCII.
std::string drawn(const TerminalLook& look) {
    ScreenState s;
    s.cells[0][0] = Cell{0xEC, 0x1B};  // a bright cyan infinity on blue
    s.cells[0][1] = Cell{0x9B, 0x07};  // the cent sign, a C1 control as a byte
    return drawn_screen(look, s);
}

TEST(CallerTerminal, EachFamilyItsLook) {
    TerminalLook bbs, utf8, unix_cp437, console;
    set_caller_look(bbs, TerminalFamily::bbs, true, "syncterm");
    set_caller_look(utf8, TerminalFamily::unix_like, true, "xterm-256color");
    set_caller_look(unix_cp437, TerminalFamily::unix_like, false, "xterm");
    set_caller_look(console, TerminalFamily::unix_like, true, "linux");

    // A bulletin-board terminal: CP437 bytes as they stand, bold for bright.
    EXPECT_TRUE(bbs.bbs_ansi);
    EXPECT_FALSE(bbs.utf8) << "the family, not the check, decides for a board's terminal";
    EXPECT_EQ(bbs.glyph_bytes, door_glyph_bytes);
    std::string b = drawn(bbs);
    EXPECT_NE(b.find("\x1b[0;1;36;44m\xec"), std::string::npos) << b;
    EXPECT_NE(b.find('\x9b'), std::string::npos) << b;
    EXPECT_EQ(b.find("96"), std::string::npos) << b;

    // A Unix terminal in UTF-8: the glyph's code point, bright as SGR 96.
    std::string u = drawn(utf8);
    EXPECT_NE(u.find("96;44m\xe2\x88\x9e"), std::string::npos) << u;
    EXPECT_NE(u.find("\xc2\xa2"), std::string::npos) << u;
    EXPECT_EQ(u.find(";1;"), std::string::npos) << u;
    EXPECT_FALSE(utf8.linux_console);

    // One that failed the check: CP437, but no byte an 8-bit terminal acts on.
    std::string c = drawn(unix_cp437);
    EXPECT_NE(c.find("96;44m\xec"), std::string::npos) << c;
    EXPECT_EQ(c.find('\x9b'), std::string::npos) << c;

    EXPECT_TRUE(console.linux_console);
}

// A board's terminal gets today's bytes: the look the door has always drawn
// with, whatever the renderer makes of every code in every attribute.
TEST(CallerTerminal, ABoardsTerminalGetsTheDoorsBytes) {
    TerminalLook door;
    door.utf8 = false;
    door.bbs_ansi = true;
    door.glyph_bytes = door_glyph_bytes;
    TerminalLook met = door;
    set_caller_look(met, TerminalFamily::unix_like, true, "xterm");  // what the call had before
    set_caller_look(met, TerminalFamily::bbs, false, "ansi-bbs");
    set_caller_window(met, 80, 25);
    TerminalLook unreported;
    set_caller_look(unreported, TerminalFamily::bbs, true, "");
    set_caller_window(unreported, 0, 0);
    ScreenState s;
    for (int r = 0; r < screen_rows; ++r)
        for (int c = 0; c < screen_cols; ++c)
            s.cells[r][c] = Cell{static_cast<std::uint8_t>(r * 80 + c), static_cast<std::uint8_t>(r * 37 + c * 11)};
    EXPECT_EQ(drawn_screen(met, s), drawn_screen(door, s));
    EXPECT_EQ(drawn_screen(unreported, s), drawn_screen(door, s));
}

struct WindowCase {
    int cols, rows, look_cols, look_rows;
};

TEST(CallerTerminal, TheReportedWindow) {
    const WindowCase cases[] = {
        {0, 0, 80, 25},  {80, 24, 80, 24}, {80, 25, 80, 25},           {132, 50, 132, 50},
        {80, 0, 80, 25}, {0, 24, 80, 25},  {65535, 65535, 1000, 1000}, {40, 12, 40, 12},
    };
    for (const WindowCase& c : cases) {
        TerminalLook look;
        set_caller_window(look, c.cols, c.rows);
        EXPECT_EQ(look.cols, c.look_cols) << c.cols << "x" << c.rows;
        EXPECT_EQ(look.rows, c.look_rows) << c.cols << "x" << c.rows;
    }
}

}  // namespace
