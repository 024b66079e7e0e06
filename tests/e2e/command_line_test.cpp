// The command line: --help, -h and --version answer on standard output and
// end; any argument the program does not take is refused on standard error
// with status 2. Either way the directory and the terminal are left alone.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/pty_run.h"
#include "support/temp_dir.h"

namespace {

// KESTREL_VERSION has to be a quoted string when this is compiled, since it is joined to the
// literals on either side of it. The newline belongs to the text because the answer is compared
// whole.
const std::string version = "kestrel " KESTREL_VERSION "\n";
// Only how the help begins, so it has no newline. Rows that expect it set whole_out to false.
const std::string usage = "Usage: kestrel";
// This and the two strings before it must stay above argument_cases: the table copies them while
// it is initialised, and objects in one source file are initialised from top to bottom.
const std::string try_help = "Try 'kestrel --help' for more information.\n";

// Builds the whole of standard error for a usage error, two lines with both newlines. The reason
// "unexpected argument 'radio'" gives "kestrel: unexpected argument 'radio'", then the hint to try
// --help.
std::string refusal(const std::string& reason) { return "kestrel: " + reason + "\n" + try_help; }

// One run of the program and what it must leave behind. The rows fill the fields by position, so a
// field added or moved here means changing every row.
struct ArgumentCase {
    // An empty string is an argument in its own right: the row with "" alone expects a refusal
    // that quotes ''.
    std::vector<std::string> args;
    int status;
    std::string out;  // standard output, or how it begins (whole_out false)
    // True with an empty out demands that standard output stay empty, as the usage errors do.
    // False with an empty out could not catch a wrong answer, since any text begins with "".
    bool whole_out;
    // Compared on every row, so the answers, with "" here, also prove that nothing went to
    // standard error.
    std::string err;  // standard error, whole
};

// clang-format off
const ArgumentCase argument_cases[] = {
    // Answers.
    {{"--version"}, 0, version, true, ""},
    {{"--help"}, 0, usage, false, ""},
    {{"-h"}, 0, usage, false, ""},
    {{"--vers"}, 0, version, true, ""},  // an abbreviation that names one option
    {{"SUBS.1", "--version"}, 0, version, true, ""},
    {{"--help", "--hepl"}, 0, usage, false, ""},  // answered before the rest is read
    // Usage errors.
    {{"--hepl"}, 2, "", true, refusal("unrecognized option '--hepl'")},
    {{"--hepl=3"}, 2, "", true, refusal("unrecognized option '--hepl=3'")},
    {{"--hepl", "--help"}, 2, "", true, refusal("unrecognized option '--hepl'")},
    {{"radio"}, 2, "", true, refusal("unexpected argument 'radio'")},
    {{"radio", "tv"}, 2, "", true, refusal("unexpected argument 'radio'")},
    {{"--", "--help"}, 2, "", true, refusal("unexpected argument '--help'")},
    {{"-"}, 2, "", true, refusal("unexpected argument '-'")},
    {{""}, 2, "", true, refusal("unexpected argument ''")},
    {{"-x"}, 2, "", true, refusal("invalid option -- 'x'")},
    {{"-xh"}, 2, "", true, refusal("invalid option -- 'x'")},
    {{"--version=2"}, 2, "", true, refusal("option '--version' doesn't allow an argument")},
    {{"--help=me"}, 2, "", true, refusal("option '--help' doesn't allow an argument")},
    {{"--door"}, 2, "", true, refusal("option '--door' requires an argument")},
    {{"--door", "DOOR32.SYS", "--idle-minutes"}, 2, "", true,
     refusal("option '--idle-minutes' requires an argument")},
    {{"--door", ""}, 2, "", true, refusal("option '--door' requires a file name")},
    {{"--door=", "--idle-minutes", "5"}, 2, "", true, refusal("option '--door' requires a file name")},
    {{"--door", "DOOR32.SYS", "radio"}, 2, "", true, refusal("unexpected argument 'radio'")},
    {{"--idle-minutes", "3"}, 2, "", true, refusal("--idle-minutes is only for --door or --telnet")},
    {{"-C", "net", "--idle-minutes", "3"}, 2, "", true, refusal("--idle-minutes is only for --door or --telnet")},
    {{"--minutes", "5"}, 2, "", true, refusal("--minutes is only for --telnet")},
    {{"--charset", "utf-8"}, 2, "", true, refusal("--charset is only for --door or --telnet")},
    {{"--door", "DOOR32.SYS", "--charset", "latin1"}, 2, "", true,
     refusal("invalid character set 'latin1' (cp437, utf-8 or auto)")},
    {{"--telnet", "-C", "net", "--charset"}, 2, "", true, refusal("option '--charset' requires an argument")},
    {{"--door", "DOOR32.SYS", "--minutes", "5"}, 2, "", true,
     refusal("--minutes is only for --telnet (a door's minutes are the drop file's)")},
    {{"--telnet"}, 2, "", true, refusal("--telnet requires --directory, the network directory")},
    {{"--telnet", "--minutes", "30"}, 2, "", true, refusal("--telnet requires --directory, the network directory")},
    {{"--telnet", "-C", "net", "--door", "DOOR32.SYS"}, 2, "", true,
     refusal("--door and --telnet cannot be given together")},
    {{"--door=D", "--telnet"}, 2, "", true, refusal("--door and --telnet cannot be given together")},
    {{"--telnet=yes"}, 2, "", true, refusal("option '--telnet' doesn't allow an argument")},
    {{"--telnet", "-C", "net", "--minutes", "0"}, 2, "", true,
     refusal("invalid number of minutes '0' (a whole number from 1 to 1440)")},
    {{"--telnet", "-C", "net", "--minutes", "1441"}, 2, "", true,
     refusal("invalid number of minutes '1441' (a whole number from 1 to 1440)")},
    {{"--telnet", "-C", "net", "--minutes"}, 2, "", true, refusal("option '--minutes' requires an argument")},
    {{"-C"}, 2, "", true, refusal("option requires an argument -- 'C'")},
    {{"--directory"}, 2, "", true, refusal("option '--directory' requires an argument")},
    {{"--directory", ""}, 2, "", true, refusal("option '--directory' requires a directory name")},
    {{"-C", "", "--telnet"}, 2, "", true, refusal("option '--directory' requires a directory name")},
    {{"-C", "net", "radio"}, 2, "", true, refusal("unexpected argument 'radio'")},
    {{"--door", "DOOR32.SYS", "--idle-minutes", "0"}, 2, "", true,
     refusal("invalid number of minutes '0' (a whole number from 1 to 1440)")},
    {{"--door", "DOOR32.SYS", "--idle-minutes=-4"}, 2, "", true,
     refusal("invalid number of minutes '-4' (a whole number from 1 to 1440)")},
    {{"--door", "DOOR32.SYS", "--idle-minutes", "five"}, 2, "", true,
     refusal("invalid number of minutes 'five' (a whole number from 1 to 1440)")},
    {{"--door", "DOOR32.SYS", "--idle-minutes", " 5"}, 2, "", true,
     refusal("invalid number of minutes ' 5' (a whole number from 1 to 1440)")},
    {{"--door", "DOOR32.SYS", "--idle-minutes", "1441"}, 2, "", true,
     refusal("invalid number of minutes '1441' (a whole number from 1 to 1440)")},
    {{"--door", "DOOR32.SYS", "--idle-minutes", "99999999999999999999"}, 2, "", true,
     refusal("invalid number of minutes '99999999999999999999' (a whole number from 1 to 1440)")},
};
// clang-format on

std::string row_name(const ArgumentCase& c) {
    // The brackets keep empty arguments and blanks visible in a failure message: --door with an
    // empty value reads "[--door][]", and " 5" reads "[ 5]".
    std::string name;
    for (const std::string& a : c.args) name += "[" + a + "]";
    return name;
}

TEST(CommandLine, AnswersOrRefusesWithoutTouchingDirectoryOrTerminal) {
    for (const ArgumentCase& c : argument_cases) {
        std::string name = row_name(c);
        // Two directories, because the captured output needs files of its own. Kept in dir, they
        // would make the check that it is still empty fail on every row.
        TempDir dir, out;
        PtyOptions opt;
        opt.cwd = dir.path;
        opt.args = c.args;
        // With both streams sent to files, whatever turns up on the terminal was drawn there
        // directly.
        opt.stdout_file = out.file("stdout");
        opt.stderr_file = out.file("stderr");
        PtyRun run(opt);
        // Fatal, unlike the checks below: without an exit there is no status to compare and the
        // files may be incomplete. It ends the test, so the rows after it are not run.
        ASSERT_TRUE(run.wait_for_exit()) << name;
        EXPECT_EQ(run.exit_code(), c.status) << name;
        std::string text = out.read("stdout");
        // Searching backwards from position 0 can match only at the start, so this asks whether
        // text begins with out. It must also be longer: "Usage: kestrel" with nothing after it
        // fails.
        if (c.whole_out)
            EXPECT_EQ(text, c.out) << name;
        else
            EXPECT_TRUE(text.rfind(c.out, 0) == 0 && text.size() > c.out.size()) << name << ": " << text;
        EXPECT_EQ(out.read("stderr"), c.err) << name;
        EXPECT_TRUE(std::filesystem::is_empty(dir.path)) << name;
        // The terminal is the controlling one: not a byte was drawn on it.
        EXPECT_EQ(run.output(), "") << name;
        // Checked apart from the output, since terminal modes can be changed without a byte being
        // drawn.
        EXPECT_EQ(run.termios_difference(), "") << name;
    }
}

// The help names every option the program takes.
TEST(CommandLine, HelpNamesEveryOption) {
    TempDir dir, out;
    PtyOptions opt;
    opt.cwd = dir.path;
    opt.args = {"--help"};
    opt.stdout_file = out.file("stdout");
    PtyRun run(opt);
    // The file is read only after the exit, when the help has been written in full.
    ASSERT_TRUE(run.wait_for_exit());
    std::string text = out.read("stdout");
    // Kept by hand: a new option must be added here, as one missing from both the help and this
    // list goes unnoticed. Each entry pins the spelling with its argument's name. "--minutes N"
    // needs a line of its own in the help, because "--idle-minutes N" has a single dash before
    // "minutes" and does not contain it.
    for (const char* option : {"-h, --help", "--version", "-C, --directory DIR", "--door FILE", "--telnet",
                               "--minutes N", "--idle-minutes N", "--charset SET"})
        EXPECT_NE(text.find(option), std::string::npos) << option << " in:\n" << text;
}

}  // namespace
