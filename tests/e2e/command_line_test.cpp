// The arguments a user tries first: --help, -h and --version answer on
// standard output and end, leaving the directory and the terminal alone; any
// other argument is ignored and the program runs as ever.
#include <gtest/gtest.h>

#include <filesystem>

#include "e2e_network.h"
#include "support/pty_run.h"
#include "support/temp_dir.h"

namespace {

const std::string version = "kestrel " KESTREL_VERSION "\n";
const std::string usage = "Usage: kestrel\n";

struct AnswerCase {
    std::vector<std::string> args;
    std::string expected;  // standard output, or how it begins
    bool whole;
};

const AnswerCase answer_cases[] = {
    {{"--version"}, version, true},
    {{"--help"}, usage, false},
    {{"-h"}, usage, false},
    {{"SUBS.1", "--version"}, version, true},
};

TEST(CommandLine, AnswersWithoutTouchingDirectoryOrTerminal) {
    for (const AnswerCase& c : answer_cases) {
        std::string name = c.args.back();
        TempDir dir, out;
        PtyOptions opt;
        opt.cwd = dir.path;
        opt.args = c.args;
        opt.stdout_file = out.file("stdout");
        PtyRun run(opt);
        ASSERT_TRUE(run.wait_for_exit()) << name;
        EXPECT_EQ(run.exit_code(), 0) << name;
        std::string text = out.read("stdout");
        if (c.whole)
            EXPECT_EQ(text, c.expected) << name;
        else
            EXPECT_TRUE(text.rfind(c.expected, 0) == 0 && text.size() > c.expected.size()) << name << ": " << text;
        EXPECT_TRUE(std::filesystem::is_empty(dir.path)) << name;
        // The terminal is the controlling one: not a byte was drawn on it.
        EXPECT_EQ(run.output(), "") << name;
        EXPECT_EQ(run.termios_difference(), "") << name;
    }
}

TEST(CommandLine, OtherArgumentsAreIgnored) {
    TempDir dir;
    PtyOptions opt;
    opt.cwd = dir.path;
    opt.args = {"--versio", "help", "-x"};
    PtyRun run(opt);
    EXPECT_TRUE(run.wait_for_text(e2e::title_text)) << run.screen().text();
}

}  // namespace
