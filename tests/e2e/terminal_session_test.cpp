#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <termios.h>
#include <utility>
#include <vector>

#include "terminal/terminfo_fixtures.h"
#include "e2e_network.h"
#include "e2e_output.h"
#include "e2e_redirected.h"
#include "support/pty_run.h"
#include "support/temp_dir.h"

namespace {

const char* const title_prompt = "Hit almost any key to continue";
const char* const subject_prompt = "What SUBJECT do you wish to search for";

bool file_holds(const TempDir& dir, const std::string& name, const std::string& text) {
    return dir.exists(name) && dir.read(name).find(text) != std::string::npos;
}

// Past the title (its key wait has begun once its prompt shows) to line entry.
bool reach_subject_prompt(PtyRun& run) {
    if (!run.wait_for_text(title_prompt)) return false;
    run.send("x");
    return run.wait_for_text(subject_prompt);
}

TEST(TerminalSession, RunsInRawModeAndGivesTheTerminalBack) {
    TempDir dir;
    PtyRun run(e2e::in_dir(dir));
    ASSERT_TRUE(run.wait_for_text(title_prompt)) << run.screen().text();
    EXPECT_TRUE(run.screen().shows("K  E  S  T  R  E  L"));

    termios raw = run.current_termios();
    EXPECT_FALSE(raw.c_lflag & (ECHO | ICANON | ISIG | IEXTEN));
    EXPECT_FALSE(raw.c_iflag & (IXON | IXOFF | ICRNL | BRKINT | ISTRIP));
    EXPECT_TRUE(raw.c_iflag & PARMRK) << "a BREAK on the line is marked";
    EXPECT_FALSE(raw.c_oflag & OPOST);

    run.send("x");
    ASSERT_TRUE(run.wait_for_text(subject_prompt)) << run.screen().text();
    // The cursor may come a frame after the prompt.
    EXPECT_TRUE(run.wait_until([&] { return run.screen().cursor_visible(); })) << "line entry shows the cursor";
    EXPECT_EQ(run.screen().cursor_shape(), 2) << "underline in overwrite mode";
    run.send("\x1b[A");  // Up sounds the bell
    EXPECT_TRUE(run.wait_until([&] { return run.screen().bells() > 0; }));
    run.send("\r");
    ASSERT_TRUE(run.wait_for_exit());
    EXPECT_EQ(run.exit_code(), 0);
    EXPECT_EQ(run.termios_difference(), "");
    EXPECT_TRUE(run.screen().cursor_visible());
    EXPECT_EQ(run.screen().lines_scrolled_off(), 0);
    EXPECT_FALSE(run.screen().alternate_screen_used());
}

// The same title in the 16 ANSI colours and, where COLORTERM says so, in the
// exact VGA colours.
TEST(TerminalSession, TruecolorWhereTheTerminalSaysSo) {
    TempDir plain_dir, true_dir;
    PtyRun plain(e2e::in_dir(plain_dir));
    PtyOptions opt = e2e::in_dir(true_dir);
    opt.env = {"COLORTERM=truecolor"};
    PtyRun rgb(opt);
    ASSERT_TRUE(plain.wait_for_text(title_prompt));
    ASSERT_TRUE(rgb.wait_for_text(title_prompt));
    EXPECT_FALSE(plain.screen().rgb_colours(1, 1));
    EXPECT_TRUE(rgb.screen().rgb_colours(1, 1));
    for (int row = 1; row <= 25; ++row)
        for (int col = 1; col <= 80; ++col) {
            ASSERT_EQ(plain.screen().pc_fg(row, col), rgb.screen().pc_fg(row, col)) << row << "," << col;
            ASSERT_EQ(plain.screen().pc_bg(row, col), rgb.screen().pc_bg(row, col)) << row << "," << col;
            ASSERT_NE(plain.screen().pc_fg(row, col), -1) << "every cell in a PC colour";
        }
}

// Who says the terminal takes 24-bit colours, and who overrules it: GNU screen
// passes COLORTERM on but cannot show them; a terminfo entry declaring direct
// colour is believed anywhere. The entry is found where libtinfo looks, as
// every curses program here finds it: the hex layout (64/dumb) is for
// case-insensitive file systems, and the library on Linux does not look there.
TEST(TerminalSession, TruecolorDecidedFromTheEnvironmentAndTerminfo) {
    struct Case {
        std::vector<std::string> env;
        const char* entry_dir;  // where the invented entry "kt" lies under TERMINFO, if anywhere
        bool rgb;
    };
    const Case cases[] = {
        {{"COLORTERM=24bit"}, nullptr, true},
        {{"COLORTERM=truecolor", "STY=4242.pts-3.bramble"}, nullptr, false},
        {{"COLORTERM=truecolor", "TERM=screen-256color"}, nullptr, false},
        {{"COLORTERM=truecolor", "TERM=screen-256color", "TMUX=/tmp/tmux-0/default,77,0"}, nullptr, true},
        {{"TERM=kt"}, "k", true},
        {{"TERM=kt", "STY=4242.pts-3.bramble"}, "k", true},
        {{"TERM=kt"}, "6b", false},
        {{"TERM=kt"}, nullptr, false},
    };
    for (const Case& c : cases) {
        TempDir dir;
        PtyOptions opt = e2e::in_dir(dir);
        opt.env = c.env;
        opt.env.push_back("TERMINFO=" + dir.file("ti"));
        if (c.entry_dir) {
            std::filesystem::create_directories(dir.file("ti/") + c.entry_dir);
            dir.write(std::string("ti/") + c.entry_dir + "/kt", terminfo_fixtures::short_numbers);
        }
        PtyRun run(opt);
        ASSERT_TRUE(run.wait_for_text(title_prompt));
        EXPECT_EQ(run.screen().rgb_colours(5, 30), c.rgb) << c.env.back();
        EXPECT_EQ(run.screen().pc_bg(5, 30), 1) << "blue either way";
    }
}

// The terminal is given back, then the program dies by the signal: every
// signal whose default action ends the program, the real-time ones too.
TEST(TerminalSession, EndingSignalsRestoreTheTerminal) {
    std::vector<int> signals = {SIGTERM, SIGHUP,    SIGQUIT, SIGPIPE, SIGUSR1, SIGUSR2,
                                SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGIO,   SIGRTMIN + 2};
#ifndef __SANITIZE_ADDRESS__  // the sanitizer reports faults its own way
    signals.push_back(SIGSEGV);
#endif
    for (int sig : signals) {
        TempDir dir;
        PtyRun run(e2e::in_dir(dir));
        ASSERT_TRUE(reach_subject_prompt(run));
        run.send_signal(sig);
        ASSERT_TRUE(run.wait_for_exit());
        EXPECT_EQ(run.exit_signal(), sig);
        EXPECT_EQ(run.termios_difference(), "") << "signal " << sig;
        EXPECT_TRUE(run.screen().cursor_visible()) << "signal " << sig;
        EXPECT_TRUE(run.screen().shows(subject_prompt)) << "the last screen stays";
    }
}

// A signal ignored where the program started stays ignored: the run goes on.
TEST(TerminalSession, SignalsIgnoredAtStartStayIgnored) {
    const std::pair<const char*, int> ignored[] = {{"USR1", SIGUSR1}, {"ALRM", SIGALRM}, {"TERM", SIGTERM}};
    for (const auto& [name, sig] : ignored) {
        TempDir dir;
        PtyOptions opt = e2e::in_dir(dir);
        opt.program = "/bin/sh";
        opt.args = {"-c", std::string("trap '' ") + name + "; exec " + KESTREL_BINARY};
        PtyRun run(opt);
        ASSERT_TRUE(reach_subject_prompt(run)) << name;
        run.send_signal(sig);
        run.send("ab");
        ASSERT_TRUE(run.wait_for_text(e2e::subject_prompt + "ab")) << name << "\n" << run.screen().text();
        EXPECT_FALSE(run.current_termios().c_lflag & ICANON) << name << ": still in raw mode";
        run.send("\x15\r");
        ASSERT_TRUE(run.wait_for_exit()) << name;
        EXPECT_EQ(run.exit_code(), 0) << name;
    }
}

TEST(TerminalSession, SigintIsCtrlBreak) {
    TempDir dir;
    PtyRun run(e2e::in_dir(dir));
    ASSERT_TRUE(reach_subject_prompt(run));
    run.send("ab");
    run.send_signal(SIGINT);
    ASSERT_TRUE(run.wait_for_text("*Break*")) << run.screen().text();
    ASSERT_TRUE(run.answer_final_prompt());
    EXPECT_EQ(run.exit_code(), 0);
    EXPECT_EQ(run.termios_difference(), "");
}

// Ctrl+C is byte 3 (the signal characters are off); Alt+Del and kitty's
// Ctrl+Pause are Ctrl+Break.
TEST(TerminalSession, BreakKeysEndLineEntry) {
    for (const char* chord : {"\x03", "\x1b[3;3~", "\x1b[57362;5u"}) {
        TempDir dir;
        PtyRun run(e2e::in_dir(dir));
        ASSERT_TRUE(reach_subject_prompt(run));
        run.send(chord);
        ASSERT_TRUE(run.wait_for_text("*Break*")) << run.screen().text();
        ASSERT_TRUE(run.answer_final_prompt());
        EXPECT_EQ(run.exit_code(), 0);
    }
}

TEST(TerminalSession, KeysTypedBeforeTheTitleAreKept) {
    TempDir dir;
    PtyRun run(e2e::in_dir(dir));
    // Typed while the program starts: the title's wait throws one key away
    // and ends on the other.
    run.send("ab");
    ASSERT_TRUE(run.wait_for_text(subject_prompt)) << run.screen().text();
    run.send("\x1b");  // a lone Esc, then Enter: an empty entry ends the program
    run.pump_for(200);
    run.send("\r");
    ASSERT_TRUE(run.wait_for_exit());
    EXPECT_EQ(run.exit_code(), 0);
}

TEST(TerminalSession, StopAndContinueFromOutside) {
    TempDir dir;
    PtyOptions opt = e2e::in_dir(dir);
    opt.job_control = true;
    PtyRun run(opt);
    ASSERT_TRUE(reach_subject_prompt(run));
    run.send_signal(SIGTSTP);
    ASSERT_TRUE(run.wait_until([&] { return run.job_stopped(); }));
    EXPECT_EQ(run.termios_difference(), "") << "given back while stopped";
    // Something else draws on the terminal meanwhile; the return redraws.
    run.screen().feed("\x1b[1;1Hshell output here");
    run.resume_job();
    ASSERT_TRUE(run.wait_until([&] { return !(run.current_termios().c_lflag & ICANON); })) << "raw mode again";
    ASSERT_TRUE(run.wait_until([&] { return !run.screen().shows("shell output here"); }))
        << run.screen().text();
    run.send("\r");
    ASSERT_TRUE(run.wait_for_exit());
    EXPECT_EQ(run.exit_code(), 0);
    EXPECT_EQ(run.termios_difference(), "");
}

TEST(TerminalSession, ResizeRedrawsClipped) {
    TempDir dir;
    PtyRun run(e2e::in_dir(dir));
    ASSERT_TRUE(run.wait_for_text(title_prompt));
    run.resize(20, 60);
    run.screen().feed("\x1b[H\x1b[2J");  // as if the terminal lost its contents
    int scrolled = run.screen().lines_scrolled_off();  // the emulator's own, on shrinking
    ASSERT_TRUE(run.wait_for_text("K  E  S  T  R  E  L")) << run.screen().text();
    EXPECT_EQ(run.screen().lines_scrolled_off(), scrolled) << "nothing wrapped or scrolled";
    run.send("x");
    ASSERT_TRUE(run.wait_for_text("What SUBJECT do you wish to search for (Enter"));
    run.send("\r");
    ASSERT_TRUE(run.wait_for_exit());
    EXPECT_EQ(run.exit_code(), 0);
}

TEST(TerminalSession, RedirectedInputStillDrawsOnTheTerminal) {
    TempDir dir;
    dir.write("keys", "xy\r");  // the title takes two keys (one thrown away), Enter quits
    PtyOptions opt = e2e::in_dir(dir);
    opt.stdin_file = dir.file("keys");
    PtyRun run(opt);
    ASSERT_TRUE(run.wait_for_exit());
    EXPECT_EQ(run.exit_code(), 0);
    EXPECT_EQ(run.termios_difference(), "");
    EXPECT_TRUE(run.screen().shows("Thanks for using KESTREL!")) << run.screen().text();
}

TEST(TerminalSession, RedirectedOutputGoesToTheFile) {
    TempDir dir;
    PtyOptions opt = e2e::in_dir(dir);
    opt.stdout_file = dir.file("out");
    PtyRun run(opt);
    // Program text is written out when the program waits: the title's key wait.
    ASSERT_TRUE(run.wait_until([&] { return file_holds(dir, "out", title_prompt); }));
    run.send("x");
    ASSERT_TRUE(run.wait_until([&] { return file_holds(dir, "out", subject_prompt); }))
        << dir.read("out");
    run.send("\r");
    ASSERT_TRUE(run.wait_for_exit());
    EXPECT_EQ(run.exit_code(), 0);
    EXPECT_EQ(run.termios_difference(), "");
}

}  // namespace

