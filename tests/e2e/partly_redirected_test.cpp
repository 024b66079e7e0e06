// One side redirected, the other a terminal: keys from a file while the
// screen is drawn on the terminal, and keys from the terminal while the
// program's text goes into a file.
#include <gtest/gtest.h>

#include <filesystem>

#include "e2e_network.h"
#include "e2e_output.h"
#include "support/pty_run.h"
#include "support/temp_dir.h"

namespace {

using namespace e2e;

PtyOptions keys_from_file(const TempDir& dir, const std::string& keys) {
    dir.write(".keys", keys);
    PtyOptions opt;
    opt.cwd = dir.path;
    opt.stdin_file = dir.file(".keys");
    return opt;
}

TEST(PartlyRedirected, KeysFromAFileDrawOnTheTerminal) {
    TempDir dir;
    write_kite_network(dir);
    PtyRun run(keys_from_file(dir, title_keys + "kite\r" + "cd" + "ef" + "\r"));
    const VtermScreen& s = run.screen();
    ASSERT_TRUE(run.wait_for_exit()) << s.text();
    EXPECT_EQ(run.exit_code(), 0);
    EXPECT_EQ(run.termios_difference(), "");
    EXPECT_EQ(s.row_text(10).find(thanks), 27u) << s.text();
    EXPECT_EQ(s.pc_bg(1, 1), 4) << "the closing screen stays";
    EXPECT_EQ(s.cursor_row(), 23);
    EXPECT_EQ(s.cursor_col(), 1);
}

// The report is written on the terminal, and with the keys redirected the
// final key prompt is left out: the program ends at once.
TEST(PartlyRedirected, KeysFromAFileFatalReportHasNoKeyPrompt) {
    TempDir dir;
    dir.write("SUBS.1", list_of({kite_sub(1)}));
    std::filesystem::create_directory(dir.file("SUBS.2"));
    PtyRun run(keys_from_file(dir, title_keys + "kite\r" + "more keys that are never read"));
    const VtermScreen& s = run.screen();
    ASSERT_TRUE(run.wait_for_exit()) << s.text();
    EXPECT_EQ(run.exit_code(), 0);
    EXPECT_EQ(run.termios_difference(), "");
    std::string report = s.row_text(6);
    report.erase(report.find_last_not_of(' ') + 1);
    EXPECT_TRUE(is_fatal_line(report, "Path/File access error")) << s.text();
    EXPECT_FALSE(s.shows(final_prompt)) << s.text();
}

// Keys typed at the terminal; the title, the prompt and "*Break*" go into the
// file, while the typed entry echoes on the terminal. With the output
// redirected the break exit asks for no key.
TEST(PartlyRedirected, OutputToAFileKeysFromTheTerminal) {
    TempDir dir;
    PtyOptions opt;
    opt.cwd = dir.path;
    opt.stdout_file = dir.file(".out");
    PtyRun run(opt);
    // The child creates the file once it has started.
    auto output = [&] { return dir.exists(".out") ? dir.read(".out") : std::string(); };
    auto output_has = [&](const std::string& text) {
        return run.wait_until([&] { return output().find(text) != std::string::npos; });
    };
    ASSERT_TRUE(output_has(title_prompt)) << output();
    run.send("x");
    ASSERT_TRUE(output_has(subject_prompt)) << output();
    run.send("abc");
    ASSERT_TRUE(run.wait_for_text("abc")) << run.screen().text();
    run.send("\x03");
    ASSERT_TRUE(run.wait_for_exit()) << run.screen().text();
    EXPECT_EQ(run.exit_code(), 0);
    EXPECT_EQ(run.termios_difference(), "");
    EXPECT_EQ(dir.read(".out"), title_output() + subject_prompt + "*Break*");
    EXPECT_FALSE(run.screen().shows(final_prompt));
    EXPECT_FALSE(run.screen().shows(title_text)) << "program text goes only into the file";
}

// With standard output closed, the program's text must not reach the
// terminal by whatever takes descriptor 1 next: a list line that would retitle
// the window, and every other text, goes nowhere, while the entry still echoes.
TEST(PartlyRedirected, ClosedOutputTakesNoTextToTheTerminal) {
    TempDir dir;
    const Sub retitling = {"ECHO", "KT001", "-----", "Kites \x1b]2;taken over\x07 unseen mark"};
    dir.write("SUBS.1", list_of({retitling}));
    PtyOptions opt;
    opt.cwd = dir.path;
    opt.closed = {1};
    PtyRun run(opt);
    run.send("xy");
    run.pump_for(300);
    run.send("kites");
    ASSERT_TRUE(run.wait_for_text("kites")) << run.screen().text();
    // Enter, the end-of-search wait's two keys, an empty answer.
    run.send("\rab\r");
    ASSERT_TRUE(run.wait_for_exit()) << run.screen().text();
    EXPECT_EQ(run.exit_code(), 0);
    EXPECT_EQ(run.termios_difference(), "");
    for (const std::string& text : {std::string("\x1b]2;"), std::string("unseen mark"), title_text, banner("SUBS.1"),
                                    thanks})
        EXPECT_EQ(run.output().find(text), std::string::npos) << text;
    EXPECT_EQ(list_files(dir).size(), all_list_files.size()) << "the search ran through every list file";
}

// A standard output that refuses the title's text ends the program at once:
// the terminal is given back, and the report follows on standard error, here
// the terminal.
TEST(PartlyRedirected, FullOutputEndsWithTheReportOnStandardError) {
    TempDir dir;
    PtyOptions opt;
    opt.cwd = dir.path;
    opt.stdout_file = "/dev/full";
    PtyRun run(opt);
    ASSERT_TRUE(run.wait_for_exit()) << run.screen().text();
    EXPECT_EQ(run.exit_code(), 1);
    EXPECT_EQ(run.termios_difference(), "");
    EXPECT_TRUE(run.screen().shows("Device I/O error in line 0 of module KESTREL  at address 0000:0010"))
        << run.screen().text();
    EXPECT_FALSE(run.screen().shows(final_prompt));
    EXPECT_TRUE(list_files(dir).empty());
}

}  // namespace
