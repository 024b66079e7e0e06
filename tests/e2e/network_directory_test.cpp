// The network directory named with --directory (-C): entered before
// anything else in every mode, so that a missing list file is created there
// and nowhere else, while a relative drop file is still taken from where the
// program was started; one that cannot be entered is refused, status 2, with
// nothing touched.
#include <gtest/gtest.h>

#include <filesystem>

#include "e2e_network.h"
#include "support/door_board.h"
#include "support/pty_run.h"
#include "support/temp_dir.h"

namespace {

using namespace e2e;

// The kite network without SUBS.LST, which the first search creates.
void write_network_short_of_one(const TempDir& dir) {
    write_kite_network(dir);
    // The test's later check that SUBS.LST exists proves something only because the file is gone
    // before the program starts.
    std::filesystem::remove(dir.file("SUBS.LST"));
}

TEST(NetworkDirectory, TheLocalProgramSearchesAndCreatesThere) {
    for (const char* spelling : {"-C", "--directory"}) {
        // Three directories keep the checks apart: the program starts in one, is pointed at the
        // second, and its standard error is captured in the third, so that the capture file can't
        // spoil the check that the start directory stays empty.
        TempDir start, net, out;
        write_network_short_of_one(net);
        PtyOptions opt;
        opt.cwd = start.path;
        opt.args = {spelling, net.path};
        opt.stderr_file = out.file("stderr");
        PtyRun run(opt);
        ASSERT_TRUE(run.wait_for_text(title_prompt)) << spelling;
        run.send(" ");
        ASSERT_TRUE(run.wait_for_text(subject_prompt)) << spelling;
        run.send("kite\r");
        ASSERT_TRUE(run.wait_for_text(pause_line)) << spelling << "\n" << run.screen().text();
        // The start directory holds no lists, so a line of this report on the screen shows that
        // the search read them from the directory given on the command line.
        EXPECT_TRUE(run.screen().shows(kite_sub(1).report()[1])) << spelling;
        run.send(" ");
        ASSERT_TRUE(run.wait_for_text("End of Search for: kite")) << spelling;
        run.send(" ");
        ASSERT_TRUE(run.wait_for_text(subject_prompt)) << spelling;
        // An empty subject ends the program; the two spaces before it answered the page pause and
        // the end-of-search wait.
        run.send("\r");
        ASSERT_TRUE(run.wait_for_exit()) << spelling;
        EXPECT_EQ(run.exit_code(), 0) << spelling;
        EXPECT_EQ(out.read("stderr"), "") << spelling;
        EXPECT_TRUE(net.exists("SUBS.LST")) << spelling << ": created in the network directory";
        EXPECT_TRUE(std::filesystem::is_empty(start.path)) << spelling << ": nothing where it was started";
    }
}

TEST(NetworkDirectory, ADoorTakesItsDropFileFromTheStartDirectory) {
    TempDir net;
    write_network_short_of_one(net);
    DoorBoard board(net.path);
    DoorCaller caller(board.port());
    ASSERT_TRUE(board.accept_caller());
    DoorStart how;
    // The drop file is named relative to the start directory while -C names another one, so a path
    // resolved only after the change of directory would miss it.
    how.relative_drop = true;
    how.args = {"-C", net.path};
    board.start(how);
    ASSERT_TRUE(caller.wait_for_text(title_prompt)) << caller.screen().text() << board.door_stderr();
    caller.send(" ");
    ASSERT_TRUE(caller.wait_for_text(subject_prompt));
    caller.send("kite\r");
    ASSERT_TRUE(caller.wait_for_text(pause_line)) << caller.screen().text();
    caller.send(" ");
    ASSERT_TRUE(caller.wait_for_text("End of Search for: kite")) << caller.screen().text();
    // The caller leaves at the end-of-search wait instead of answering it, and the door must still
    // exit with status 0 and nothing on standard error.
    caller.hang_up();
    ASSERT_TRUE(board.wait_for_exit());
    EXPECT_EQ(board.exit_code(), 0);
    EXPECT_EQ(board.door_stderr(), "");
    EXPECT_TRUE(net.exists("SUBS.LST"));
    // The drop file's own directory must not have gained the list that the search created in the
    // network directory.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(board.drop_file_path()).parent_path() / "SUBS.LST"));
}

TEST(NetworkDirectory, OneThatCannotBeEnteredIsRefusedInEveryMode) {
    TempDir start, out;
    // This file has two uses: as a -C argument it exists but is no directory, and it is the single
    // entry the start directory may hold after each run.
    start.write("a-file", "");
    struct Refusal {
        const char* what;
        std::vector<std::string> args;
        std::string dir;
        std::string reason;
    };
    const std::string missing = start.file("no-such-net"), file = start.file("a-file");
    // No DOOR32.SYS exists in the start directory, so the door case also shows that the directory
    // is refused before a missing drop file is reported.
    const Refusal cases[] = {
        {"local, missing", {"-C", missing}, missing, "No such file or directory"},
        {"local, a file", {"--directory", file}, file, "Not a directory"},
        {"a door", {"--door", "DOOR32.SYS", "-C", missing}, missing, "No such file or directory"},
        {"telnet", {"--telnet", "-C", missing}, missing, "No such file or directory"},
    };
    for (const Refusal& r : cases) {
        PtyOptions opt;
        opt.cwd = start.path;
        opt.args = r.args;
        opt.stderr_file = out.file("stderr");
        PtyRun run(opt);
        ASSERT_TRUE(run.wait_for_exit()) << r.what;
        EXPECT_EQ(run.exit_code(), 2) << r.what;
        // The whole text is compared, so one line is all a run may leave here: for "local, a file"
        // it names the a-file path and ends in "Not a directory".
        EXPECT_EQ(out.read("stderr"),
                  "kestrel: " + r.dir + ": the network directory cannot be entered: " + r.reason + "\n")
            << r.what;
        EXPECT_EQ(run.output(), "") << r.what << ": nothing on the terminal";
        EXPECT_EQ(run.termios_difference(), "") << r.what;
        // The iterator gives no fixed order, which doesn't matter while one name is expected; with
        // a second one the names would need sorting first.
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(start.path)) names.push_back(e.path().filename());
        EXPECT_EQ(names, std::vector<std::string>{"a-file"}) << r.what;
    }
}

}  // namespace