namespace {

using namespace e2e;

// A background job of the terminal (`kestrel < keys > out &`, or under
// `timeout` from an interactive shell): the terminal belongs to another
// process group, and a job that changed its modes or read from it would be
// stopped by the kernel. With its keys from a file it leaves the terminal
// alone and runs to its end, with the output of a run that has no terminal.
TEST(TerminalSession, BackgroundJobLeavesTheTerminalAlone) {
    const std::string keys = title_keys + "kite\r" + "cd" + "ef" + "\r";
    TempDir alone;
    write_kite_network(alone);
    RedirectedRun expected = run_redirected(alone, keys);
    ASSERT_TRUE(expected.ended);

    struct Row {
        const char* name;
        bool output_to_file;
    };
    for (const Row& row : {Row{"output into a file", true}, Row{"output on the terminal", false}}) {
        SCOPED_TRACE(row.name);
        TempDir dir;
        write_kite_network(dir);
        dir.write("keys", keys);
        PtyOptions opt = e2e::in_dir(dir);
        opt.stdin_file = dir.file("keys");
        if (row.output_to_file) opt.stdout_file = dir.file("out");
        opt.background_job = true;
        PtyRun run(opt);
        ASSERT_TRUE(run.wait_for_exit(20000)) << "stopped as a background job";
        EXPECT_EQ(run.exit_code(), 0);
        EXPECT_EQ(run.termios_difference(), "");
        if (row.output_to_file) {
            EXPECT_EQ(dir.read("out"), expected.output);
            EXPECT_EQ(run.output(), "") << "nothing drawn on the terminal";
        } else {
            EXPECT_EQ(run.output().find('\x1b'), std::string::npos) << "plain lines only";
            EXPECT_TRUE(run.screen().shows(thanks)) << run.screen().text();
        }
    }
}

}  // namespace
