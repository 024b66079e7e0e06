// The arguments a user tries first: --help, -h and --version answer on
// standard output and end, leaving the directory and the terminal alone; any
// other argument is ignored and the program runs as ever.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "e2e_network.h"
#include "support/pty_run.h"
#include "support/temp_dir.h"

namespace {

struct AnswerCase {
    std::vector<std::string> args;
    std::string expected;  // a pattern for the whole of standard output
};

const AnswerCase answer_cases[] = {
    {{"--version"}, R"(kestrel \d+\.\d+\.\d+\n)"},
    {{"--help"}, R"(Usage: kestrel\n[\s\S]*--version[\s\S]*man kestrel\n)"},
    {{"-h"}, R"(Usage: kestrel\n[\s\S]*)"},
    {{"SUBS.1", "--version"}, R"(kestrel \d+\.\d+\.\d+\n)"},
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
        EXPECT_TRUE(std::regex_match(out.read("stdout"), std::regex(c.expected, std::regex::ECMAScript)))
            << name << ": " << out.read("stdout");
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
