// Ctrl+Z and SIGTSTP under a shell's job control: while the program is
// stopped the terminal is as it was found (modes, cursor shown, colours reset,
// keypad mode off); `fg` gives it back, and the whole screen comes back with
// the program's state kept. Out of the foreground it writes nothing, at any
// end.
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <termios.h>
#include <vector>

#include "e2e_network.h"
#include "support/pty_run.h"
#include "support/temp_dir.h"

namespace {

using namespace e2e;

const std::string keypad_on = "\x1b[?1h\x1b=", keypad_off = "\x1b[?1l\x1b>";

// A run as a shell's foreground job.
PtyOptions as_job(const TempDir& dir) {
    PtyOptions opt = in_dir(dir);
    opt.job_control = true;
    return opt;
}

// Past the title to line entry.
bool reach_subject_prompt(PtyRun& run) {
    if (!run.wait_for_text(title_prompt)) return false;
    run.send("x");
    return run.wait_for_text(subject_prompt);
}

bool key_line_shown(PtyRun& run) { return run.screen().row_text(25).starts_with("1       2       3"); }

// What the program sent from `from` on, as it stopped: the end sequence last.
void expect_given_back(PtyRun& run, std::size_t from) {
    EXPECT_EQ(run.termios_difference(), "") << "modes as found";
    EXPECT_TRUE(run.screen().cursor_visible());
    std::string last = run.output().substr(from);
    EXPECT_TRUE(last.ends_with("\x1b[0m\x1b[0 q\x1b[?25h" + keypad_off)) << "colours reset, cursor shown, keypad off";
}

void stop_and_fg(PtyRun& run, const std::string& stop) {
    std::size_t before = run.output().size();
    if (stop == "SIGTSTP") run.send_signal(SIGTSTP);
    else run.send(stop);
    ASSERT_TRUE(run.wait_until([&] { return run.job_stopped(); })) << stop;
    run.pump_for(50);
    expect_given_back(run, before);
    // The shell writes meanwhile; `fg` brings the program's screen back.
    run.screen().feed("\x1b[0m\x1b[2J\x1b[H$ fg");
    std::size_t stopped_at = run.output().size();
    run.resume_job();
    ASSERT_TRUE(run.wait_until([&] { return !run.screen().shows("$ fg"); })) << run.screen().text();
    ASSERT_TRUE(run.wait_until([&] { return !(run.current_termios().c_lflag & ICANON); })) << "raw mode again";
    EXPECT_NE(run.output().find(keypad_on, stopped_at), std::string::npos) << "keypad mode again";
}

// The entry, its insert mode and the key line are all there after `fg`.
TEST(JobControl, StopInLineEntryKeepsTheEntry) {
    for (const char* term : {"TERM=xterm-256color", "TERM=st-256color"}) {
        for (const std::string stop : {"\x1a", "SIGTSTP"}) {
            SCOPED_TRACE(std::string(term) + (stop == "SIGTSTP" ? " SIGTSTP" : " Ctrl+Z"));
            TempDir dir;
            PtyOptions opt = in_dir(dir);
            opt.env = {term};
            opt.job_control = true;
            PtyRun run(opt);
            ASSERT_TRUE(run.wait_for_text(title_prompt));
            EXPECT_NE(run.output().find(keypad_on), std::string::npos) << "keypad mode from the start";
            run.send("x");
            ASSERT_TRUE(run.wait_for_text(subject_prompt));
            run.send("abc\x1b[D\x1b[2~\x14");  // Left, Ins, Ctrl+T
            ASSERT_TRUE(run.wait_until([&] { return key_line_shown(run) && run.screen().cursor_shape() == 1; }))
                << run.screen().text();
            stop_and_fg(run, stop);
            ASSERT_TRUE(run.wait_until([&] {
                return run.screen().shows(subject_prompt + "abc") && key_line_shown(run) &&
                       run.screen().cursor_visible() && run.screen().cursor_shape() == 1;
            })) << run.screen().text();
            run.send("X");
            ASSERT_TRUE(run.wait_for_text(subject_prompt + "abXc")) << "still in insert mode, before the c";
            run.send("\x15\r");
            ASSERT_TRUE(run.wait_for_exit());
            EXPECT_EQ(run.exit_code(), 0);
            EXPECT_EQ(run.termios_difference(), "");
            EXPECT_TRUE(run.output().ends_with(keypad_off)) << "keypad mode off at the end";
        }
    }
}

// Stopped at a page pause, the page comes back whole, and the pause goes on.
TEST(JobControl, StopAtThePagePauseKeepsThePage) {
    TempDir dir;
    write_kite_network(dir);
    PtyRun run(as_job(dir));
    ASSERT_TRUE(reach_subject_prompt(run));
    run.send("kite\r");
    ASSERT_TRUE(run.wait_for_text(pause_line.substr(14))) << run.screen().text();
    const std::string page = run.screen().text();
    stop_and_fg(run, "\x1a");
    ASSERT_TRUE(run.wait_until([&] { return run.screen().text() == page; })) << run.screen().text();
    run.send_signal(SIGINT);  // Ctrl+Break at the pause
    ASSERT_TRUE(run.wait_for_text("*Break*")) << run.screen().text();
    ASSERT_TRUE(run.answer_final_prompt());
    EXPECT_EQ(run.exit_code(), 0);
    EXPECT_EQ(run.termios_difference(), "");
}

// The shell's `kill %1` on a stopped job (SIGTERM, then SIGCONT so that it
// can die) and on one continued with `bg` (SIGTERM alone): the shell owns
// the terminal by then, and not one byte of the program's reaches it.
TEST(JobControl, AnEndOutOfTheForegroundWritesNothing) {
    struct Case {
        const char* what;
        bool bg;  // continued in the background before the kill
        std::vector<int> signals;
    };
    const Case cases[] = {
        {"kill of the stopped job", false, {SIGTERM, SIGCONT}},
        {"kill after bg", true, {SIGTERM}},
        {"hang-up after bg", true, {SIGHUP}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        PtyRun run(as_job(dir));
        ASSERT_TRUE(reach_subject_prompt(run));
        run.send("ab");
        ASSERT_TRUE(run.wait_for_text(subject_prompt + "ab"));
        run.send("\x1a");
        ASSERT_TRUE(run.wait_until([&] { return run.job_stopped(); }));
        run.pump_for(50);
        std::size_t stopped_at = run.output().size();
        if (c.bg) {
            run.resume_job_in_background();
            ASSERT_TRUE(run.wait_until([&] { return !run.job_stopped(); }));
            run.pump_for(100);
            EXPECT_EQ(run.output().substr(stopped_at), "") << "bg: continued, it leaves the terminal alone";
        }
        for (int sig : c.signals) run.send_signal(sig);
        ASSERT_TRUE(run.wait_for_exit());
        EXPECT_EQ(run.exit_signal(), c.signals[0]);
        EXPECT_EQ(run.output().substr(stopped_at), "");
        EXPECT_EQ(run.termios_difference(), "") << "as given back at the stop";
    }
}

// Where SIGTSTP was ignored at start (a shell without job control would never
// continue the program), Ctrl+Z does nothing, and is not typed either.
TEST(JobControl, CtrlZWithoutJobControlDoesNothing) {
    TempDir dir;
    PtyOptions opt = in_dir(dir);
    opt.program = "/bin/sh";
    opt.args = {"-c", "trap '' TSTP; exec " + std::string(KESTREL_BINARY)};
    PtyRun run(opt);
    ASSERT_TRUE(run.wait_for_text(title_prompt));
    run.send("x");
    ASSERT_TRUE(run.wait_for_text(subject_prompt));
    run.send("ab\x1a" "c");
    ASSERT_TRUE(run.wait_for_text(subject_prompt + "abc")) << run.screen().text();
    EXPECT_FALSE(run.current_termios().c_lflag & ICANON) << "still in raw mode";
    run.send("\x15\r");
    ASSERT_TRUE(run.wait_for_exit());
    EXPECT_EQ(run.exit_code(), 0);
}

}  // namespace
