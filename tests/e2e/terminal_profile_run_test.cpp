#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "e2e_output.h"
#include "support/pty_run.h"
#include "support/temp_dir.h"

namespace {

using namespace e2e;

const std::string probe_request = "\x1b[6n";

PtyOptions options(const TempDir& dir, std::vector<std::string> env) {
    PtyOptions opt;
    opt.cwd = dir.path;
    opt.env = std::move(env);
    return opt;
}

std::string env_text(const std::vector<std::string>& env) {
    std::string out;
    for (const std::string& e : env) out += e + " ";
    return out;
}

// Bytes in s the terminal would act on beyond CR and LF: C0, DEL, C1 (for an
// 8-bit terminal, raw; for UTF-8 also encoded); as "offset:hex" for messages.
std::string controls_in(const std::string& s, bool utf8, bool escapes_allowed) {
    std::ostringstream found;
    for (std::size_t i = 0; i < s.size(); ++i) {
        auto b = static_cast<unsigned char>(s[i]);
        bool c1 = !utf8 && b >= 0x80 && b <= 0x9F;
        bool utf8_c1 = utf8 && b == 0xC2 && i + 1 < s.size() && static_cast<unsigned char>(s[i + 1]) <= 0x9F;
        bool c0 = (b < 0x20 && b != '\r' && b != '\n' && !(escapes_allowed && b == 0x1b)) || b == 0x7F;
        if (c0 || c1 || utf8_c1) found << i << ":" << std::hex << int{b} << std::dec << " ";
    }
    return found.str();
}

bool all_ascii(const std::string& s) {
    for (char c : s)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

// A main thread that sleeps wakes by a context switch of its own.
long voluntary_switches(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("voluntary_ctxt_switches:", 0) == 0) return std::stol(line.substr(24));
    return -1;
}

bool quit_from_title(PtyRun& run) {
    run.send("x");
    if (!run.wait_for_text(subject_prompt)) return false;
    run.send("\r");
    return run.wait_for_exit() && run.exit_code() == 0 && run.termios_difference().empty();
}

// With a locale that names no character set (C, POSIX, nothing, one that is
// not installed) the terminal is asked: a UTF-8 one moves its cursor one
// column for the test glyph and gets UTF-8; an 8-bit one, or one that does
// not answer, gets ASCII look-alikes. The border glyph 236 shows which.
TEST(TerminalProfileRun, WithoutACharsetTheTerminalIsAsked) {
    struct Case {
        std::vector<std::string> env;
        bool utf8_terminal, answers;
        std::uint32_t border;
    };
    const Case cases[] = {
        {{"LANG=C"}, true, true, 0x221E},
        {{"LANG=POSIX"}, true, true, 0x221E},
        {{"LANG"}, true, true, 0x221E},
        {{"LANG=xx_YY"}, true, true, 0x221E},
        {{"LANG=xx_YY.KESTREL-8"}, true, true, 0x221E},  // a codeset iconv does not know
        {{"LANG=C.UTF-8", "LC_ALL=C"}, true, true, 0x221E},
        {{"LANG=C"}, false, true, '8'},
        {{"LANG"}, true, false, '8'},
    };
    for (const Case& k : cases) {
        TempDir dir;
        PtyOptions opt = options(dir, k.env);
        opt.utf8_terminal = k.utf8_terminal;
        opt.answers_queries = k.answers;
        PtyRun run(opt);
        ASSERT_TRUE(run.wait_for_text(title_prompt)) << env_text(k.env) << "\n" << run.screen().text();
        EXPECT_EQ(run.screen().glyph(1, 1), k.border) << env_text(k.env);
        EXPECT_EQ(run.screen().glyph(1, 2), k.border) << "the probe's glyph drawn over";
        std::size_t probe = run.output().find(probe_request);
        ASSERT_NE(probe, std::string::npos) << env_text(k.env);
        std::string after = run.output().substr(probe + probe_request.size());
        EXPECT_EQ(controls_in(after, k.border != '8', true), "") << env_text(k.env);
        EXPECT_TRUE(k.border != '8' || all_ascii(after)) << env_text(k.env);
        EXPECT_TRUE(quit_from_title(run)) << env_text(k.env);
    }
}

TEST(TerminalProfileRun, NamedCharsetsAreNotAsked) {
    for (const char* lang : {"LANG=C.UTF-8", "LANG=en_US.UTF-8", "LANG=de_DE.ISO-8859-1"}) {
        TempDir dir;
        PtyRun run(options(dir, {lang}));
        ASSERT_TRUE(run.wait_for_text(title_prompt)) << lang;
        EXPECT_EQ(run.output().find(probe_request), std::string::npos) << lang;
        EXPECT_TRUE(quit_from_title(run)) << lang;
    }
}

// Keys typed before the answer comes, and after it in the same read, stay in
// the type-ahead in order: the title's wait throws one away and ends on the
// next. Line entry then takes UTF-8 as the probe found; without an answer
// each byte is a code of its own, shown by its look-alike.
TEST(TerminalProfileRun, KeysTypedWhileTheTerminalIsAskedAreKept) {
    for (bool answers : {true, false}) {
        TempDir dir;
        PtyOptions opt = options(dir, {"LANG=C"});
        opt.answers_queries = answers;
        PtyRun run(opt);
        run.send("ab");  // before the program has even started
        ASSERT_TRUE(run.wait_for_text(subject_prompt)) << run.screen().text();
        run.send("\xc3\xa9t\xc3\xa9");
        ASSERT_TRUE(run.wait_for_text(answers ? "? \xc3\xa9t\xc3\xa9" : "? +-t+-"))
            << answers << "\n" << run.screen().text();
        run.send("\x15\r");  // Ctrl+U empties the entry; Enter ends the program
        ASSERT_TRUE(run.wait_for_exit());
        EXPECT_EQ(run.exit_code(), 0);
    }
}

// An 8-bit locale that is not installed: its glyphs go out converted, and no
// byte of a description acts on the terminal, where 9D "0;x" 9C would set an
// xterm's title and swallow the text between.
TEST(TerminalProfileRun, EightBitCodesetNeverGetsAControlByte) {
    TempDir dir;
    const Sub cafe = {"ECHO", "CF001", "A----", "Caf\x82 \x9d" "0;x\x9c \x84\x94\x81 \x1b[2J end"};
    dir.write("SUBS.1", list_of({cafe}));
    PtyOptions opt = options(dir, {"LANG=de_DE.ISO-8859-1"});
    opt.utf8_terminal = false;
    PtyRun run(opt);
    ASSERT_TRUE(run.wait_for_text(title_prompt));
    run.send("x");
    ASSERT_TRUE(run.wait_for_text(subject_prompt));
    run.send("caf\r");
    ASSERT_TRUE(run.wait_for_text("Hit almost any key to continue")) << run.screen().text();
    EXPECT_TRUE(run.screen().shows("0;x")) << run.screen().text();
    EXPECT_TRUE(run.screen().shows(" end")) << run.screen().text();
    EXPECT_EQ(controls_in(run.output(), false, true), "");
    for (const char* glyphs : {"Caf\xe9", "\xa5" "0;x\xa3", "\xe4\xf6\xfc"})  // spaces may be skipped over
        EXPECT_NE(run.output().find(glyphs), std::string::npos) << "Latin-1 glyphs " << glyphs;
    EXPECT_EQ(run.screen().bells(), 0);
    run.send("x");
    ASSERT_TRUE(run.wait_for_text(subject_prompt));
    run.send("\r");
    ASSERT_TRUE(run.wait_for_exit());
    EXPECT_EQ(run.exit_code(), 0);
}

// From the title to the subject prompt, and "ki" typed there, a burst of its own.
void type_ki_at_the_prompt(PtyRun& run) {
    ASSERT_TRUE(run.wait_for_text(title_prompt)) << run.screen().text();
    run.send("x");
    ASSERT_TRUE(run.wait_for_text(subject_prompt));
    run.send("ki");
    run.pump_for(100);
}

// TERM dumb or not set: not one escape sequence, from start to end; each
// screen as the rows a reader would see, in the terminal's charset, keys
// still from the terminal. A row goes out when it is not blank and differs
// from what was written of it, so the title is its 25 rows at most. A line
// feed ends the entry as Enter does (an editor's shell buffer sends one); the
// entry is echoed after its prompt, except where the terminal shows it
// itself (INSIDE_EMACS), and the first banner starts on a line of its own.
TEST(TerminalProfileRun, DumbTerminalGetsTheScreenAsRows) {
    struct Case {
        std::vector<std::string> env;
        const char* border;
        const char* enter;
        bool echoed;
    };
    const Case cases[] = {
        {{"TERM=dumb"}, "\xe2\x88\x9e", "\r", true},
        {{"TERM"}, "\xe2\x88\x9e", "\n", true},
        {{"TERM=dumb", "LANG=C"}, "8", "\r", true},
        {{"TERM", "LANG"}, "8", "\n", true},
        {{"TERM=dumb", "INSIDE_EMACS=29.1,comint"}, "\xe2\x88\x9e", "\n", false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(env_text(k.env));
        TempDir dir;
        dir.write("SUBS.1", list_of({kite_sub(1)}));
        PtyRun run(options(dir, k.env));
        ASSERT_NO_FATAL_FAILURE(type_ki_at_the_prompt(run));
        run.send(std::string("te") + k.enter);
        auto output_after = [&](const std::string& text, const std::string& then) {
            return run.wait_until([&] {
                std::size_t at = run.output().find(text);
                return at != std::string::npos && run.output().find(then, at) != std::string::npos;
            });
        };
        ASSERT_TRUE(output_after("End of Search for: kite", end_prompt)) << run.output();
        run.send("x");
        ASSERT_TRUE(output_after("End of Search for: kite", subject_prompt));
        run.send(k.enter);
        ASSERT_TRUE(run.wait_for_exit()) << run.output();
        EXPECT_EQ(run.exit_code(), 0);
        EXPECT_EQ(run.termios_difference(), "");
        const std::string& out = run.output();
        EXPECT_EQ(out.find('\x1b'), std::string::npos) << out.substr(0, 200);
        EXPECT_EQ(controls_in(out, true, false), "");
        EXPECT_TRUE(std::string(k.border) != "8" || all_ascii(out));

        // The title: every line a row of it, as it stands on the screen.
        std::size_t title_end = out.find(title_prompt);
        ASSERT_NE(title_end, std::string::npos) << out.substr(0, 300);
        std::string title = out.substr(0, out.find("\r\n", title_end) + 2);
        int rows = 0;
        for (std::size_t at = 0; (at = title.find("\r\n", at)) != std::string::npos; at += 2) ++rows;
        EXPECT_LE(rows, 25) << title;
        std::string border(k.border);
        std::string top;
        for (int i = 0; i < 80; ++i) top += border;
        EXPECT_EQ(title.substr(0, top.size() + 2), line(top));
        EXPECT_NE(title.find(line(border + std::string(28, ' ') + title_text + std::string(31, ' ') + border)),
                  std::string::npos) << title;
        EXPECT_NE(title.find(border + "    " + notice + "    " + border), std::string::npos) << title;

        // The entry after its prompt, then the first banner on a line of its own.
        std::string typed = k.echoed ? "kite\r\n" : "";
        EXPECT_NE(out.find("(Enter to Quit)? " + typed + line(banner("SUBS.1"))), std::string::npos) << out;
        EXPECT_NE(out.find(line(kite_sub(1).report()[1])), std::string::npos);
        EXPECT_NE(out.find(thanks), std::string::npos);
    }
}

// The break at the subject prompt on a dumb terminal, by Ctrl+C or by the
// SIGINT of an Emacs buffer's C-c C-c: "*Break*" after the entry, then the
// key prompt on a line of its own. Where the terminal shows what is typed
// (INSIDE_EMACS), it showed the entry itself, and "*Break*" follows it there.
TEST(TerminalProfileRun, DumbTerminalBreakExit) {
    struct Case {
        std::vector<std::string> env;
        bool by_signal;
        const char* after_prompt;
    };
    const Case cases[] = {
        {{"TERM=dumb"}, false, "ki*Break*\r\n"},
        {{"TERM=dumb"}, true, "ki*Break*\r\n"},
        {{"TERM"}, false, "ki*Break*\r\n"},
        {{"TERM=dumb", "INSIDE_EMACS=29.1,comint"}, true, "*Break*\r\n"},
        {{"TERM=dumb", "INSIDE_EMACS=29.1,comint"}, false, "*Break*\r\n"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(env_text(k.env) + (k.by_signal ? "SIGINT" : "Ctrl+C"));
        TempDir dir;
        PtyRun run(options(dir, k.env));
        ASSERT_NO_FATAL_FAILURE(type_ki_at_the_prompt(run));
        if (k.by_signal) run.send_signal(SIGINT);
        else run.send("\x03");
        ASSERT_TRUE(run.wait_until([&] { return run.output().find(final_prompt) != std::string::npos; }))
            << run.output();
        ASSERT_TRUE(run.answer_final_prompt()) << run.output();
        EXPECT_EQ(run.exit_code(), 0);
        const std::string& out = run.output();
        EXPECT_NE(out.find("(Enter to Quit)? " + std::string(k.after_prompt) + line(final_prompt)), std::string::npos)
            << out.substr(out.rfind("(Enter to Quit)?"));
    }
}

// The title blinks. Where the terminal does not blink SGR 5 as the PC does,
// the program hides and shows the glyphs itself, waking for each toggle; a
// terminal that blinks gets SGR 5 and the program sleeps. Nothing blinks at
// the subject prompt, and the program then sleeps under either.
TEST(TerminalProfileRun, SoftwareBlinkWhereTheTerminalDoesNotBlink) {
    for (const char* term : {"TERM=rxvt-unicode-256color", "TERM=xterm-kitty", "TERM=xterm-256color"}) {
        bool software = std::string(term) != "TERM=xterm-256color";
        TempDir dir;
        PtyRun run(options(dir, {term}));
        ASSERT_TRUE(run.wait_for_text(title_prompt)) << term;
        EXPECT_EQ(run.screen().blink(5, 30), !software) << term;
        if (software) {
            ASSERT_TRUE(run.wait_until([&] { return !run.screen().shows(title_text); })) << term;
            EXPECT_EQ(run.screen().pc_bg(5, 30), 1) << "the glyphs go, the background stays";
            EXPECT_TRUE(run.screen().shows(title_prompt)) << "steady text stays";
            ASSERT_TRUE(run.wait_for_text(title_text)) << term;
            ASSERT_TRUE(run.wait_until([&] { return !run.screen().shows(title_text); })) << term;
        } else {
            run.pump_for(600);
            EXPECT_TRUE(run.screen().shows(title_text));
        }
        run.send("x");
        ASSERT_TRUE(run.wait_for_text(subject_prompt)) << term;
        run.pump_for(100);
        long before = voluntary_switches(run.pid());
        std::size_t sent = run.output().size();
        run.pump_for(1000);
        EXPECT_EQ(voluntary_switches(run.pid()), before) << term << ": woken while nothing blinks";
        EXPECT_EQ(run.output().size(), sent) << term;
        run.send("\r");
        ASSERT_TRUE(run.wait_for_exit());
        EXPECT_EQ(run.exit_code(), 0);
    }
}

// Terminals that reflow on a resize leave pieces of old rows beyond column
// 80 and below row 25; they are erased, the 80 x 25 cells drawn again.
TEST(TerminalProfileRun, ResizeErasesWhatLiesOutside) {
    TempDir dir;
    PtyRun run(options(dir, {}));
    ASSERT_TRUE(run.wait_for_text(title_prompt));
    run.resize(30, 100);
    // As a reflowing terminal would leave it, before the program hears of it.
    run.screen().feed("\x1b[42m\x1b[3;81Hold row piece\x1b[28;5Hold row below\x1b[5;1Hcovered\x1b[0m");
    ASSERT_TRUE(run.wait_until([&] { return !run.screen().shows("old row"); })) << run.screen().text();
    ASSERT_TRUE(run.wait_until([&] { return run.screen().shows(title_text) && !run.screen().shows("covered"); }));
    for (int r = 1; r <= 30; ++r)
        for (int c = 1; c <= 100; ++c)
            if (r > 25 || c > 80) {
                ASSERT_EQ(run.screen().pc_bg(r, c), -1) << r << "," << c;
            }
    EXPECT_EQ(run.screen().pc_bg(25, 80), 1) << "the screen's own cells in its colours";
    EXPECT_TRUE(quit_from_title(run));
}

// In a terminal smaller than 80 x 25 the window over the screen follows the
// cursor: the page pause on row 23 shows in 20 rows, and a long entry's end
// in 60 columns.
TEST(TerminalProfileRun, SmallTerminalFollowsTheCursor) {
    {
        TempDir dir;
        write_kite_network(dir);
        PtyOptions opt = options(dir, {});
        opt.rows = 20;
        PtyRun run(opt);
        ASSERT_TRUE(run.wait_for_text(title_prompt));
        run.send("x");
        ASSERT_TRUE(run.wait_for_text(subject_prompt));
        run.send("kite\r");
        ASSERT_TRUE(run.wait_for_text(pause_line.substr(14))) << run.screen().text();
        EXPECT_EQ(run.screen().lines_scrolled_off(), 0);
        run.send_signal(SIGINT);  // Ctrl+Break at the pause
        ASSERT_TRUE(run.wait_for_text("*Break*")) << run.screen().text();
        ASSERT_TRUE(run.answer_final_prompt()) << run.screen().text();
        EXPECT_EQ(run.exit_code(), 0);
    }
    {
        TempDir dir;
        PtyOptions opt = options(dir, {});
        opt.cols = 60;
        PtyRun run(opt);
        ASSERT_TRUE(run.wait_for_text(title_prompt));
        run.send("x");
        ASSERT_TRUE(run.wait_for_text(subject_prompt.substr(0, 50)));
        run.send("falconry and hawking");
        ASSERT_TRUE(run.wait_for_text("falconry and hawking")) << run.screen().text();
        EXPECT_EQ(run.screen().cursor_col(), 60);
        EXPECT_EQ(run.screen().lines_scrolled_off(), 0);
        run.send("\x15\r");
        ASSERT_TRUE(run.wait_for_exit());
        EXPECT_EQ(run.exit_code(), 0);
    }
}

// 80 x 24 (xterm's and VTE's default, a tmux pane under its status line) and
// 80 x 20: while the key line is on it stays on the terminal's last row, and
// the rows above show the window onto rows 1 to 24 that keeps the cursor's
// row in sight: the prompt on row 1, the page pause on row 23.
TEST(TerminalProfileRun, ShortTerminalKeepsTheKeyLineInSight) {
    for (int rows : {24, 20}) {
        SCOPED_TRACE(std::to_string(rows) + " rows");
        TempDir dir;
        write_kite_network(dir);
        PtyOptions opt = options(dir, {});
        opt.rows = rows;
        PtyRun run(opt);
        ASSERT_TRUE(run.wait_for_text(title_prompt));
        run.send("x");
        ASSERT_TRUE(run.wait_for_text(subject_prompt));
        auto key_line_at_bottom = [&] { return run.screen().row_text(rows).starts_with("1       2       3"); };
        run.send("\x14");  // Ctrl+T
        ASSERT_TRUE(run.wait_until(key_line_at_bottom)) << run.screen().text();
        EXPECT_TRUE(run.screen().row_text(1).starts_with(subject_prompt));
        EXPECT_TRUE(run.wait_until([&] { return run.screen().cursor_visible() && run.screen().cursor_row() == 1; }));
        run.send("kite\r");
        ASSERT_TRUE(run.wait_for_text(pause_line.substr(14))) << run.screen().text();
        EXPECT_TRUE(key_line_at_bottom()) << run.screen().text();
        EXPECT_EQ(run.screen().lines_scrolled_off(), 0);
        run.send_signal(SIGINT);  // Ctrl+Break at the pause
        ASSERT_TRUE(run.wait_for_text("*Break*")) << run.screen().text();
        ASSERT_TRUE(run.answer_final_prompt()) << run.screen().text();
        EXPECT_EQ(run.exit_code(), 0);
    }
}

// The start-up probe's answer when it comes garbled, split, or after the
// probe's wait, is neither a key that ends the title nor typed into the
// first entry.
TEST(TerminalProfileRun, ProbeAnswersAreNeverTyped) {
    struct Case {
        std::vector<std::string> pieces;  // sent one after another
        bool late;                        // after the title shows
    };
    const Case cases[] = {
        {{"\x1b[garbage;;R"}, false},
        {{"\x1b[gar", "bage;;R"}, false},
        {{"\x1b[garbage;;R"}, true},
        {{"\x1b[1;3R"}, true},
        {{"\x1b[12;4", "0R"}, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.pieces.front() + (k.late ? " late" : ""));
        TempDir dir;
        PtyOptions opt = options(dir, {"LANG=C"});
        opt.answers_queries = false;
        PtyRun run(opt);
        if (k.late) {
            ASSERT_TRUE(run.wait_for_text(title_prompt));
        } else {
            ASSERT_TRUE(run.wait_until([&] { return run.output().find(probe_request) != std::string::npos; }));
        }
        for (const std::string& piece : k.pieces) {
            run.send(piece);
            run.pump_for(20);
        }
        ASSERT_TRUE(run.wait_for_text(title_prompt, 5000)) << run.screen().text();
        run.pump_for(300);
        EXPECT_FALSE(run.screen().shows(subject_prompt.substr(0, 20))) << "the title still waits";
        run.send("x");
        ASSERT_TRUE(run.wait_for_text(subject_prompt));
        run.pump_for(100);
        std::string row = run.screen().row_text(1);
        EXPECT_EQ(row.substr(subject_prompt.size()), std::string(80 - subject_prompt.size(), ' ')) << row;
        run.send("\r");  // an empty entry ends the program
        ASSERT_TRUE(run.wait_for_exit());
        EXPECT_EQ(run.exit_code(), 0);
    }
}

}  // namespace
