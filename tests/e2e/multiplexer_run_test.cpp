// The real program inside real terminal multiplexers, read back with tmux's
// own capture of the pane: in tmux, in GNU screen running inside tmux, and in
// tmux inside that screen. Screen passes COLORTERM on but does not understand
// 24-bit colours, so the program must send it the 16 ANSI ones; a tmux inside
// it brings 256 colours down to screen's 8.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "e2e_network.h"
#include "e2e_screen.h"
#include "flow/screen_texts.h"
#include "support/temp_dir.h"
#include "support/tmux_run.h"

namespace {

using namespace e2e;

// A shell script that runs the program, keeps its exit status and then holds
// the pane, so that the closing screen stays to be read. Both are bounded:
// should the test die, nothing it started outlives it by more than minutes.
std::string write_launcher(const TempDir& work) {
    work.write("run.sh", std::string("timeout --foreground 300 '") + KESTREL_BINARY + "'\necho $? > '" +
                             work.file("status") + "'\nexec sleep 300\n");
    return "sh '" + work.file("run.sh") + "'";
}

// A private GNU screen: its own socket directory and settings, UTF-8, ending
// with everything in it when tmux hangs up instead of detaching.
std::string in_gnu_screen(const TempDir& work, const std::string& command, std::vector<std::string>& env) {
    std::filesystem::create_directory(work.file("screens"));
    std::filesystem::permissions(work.file("screens"), std::filesystem::perms::owner_all);
    env.push_back("SCREENDIR=" + work.file("screens"));
    work.write("screenrc", "startup_message off\nautodetach off\ndefutf8 on\n");
    return "screen -c '" + work.file("screenrc") + "' -U " + command;
}

// Title, a search for "kite" with its page pause, the end of the search and
// the closing screen, each checked as the user sees it.
void run_through_a_search(TmuxRun& tmux, const TempDir& work, bool rgb) {
    const VtermScreen& s = tmux.screen();
    ASSERT_TRUE(tmux.started());
    ASSERT_TRUE(tmux.wait_for_text(title_prompt)) << s.text();
    EXPECT_TRUE(border_complete(s)) << s.text();
    EXPECT_EQ(trimmed(s, 5), "\u221E" + std::string(28, ' ') + title_text + std::string(31, ' ') + "\u221E");
    for (int col = 30; col < 30 + static_cast<int>(title_text.size()); col += 3)
        expect_colours(s, 5, col, 4, 1, true, "name: blinking red on blue");
    expect_colours(s, 1, 1, 14, 1, false, "border: yellow on blue");
    expect_colours(s, 20, 25, 2, 1, false, "key prompt: green on blue");
    EXPECT_EQ(s.pc_bg(24, 40), 1) << "the cleared screen is blue";
    EXPECT_EQ(s.rgb_colours(1, 1), rgb) << tmux.captured();

    tmux.send_text("x");
    ASSERT_TRUE(tmux.wait_for_text(subject_prompt)) << s.text();
    tmux.send_text("kite");
    tmux.send_key("Enter");
    ASSERT_TRUE(tmux.wait_for_text(pause_line)) << s.text();
    expect_kite_page_pause(s);

    tmux.send_text("x");
    ASSERT_TRUE(tmux.wait_for_text("End of Search for: kite")) << s.text();
    expect_rows(s, kite_second_page());
    tmux.send_text("x");
    ASSERT_TRUE(tmux.wait_until([&] { return trimmed(s, 1) + " " == subject_prompt && trimmed(s, 2).empty(); }))
        << s.text();
    tmux.send_key("Enter");

    ASSERT_TRUE(tmux.wait_until([&] { return work.exists("status") && work.read("status") == "0\n"; }))
        << "the program ends with status 0\n" << s.text();
    ASSERT_TRUE(tmux.wait_for_text(thanks)) << s.text();
    expect_closing_screen(s);
    EXPECT_EQ(tmux.cursor_row(), 23);
    EXPECT_EQ(tmux.cursor_col(), 1);
}

TEST(MultiplexerRun, InTmuxWithTruecolor) {
    if (!program_installed("tmux")) GTEST_SKIP() << "tmux is not installed (tools/setup installs it)";
    TempDir network, work;
    write_kite_network(network);
    TmuxOptions opt;
    opt.cwd = network.path;
    opt.command = write_launcher(work);
    opt.env = {"COLORTERM=truecolor"};  // tmux takes 24-bit colours
    TmuxRun tmux(opt);
    run_through_a_search(tmux, work, true);
}

TEST(MultiplexerRun, InGnuScreenInsideTmuxWithoutTruecolor) {
    if (!program_installed("tmux")) GTEST_SKIP() << "tmux is not installed (tools/setup installs it)";
    if (!program_installed("screen")) GTEST_SKIP() << "GNU screen is not installed (tools/setup installs it)";
    TempDir network, work;
    write_kite_network(network);
    TmuxOptions opt;
    opt.cwd = network.path;
    opt.env = {"COLORTERM=truecolor"};  // as a VTE terminal sets it, and screen passes it on
    opt.command = in_gnu_screen(work, write_launcher(work), opt.env);
    TmuxRun tmux(opt);
    run_through_a_search(tmux, work, false);
    EXPECT_EQ(tmux.captured().find("8;2;"), std::string::npos) << "no 24-bit colour reached the pane";
}

// tmux inside GNU screen (STY beside TMUX, TERM=tmux-256color): the credit
// line's light blue as the 16 ANSI colours give it there, bold blue, not a
// 256-colour entry that tmux brings down to blue, unreadable on the blue.
TEST(MultiplexerRun, InTmuxInsideGnuScreenTheCreditLineStaysReadable) {
    if (!program_installed("tmux")) GTEST_SKIP() << "tmux is not installed (tools/setup installs it)";
    if (!program_installed("screen")) GTEST_SKIP() << "GNU screen is not installed (tools/setup installs it)";
    TempDir network, work;
    write_kite_network(network);
    work.write("inner.conf", "set -g default-terminal tmux-256color\nset -g status off\n");
    // The inner tmux's server outlives the screen it was started in: it goes
    // with the test, however the test ends.
    struct InnerServer {
        std::string socket;
        ~InnerServer() {
            [[maybe_unused]] int status = std::system(("tmux -S '" + socket + "' kill-server 2>/dev/null").c_str());
        }
    } inner{work.file("inner.sock")};
    TmuxOptions opt;
    opt.cwd = network.path;
    std::string inner_tmux = "tmux -S '" + inner.socket + "' -f '" + work.file("inner.conf") + "' new-session \"" +
                             write_launcher(work) + "\"";
    opt.command = in_gnu_screen(work, inner_tmux, opt.env);
    TmuxRun tmux(opt);
    const VtermScreen& s = tmux.screen();
    ASSERT_TRUE(tmux.started());
    ASSERT_TRUE(tmux.wait_for_text(title_prompt)) << s.text();
    ASSERT_TRUE(tmux.wait_for_text(std::string(credit_line))) << s.text();
    EXPECT_EQ(s.pc_bg(12, 30), 1) << tmux.captured();
    EXPECT_TRUE(s.pc_fg(12, 30) == 9 || (s.pc_fg(12, 30) == 1 && s.bold(12, 30)))
        << "light blue, or blue in bold; not blue on blue: " << s.pc_fg(12, 30) << "\n" << tmux.captured();
    EXPECT_FALSE(s.indexed_256_colours(12, 30));
    tmux.send_text("x");
    ASSERT_TRUE(tmux.wait_for_text(subject_prompt)) << s.text();
    tmux.send_key("Enter");
    ASSERT_TRUE(tmux.wait_until([&] { return work.exists("status") && work.read("status") == "0\n"; }))
        << "the program ends with status 0\n" << s.text();
}

}  // namespace
