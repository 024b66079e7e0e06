// The real program in a pseudo-terminal of 80 x 25, as a user sees it through
// a terminal emulator: the title with its tune, a search with its page pause,
// the closing screen, the error trap's work on disk, the fatal report and the
// break exit.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <map>
#include <time.h>

#include "e2e_network.h"
#include "e2e_output.h"
#include "e2e_screen.h"
#include "flow/screen_texts.h"
#include "support/pty_run.h"
#include "support/temp_dir.h"

namespace {

using namespace e2e;

// The row (1-25) that begins with the text, 0 if none.
int row_starting(const VtermScreen& s, const std::string& text) {
    for (int r = 1; r <= 25; ++r)
        if (s.row_text(r).rfind(text, 0) == 0) return r;
    return 0;
}

// Past the title to the subject prompt.
void reach_prompt(PtyRun& run) {
    ASSERT_TRUE(run.wait_for_text(title_prompt)) << run.screen().text();
    run.send("x");
    ASSERT_TRUE(run.wait_for_text(subject_prompt)) << run.screen().text();
}

TEST(ProgramRun, TitleSearchWithPagePauseAndClosingScreen) {
    TempDir dir;
    write_kite_network(dir);
    const auto before = list_files(dir);
    PtyRun run(in_dir(dir));
    const VtermScreen& s = run.screen();

    // A key typed while the tune plays is thrown away by the title's wait.
    ASSERT_TRUE(run.wait_until([&] { return border_complete(s); })) << s.text();
    ASSERT_FALSE(s.shows(notice)) << "the notice comes only after the tune's last call";
    run.send("x");
    ASSERT_TRUE(run.wait_for_text(title_prompt)) << s.text();
    // Ctrl+Break (SIGINT) is no key for this wait either.
    run.send_signal(SIGINT);
    run.pump_for(700);
    EXPECT_FALSE(s.shows("What SUBJECT")) << "the title still waits\n" << s.text();

    // Inside the border: each text at its column, counted from column 2.
    std::vector<std::string> inside(23, std::string(78, ' '));
    inside[4].replace(28, title_text.size(), title_text);
    inside[11].replace(16, credit_line.size(), credit_line);
    inside[15].replace(4, notice.size(), notice);
    inside[19].replace(23, title_prompt.size(), title_prompt);
    std::string edge;
    for (int c = 0; c < 80; ++c) edge += "\u221E";
    std::vector<std::string> title = {edge};
    for (int r = 1; r < 22; ++r) title.push_back("\u221E" + inside[r] + "\u221E");
    title.push_back(edge);
    expect_rows(s, title);
    EXPECT_EQ(trimmed(s, 25), "");
    EXPECT_EQ(s.pc_code(1, 1), 236);
    expect_colours(s, 1, 1, 14, 1, false, "border: yellow on blue");
    expect_colours(s, 23, 80, 14, 1, false, "border: yellow on blue");
    expect_colours(s, 5, 30, 4, 1, true, "name: blinking red on blue");
    expect_colours(s, 12, 18, 9, 1, false, "credit: light blue on blue");
    expect_colours(s, 16, 6, 14, 1, false, "notice: yellow on blue");
    expect_colours(s, 20, 25, 2, 1, false, "key prompt: green on blue");
    EXPECT_EQ(s.pc_bg(24, 40), 1) << "the cleared screen is blue";

    run.send("y");
    ASSERT_TRUE(run.wait_for_text(subject_prompt)) << s.text();
    EXPECT_EQ(s.row_text(1).rfind(subject_prompt, 0), 0u);
    expect_colours(s, 1, 1, 14, 1, false, "prompt: yellow on blue");
    // The x is typed ahead during the search: the pause throws it away.
    run.send("kite\rx");

    // The pause line's line end on row 24 scrolls the first banner away.
    ASSERT_TRUE(run.wait_for_text(pause_line)) << s.text();
    run.pump_for(500);
    EXPECT_FALSE(s.shows("End of Search")) << "the pause still waits\n" << s.text();
    expect_kite_page_pause(s);

    // Ctrl+C is an ordinary key at the pause.
    run.send("\x03");
    ASSERT_TRUE(run.wait_for_text("End of Search for: kite")) << s.text();
    expect_rows(s, kite_second_page());
    run.send("q");
    ASSERT_TRUE(run.wait_until([&] { return trimmed(s, 1) == subject_prompt.substr(0, 55) && trimmed(s, 2).empty(); }))
        << s.text();
    run.send("\r");

    ASSERT_TRUE(run.wait_for_exit()) << s.text();
    EXPECT_EQ(run.exit_code(), 0);
    EXPECT_EQ(run.termios_difference(), "");
    expect_closing_screen(s);
    EXPECT_EQ(s.cursor_row(), 23);
    EXPECT_EQ(s.cursor_col(), 1);
    EXPECT_EQ(list_files(dir), before) << "list files are only read";
}

TEST(ProgramRun, MissingListFileIsCreatedEmptyAndOthersKeepEveryByte) {
    TempDir dir;
    write_kite_network(dir);
    std::filesystem::remove(dir.file("SUBS.3"));
    dir.write("SUBS.1", dir.read("SUBS.1") + "\x1a" "after the end of file\r\n");
    const auto before = list_files(dir);
    PtyRun run(in_dir(dir));
    reach_prompt(run);
    run.send("workshop\r");
    ASSERT_TRUE(run.wait_for_text("End of Search for: workshop")) << run.screen().text();
    std::vector<std::string> rows = {banner("SUBS.1"), banner("SUBS.2"), banner("SUBS.3"), banner("SUBS.4"),
                                     banner("SUBS.5")};
    for (const std::string& row : shouting_kite.report()) rows.push_back(row);
    for (const std::string& row : last_banner_and_end("workshop")) rows.push_back(row);
    expect_rows(run.screen(), rows);
    run.send("q");
    ASSERT_TRUE(run.wait_for_text(subject_prompt));
    run.send("\r");
    ASSERT_TRUE(run.wait_for_exit());
    EXPECT_EQ(run.exit_code(), 0);

    auto expected = before;
    expected["SUBS.3"] = "";
    EXPECT_EQ(list_files(dir), expected);
}

TEST(ProgramRun, DirectoryAsListFileEndsWithTheFatalReport) {
    TempDir dir;
    dir.write("SUBS.1", list_of({kite_sub(1)}));
    std::filesystem::create_directory(dir.file("SUBS.2"));
    PtyRun run(in_dir(dir));
    const VtermScreen& s = run.screen();
    reach_prompt(run);
    run.send("kite\r");
    ASSERT_TRUE(run.wait_for_text(final_prompt)) << s.text();

    std::vector<std::string> rows = {banner("SUBS.1")};
    for (const std::string& row : kite_sub(1).report()) rows.push_back(row);
    rows.push_back("");
    rows.push_back("<report>");
    rows.push_back("");
    rows.push_back(final_prompt);
    EXPECT_TRUE(is_fatal_line(trimmed(s, 6), "Path/File access error")) << s.text();
    rows[5] = trimmed(s, 6);
    expect_rows(s, rows);
    EXPECT_FALSE(s.shows(banner("SUBS.2"))) << "a later banner follows its open";

    ASSERT_TRUE(run.answer_final_prompt()) << s.text();
    EXPECT_EQ(run.exit_code(), 0);
    EXPECT_EQ(run.termios_difference(), "");
    EXPECT_EQ(dir.read("SUBS.1"), list_of({kite_sub(1)}));
    EXPECT_TRUE(std::filesystem::is_directory(dir.file("SUBS.2")));
    for (const char* name : {"SUBS.3", "SUBS.4", "SUBS.5", "SUBS.LST"}) EXPECT_FALSE(dir.exists(name)) << name;
}

// Ctrl+Break reaches the program as SIGINT (kill -INT from outside); Ctrl+C
// is the byte 3 from the terminal. Both end line entry. What the terminal
// sends of itself in the middle of the typing (OSC, DCS, APC) goes whole: the
// entry holds the letters around it.
TEST(ProgramRun, BreakAtThePromptEndsAfterTheTypedLetters) {
    const struct {
        const char* how;
        const char* report;  // sent between "ab" and "c"
    } cases[] = {
        {"SIGINT", ""},
        {"Ctrl+C", ""},
        {"Ctrl+C after an OSC report", "\x1b]11;rgb:0000/0000/0000\a"},
        {"Ctrl+C after a DCS report", "\x1bP1$r0;1m\x1b\\"},
        {"Ctrl+C after an APC report", "\x1b_Gi=31;OK\x1b\\"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        TempDir dir;
        PtyRun run(in_dir(dir));
        const VtermScreen& s = run.screen();
        reach_prompt(run);
        run.send("ab");
        run.send(c.report);
        run.send("c");
        ASSERT_TRUE(run.wait_for_text(subject_prompt + "abc")) << s.text();
        if (c.how == std::string("SIGINT")) run.send_signal(SIGINT);
        else run.send("\x03");
        ASSERT_TRUE(run.wait_for_text(final_prompt)) << s.text();
        expect_rows(s, {subject_prompt + "abc*Break*", final_prompt});

        ASSERT_TRUE(run.answer_final_prompt()) << s.text();
        EXPECT_EQ(run.exit_code(), 0);
        EXPECT_EQ(run.exit_signal(), 0);
        EXPECT_EQ(run.termios_difference(), "");
        for (const std::string& name : all_list_files) EXPECT_FALSE(dir.exists(name)) << name;
    }
}

// At the page pause Ctrl+Break ends the program: by SIGINT, and by the chord
// that stands in for it on terminals that send nothing for Ctrl+Break (Alt+Del).
TEST(ProgramRun, BreakAtThePagePause) {
    for (const char* how : {"SIGINT", "Alt+Del"}) {
        SCOPED_TRACE(how);
        TempDir dir;
        write_kite_network(dir);
        const auto before = list_files(dir);
        PtyRun run(in_dir(dir));
        const VtermScreen& s = run.screen();
        reach_prompt(run);
        run.send("kite\r");
        ASSERT_TRUE(run.wait_for_text(pause_line)) << s.text();
        if (how == std::string("SIGINT")) run.send_signal(SIGINT);
        else run.send("\x1b[3;3~");
        ASSERT_TRUE(run.wait_for_text(final_prompt)) << s.text();
        // "*Break*" starts the row below the pause line; the rows scroll up.
        int pause_row = row_starting(s, pause_line);
        ASSERT_GT(pause_row, 0);
        EXPECT_EQ(trimmed(s, pause_row + 1), "*Break*") << s.text();
        EXPECT_EQ(trimmed(s, pause_row + 2), final_prompt) << s.text();
        EXPECT_FALSE(s.shows("End of Search")) << s.text();

        ASSERT_TRUE(run.answer_final_prompt()) << s.text();
        EXPECT_EQ(run.exit_code(), 0);
        EXPECT_EQ(run.termios_difference(), "");
        EXPECT_EQ(list_files(dir), before);
    }
}

}  // namespace
