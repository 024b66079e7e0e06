// The terminal's own description, from its terminfo entry: the keys it
// declares (the entry winning where it and the built-in table disagree) and
// colour as deep as it declares, each with the entry of a named terminal.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "e2e_network.h"
#include "support/pty_run.h"
#include "support/temp_dir.h"

namespace {

using namespace e2e;

// An invented entry that, like st outside keypad-transmit mode, sends
// ESC [ P for Delete (F1 in the built-in table) and ESC [ 4 h for Insert.
const char* const invented_source =
    "kt-keys|invented terminal with keys of its own,\n"
    "\tam, cols#80, lines#25, colors#8,\n"
    "\tclear=\\E[H\\E[2J, cup=\\E[%i%p1%d;%p2%dH,\n"
    "\tkdch1=\\E[P, kich1=\\E[4h, khome=\\E[1~, smkx=\\E[?1h, rmkx=\\E[?1l,\n";

// Compiles the invented entry into dir/ti with the system's tic.
bool compile_invented_entry(const TempDir& dir) {
    dir.write("kt-keys.src", invented_source);
    std::string command = "tic -x -o '" + dir.file("ti") + "' '" + dir.file("kt-keys.src") + "' 2>/dev/null";
    return std::system(command.c_str()) == 0;
}

std::string trimmed(std::string row) {
    while (!row.empty() && row.back() == ' ') row.pop_back();
    return row;
}

// "abc", Home, the key, then X: a Delete leaves "Xc", an Insert "Xabc", a
// key that does nothing "Xbc", a typed 8 "8Xc".
TEST(TerminfoRun, KeysAsTheEntryDeclaresThem) {
    struct Case {
        const char* term;
        const char* key;
        const char* shown;
        const char* why;
    };
    const Case cases[] = {
        {"st-256color", "\x1b[3~", "Xc", "Delete in keypad-transmit mode, which st is put in"},
        {"st-256color", "\x1b[2~", "Xabc", "Insert"},
        {"kt-keys", "\x1b[P", "Xc", "the entry's Delete, not the built-in F1"},
        {"kt-keys", "\x1b[4h", "Xabc", "the entry's Insert, which the built-in table does not know"},
        {"xterm-256color", "\x1b[P", "Xbc", "F1 there: nothing"},
        {"vt100", "\x1bOx", "Xbc", "the entry's F10 does nothing"},
        {"xterm-256color", "\x1bOx", "8Xc", "the keypad's 8 where the entry says nothing of it"},
        {"rxvt-unicode-256color", "\x1b[3~", "Xc", "Delete"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.term) + ": " + k.why);
        TempDir dir;
        PtyOptions opt = in_dir(dir);
        opt.env = {std::string("TERM=") + k.term};
        if (std::string(k.term) == "kt-keys") {
            ASSERT_TRUE(compile_invented_entry(dir));
            opt.env.push_back("TERMINFO=" + dir.file("ti"));
        }
        PtyRun run(opt);
        ASSERT_TRUE(run.wait_for_text(title_prompt));
        run.send("x");
        ASSERT_TRUE(run.wait_for_text(subject_prompt));
        run.send("abc\x1b[H");
        run.pump_for(100);
        run.send(k.key);
        run.pump_for(100);
        run.send("X");
        ASSERT_TRUE(run.wait_until([&] { return trimmed(run.screen().row_text(1)) == subject_prompt + k.shown; }))
            << run.screen().row_text(1);
        run.send("\x15\r");
        ASSERT_TRUE(run.wait_for_exit());
        EXPECT_EQ(run.exit_code(), 0);
        EXPECT_EQ(run.termios_difference(), "");
    }
}

// Every SGR parameter in the output.
std::vector<std::string> sgr_parameters(const std::string& out) {
    std::vector<std::string> found;
    for (std::size_t at = out.find("\x1b["); at != std::string::npos; at = out.find("\x1b[", at + 1)) {
        std::size_t end = out.find_first_not_of("0123456789;", at + 2);
        if (end == std::string::npos || out[end] != 'm') continue;
        std::string params = out.substr(at + 2, end - at - 2) + ";";
        for (std::size_t p = 0, q; (q = params.find(';', p)) != std::string::npos; p = q + 1)
            found.push_back(params.substr(p, q - p));
    }
    return found;
}

