// The real program under floods and signals in a pseudo-terminal: a long
// paste typed ahead through many searches, a storm of resizes during a big
// search, and signals that end or stop it during the tune and during a search.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fcntl.h>
#include <sstream>
#include <unistd.h>

#include "e2e_network.h"
#include "support/pty_run.h"
#include "support/temp_dir.h"

namespace {

using namespace e2e;

// A list file that takes long to search: holes (read as NUL bytes, which a
// line drops) before and after one line.
void write_long_list(const TempDir& dir, off_t before, const std::string& line, off_t after) {
    int fd = open(dir.file("SUBS.1").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, before + off_t(line.size()) + after), 0);
    ASSERT_EQ(pwrite(fd, line.data(), line.size(), before), ssize_t(line.size()));
    close(fd);
}

constexpr off_t mib = off_t(1) << 20;

void reach_prompt(PtyRun& run) {
    ASSERT_TRUE(run.wait_for_text(title_prompt)) << run.screen().text();
    run.send("x");
    ASSERT_TRUE(run.wait_for_text(subject_prompt)) << run.screen().text();
}

// What a user sees: every cell's glyph and colours, and the cursor.
std::string look_of(const VtermScreen& s) {
    std::ostringstream out;
    for (int r = 1; r <= s.rows(); ++r) {
        out << s.row_text(r) << "\n";
        for (int c = 1; c <= s.cols(); ++c) out << char('a' + s.pc_fg(r, c) + 1) << char('a' + s.pc_bg(r, c) + 1);
        out << "\n";
    }
    // Where a hidden cursor stands shows nowhere: a redraw may leave it
    // after the last cell drawn.
    out << "cursor " << s.cursor_visible();
    if (s.cursor_visible()) out << " " << s.cursor_row() << "," << s.cursor_col();
    return out.str();
}

// Keys from the terminal, the program's text into a file: every search's
// subject comes back in its end-of-search report. A key wait throws away a
// key typed ahead, or takes the first of the two "x" when none had come yet,
// and that "x" then heads the next subject: either way nothing else is lost,
// moved or doubled.
TEST(UnderLoad, PasteOfTenThousandKeysRunsEverySearchInOrder) {
    TempDir dir;
    for (const std::string& name : all_list_files) dir.write(name, "");
    PtyOptions opt = in_dir(dir);
    opt.stdout_file = dir.file(".out");
    PtyRun run(opt);
    auto output = [&] { return dir.exists(".out") ? dir.read(".out") : std::string(); };
    auto output_has = [&](const std::string& text) {
        return run.wait_until([&] { return output().find(text) != std::string::npos; }, 120000);
    };
    ASSERT_TRUE(output_has(title_prompt)) << output();
    run.send("x");
    ASSERT_TRUE(output_has(subject_prompt)) << output();

    std::vector<std::string> subjects;
    std::string paste;
    while (paste.size() < 10000) {
        char subject[8];
        std::snprintf(subject, sizeof subject, "k%04zu", subjects.size());
        subjects.push_back(subject);
        paste += subjects.back() + "\r" + "xx";
    }
    run.send(paste);
    ASSERT_TRUE(output_has(subjects.back() + "\r\n" + "\r\n" + end_prompt)) << output().substr(output().size() - 400);
    run.send("\x15\r");  // erase an "x" the last wait may have left, then an empty answer
    ASSERT_TRUE(run.wait_for_exit());
    EXPECT_EQ(run.exit_code(), 0);
    EXPECT_EQ(run.termios_difference(), "");

    std::vector<std::string> reported;
    const std::string head = "End of Search for: ";
    std::istringstream lines(output());
    for (std::string line; std::getline(lines, line);)
        if (line.rfind(head, 0) == 0) {
            std::string subject = line.substr(head.size(), line.size() - head.size() - 1);  // its CR
            if (subject.size() == 6 && subject[0] == 'x') subject.erase(0, 1);
            reported.push_back(subject);
        }
    EXPECT_EQ(reported, subjects);
}

