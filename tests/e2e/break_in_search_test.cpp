// The break during a search that never ends: SUBS.1 is /proc/self/pagemap, a
// regular file of size 0 that reads on for hundreds of gigabytes. Ctrl+C,
// Ctrl+Break (SIGINT, or the Alt+Del chord) end the scan at once with the
// break exit, on the screen and with the output redirected.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>

#include "e2e_network.h"
#include "e2e_screen.h"

namespace {

using namespace e2e;

struct BreakCase {
    const char* name;
    int signal;         // sent from outside, or 0
    const char* bytes;  // typed at the terminal
};
const BreakCase breaks[] = {
    {"Ctrl+C", 0, "\x03"},
    {"Ctrl+Break as SIGINT", SIGINT, ""},
    {"Ctrl+Break as the Alt+Del chord", 0, "\x1b[3;3~"},
};

void endless_subs1(const TempDir& dir) {
    std::filesystem::create_symlink("/proc/self/pagemap", dir.file("SUBS.1"));
}

void send_break(PtyRun& run, const BreakCase& c) {
    if (c.signal) run.send_signal(c.signal);
    else run.send(c.bytes);
}

TEST(BreakInSearch, EndsASearchWithNoEndOnTheScreen) {
    for (const BreakCase& c : breaks) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        endless_subs1(dir);
        PtyRun run(in_dir(dir));
        const VtermScreen& s = run.screen();
        ASSERT_TRUE(run.wait_for_text(title_prompt)) << s.text();
        run.send("x");
        ASSERT_TRUE(run.wait_for_text(subject_prompt)) << s.text();
        run.send("kite\r");
        ASSERT_TRUE(run.wait_for_text(banner("SUBS.1"))) << s.text();
        run.pump_for(300);  // well into the file
        ASSERT_TRUE(run.running());
        send_break(run, c);
        ASSERT_TRUE(run.wait_for_text(final_prompt)) << s.text();
        int row = 0;
        for (int r = 1; r <= 25; ++r)
            if (s.row_text(r).rfind(banner("SUBS.1"), 0) == 0) row = r;
        ASSERT_GT(row, 0) << s.text();
        EXPECT_EQ(trimmed(s, row + 1), "*Break*") << s.text();
        EXPECT_EQ(trimmed(s, row + 2), final_prompt) << s.text();
        ASSERT_TRUE(run.answer_final_prompt()) << s.text();
        EXPECT_EQ(run.exit_code(), 0);
        EXPECT_EQ(run.exit_signal(), 0);
        EXPECT_EQ(run.termios_difference(), "");
        for (const char* name : {"SUBS.2", "SUBS.3", "SUBS.4", "SUBS.5", "SUBS.LST"})
            EXPECT_FALSE(dir.exists(name)) << name;
    }
}

// Standard output into a file, the keys from the terminal: "*Break*" ends
// the output, and no key prompt follows.
TEST(BreakInSearch, EndsASearchWithNoEndIntoRedirectedOutput) {
    for (const BreakCase& c : breaks) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        endless_subs1(dir);
        PtyOptions opt = in_dir(dir);
        opt.stdout_file = dir.file(".out");
        PtyRun run(opt);
        auto output_shows = [&](const std::string& text) {
            return run.wait_until(
                [&] { return dir.exists(".out") && dir.read(".out").find(text) != std::string::npos; });
        };
        ASSERT_TRUE(output_shows(title_prompt));
        run.send("x");
        ASSERT_TRUE(output_shows(subject_prompt));
        run.send("kite\r");
        run.pump_for(500);  // the banner stays in the output's buffer until the end
        ASSERT_TRUE(run.running());
        send_break(run, c);
        ASSERT_TRUE(run.wait_for_exit());
        EXPECT_EQ(run.exit_code(), 0);
        const std::string out = dir.read(".out");
        EXPECT_EQ(out.substr(out.find(banner("SUBS.1"))), banner("SUBS.1") + "\r\n*Break*");
    }
}

}  // namespace