// The title's credit line is light blue on blue: as the nearest 256-colour
// entries where the entry declares 256 colours (urxvt's own 16 have Blue3
// and Blue there), as ANSI colours with 8, and without any colour where the
// entry declares none: bold for the bright foreground, the title blinking.
TEST(TerminfoRun, ColourAsDeepAsTheEntryDeclares) {
    enum Depth { indexed, ansi, mono, direct };
    struct Case {
        std::vector<std::string> env;
        Depth depth;
    };
    const Case cases[] = {
        {{"TERM=rxvt-unicode-256color"}, indexed},
        {{"TERM=st-256color"}, indexed},
        {{"TERM=xterm-256color"}, indexed},
        {{"TERM=xterm"}, ansi},
        {{"TERM=vt100"}, mono},
        {{"TERM=xterm-mono"}, mono},
        {{"TERM=rxvt-unicode-256color", "COLORTERM=truecolor"}, direct},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.env.front() + " " + std::to_string(k.env.size()));
        TempDir dir;
        PtyOptions opt = in_dir(dir);
        opt.env = k.env;
        PtyRun run(opt);
        ASSERT_TRUE(run.wait_for_text(title_prompt));
        VtermScreen& vt = run.screen();
        const int row = 12, col = 30;  // in the credit line
        EXPECT_EQ(vt.indexed_256_colours(row, col), k.depth == indexed);
        EXPECT_EQ(vt.rgb_colours(row, col), k.depth == direct);
        if (k.depth == mono) {
            EXPECT_EQ(vt.pc_fg(row, col), -1);
            EXPECT_EQ(vt.pc_bg(row, col), -1);
            EXPECT_TRUE(vt.bold(row, col)) << "a bright foreground";
            EXPECT_FALSE(vt.reverse(row, col)) << "blue is dark";
            EXPECT_FALSE(vt.bold(5, 30)) << "red is not bright";
            for (const std::string& p : sgr_parameters(run.output()))
                EXPECT_TRUE(p == "" || p == "0" || p == "1" || p == "5" || p == "7") << "no colour: SGR " << p;
        } else {
            EXPECT_EQ(vt.pc_fg(row, col), 9);
            EXPECT_EQ(vt.pc_bg(row, col), 1);
            EXPECT_FALSE(vt.bold(row, col));
        }
        // The title blinks as SGR 5 (urxvt's software blink aside).
        if (!k.env.front().starts_with("TERM=rxvt")) {
            EXPECT_TRUE(vt.blink(5, 30));
        }
        run.send("x");
        ASSERT_TRUE(run.wait_for_text(subject_prompt));
        run.send("\r");
        ASSERT_TRUE(run.wait_for_exit());
        EXPECT_EQ(run.exit_code(), 0);
    }
}

// The title's and the closing screen's last cell, as the entry says the
// terminal wraps: drawn where it wraps late (xenl); where it wraps at once
// (am alone) no glyph, erased in the screen's colour where the entry
// declares bce and otherwise left as the terminal had it.
TEST(TerminfoRun, TheLastCellAsTheEntrySaysTheTerminalWraps) {
    struct Case {
        const char* term;
        int title_bg, closing_bg;  // -1: the terminal's own
    };
    const Case cases[] = {
        {"xterm", 1, 4},
        {"cons25", 1, 4},
        {"ansi", -1, -1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.term);
        TempDir dir;
        PtyOptions opt = in_dir(dir);
        opt.env = {std::string("TERM=") + k.term};
        PtyRun run(opt);
        ASSERT_TRUE(run.wait_for_text(title_prompt));
        EXPECT_EQ(run.screen().pc_bg(25, 80), k.title_bg);
        EXPECT_EQ(run.screen().pc_bg(25, 79), 1);
        run.send("x");
        ASSERT_TRUE(run.wait_for_text(subject_prompt));
        run.send("\r");
        ASSERT_TRUE(run.wait_for_exit());
        EXPECT_EQ(run.exit_code(), 0);
        EXPECT_EQ(run.screen().pc_bg(25, 80), k.closing_bg) << run.screen().text();
        EXPECT_EQ(run.screen().pc_bg(25, 79), 4);
        EXPECT_EQ(run.screen().lines_scrolled_off(), 0);
    }
}

}  // namespace