// The storm runs while the search goes through a long SUBS.1 and on into the
// end-of-search wait; the last size is the first one again.
TEST(UnderLoad, ResizeStormDuringABigSearchLeavesTheSameScreen) {
    auto search = [](bool storm, std::string* look) {
        TempDir dir;
        write_kite_network(dir);
        write_long_list(dir, 256 * mib, kite_sub(1).line(), 0);
        PtyRun run(in_dir(dir));
        reach_prompt(run);
        run.send("kite\r");
        const int sizes[][2] = {{20, 60}, {30, 100}, {25, 80}};
        for (int i = 0; storm && i < 999; ++i) {
            run.resize(sizes[i % 3][0], sizes[i % 3][1]);
            if (i % 10 == 0) run.pump_for(1);
        }
        if (storm) run.resize(25, 80);
        if (!storm) {
            ASSERT_TRUE(run.wait_for_text("End of Search for: kite")) << run.screen().text();
            run.pump_for(300);
            *look = look_of(run.screen());
            return;
        }
        ASSERT_EQ(run.screen().rows(), 25);
        EXPECT_TRUE(run.wait_until([&] { return look_of(run.screen()) == *look; }))
            << look_of(run.screen()) << "\nnot\n" << *look;
    };
    std::string look;
    search(false, &look);
    search(true, &look);
}

enum class During { tune, search };

const char* name_of(During when) { return when == During::tune ? "the tune" : "a search"; }

// Whether the program has the file open: its one file channel on it.
bool has_open(pid_t pid, const std::string& path) {
    std::error_code ec;
    for (const auto& fd : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec))
        if (std::filesystem::read_symlink(fd.path(), ec) == path) return true;
    return false;
}

// Starts the program and brings it to the moment: the title's border drawn
// while the tune plays, or SUBS.1, long to search, open on the file channel.
void bring_to(PtyRun& run, const TempDir& dir, During when) {
    if (when == During::tune) {
        ASSERT_TRUE(run.wait_until([&] { return run.screen().glyph(23, 80) == 0x221E; })) << run.screen().text();
        return;
    }
    reach_prompt(run);
    run.send("kite\r");
    ASSERT_TRUE(run.wait_until([&] { return has_open(run.pid(), dir.file("SUBS.1")); })) << run.screen().text();
}

// It was still at that moment when the signal took effect: the tune had not
// reached its end (the notice follows it), the search not SUBS.2 (made when
// reached).
void expect_still(During when, const TempDir& dir, const VtermScreen& s) {
    if (when == During::tune) EXPECT_FALSE(s.shows(notice)) << "the tune had ended\n" << s.text();
    else EXPECT_FALSE(dir.exists("SUBS.2")) << "the search was past SUBS.1";
}

TEST(UnderLoad, EndingSignalsDuringTheTuneAndASearchGiveTheTerminalBack) {
    for (During when : {During::tune, During::search})
        for (int sig : {SIGTERM, SIGHUP, SIGQUIT}) {
            SCOPED_TRACE(std::string(name_of(when)) + ", signal " + std::to_string(sig));
            TempDir dir;
            write_long_list(dir, 0, kite_sub(1).line(), 512 * mib);
            PtyRun run(in_dir(dir));
            bring_to(run, dir, when);
            run.send_signal(sig);
            ASSERT_TRUE(run.wait_for_exit());
            EXPECT_EQ(run.exit_signal(), sig);
            EXPECT_EQ(run.termios_difference(), "");
            EXPECT_TRUE(run.screen().cursor_visible());
            expect_still(when, dir, run.screen());
        }
}

// Stopped, the terminal is given back; continued, raw mode and the screen
// return and the program goes on to its normal end.
TEST(UnderLoad, StopAndContinueDuringTheTuneAndASearch) {
    for (During when : {During::tune, During::search}) {
        SCOPED_TRACE(name_of(when));
        TempDir dir;
        write_long_list(dir, 0, kite_sub(1).line(), 512 * mib);
        PtyOptions opt = in_dir(dir);
        opt.job_control = true;
        PtyRun run(opt);
        bring_to(run, dir, when);
        run.send_signal(SIGTSTP);
        ASSERT_TRUE(run.wait_until([&] { return run.job_stopped(); }));
        EXPECT_EQ(run.termios_difference(), "") << "given back while stopped";
        expect_still(when, dir, run.screen());
        run.screen().feed("\x1b[25;1Hshell output here");
        run.resume_job();
        ASSERT_TRUE(run.wait_until([&] { return !(run.current_termios().c_lflag & ICANON); }));
        ASSERT_TRUE(run.wait_until([&] { return !run.screen().shows("shell output here"); })) << run.screen().text();
        if (when == During::tune) {
            reach_prompt(run);
        } else {
            ASSERT_TRUE(run.wait_for_text("End of Search for: kite", 120000)) << run.screen().text();
            run.send("a");  // the wait has begun: one key ends it
            ASSERT_TRUE(run.wait_until([&] { return !run.screen().shows("End of Search"); })) << run.screen().text();
        }
        run.send("\r");
        ASSERT_TRUE(run.wait_for_exit());
        EXPECT_EQ(run.exit_code(), 0);
        EXPECT_EQ(run.termios_difference(), "");
    }
}

}  // namespace
