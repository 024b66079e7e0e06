// The entry report and the page pause on the screen model.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/console_hooks.h"
#include "console/break_key.h"
#include "console/pc_key.h"
#include "console/program_text.h"
#include "console/type_ahead.h"
#include "console/program_end.h"
#include "console/screen.h"
#include "memory_source.h"
#include "scan/report_entry.h"
#include "scan/scan.h"

namespace {

constexpr std::uint8_t yellow_on_blue = 0x1E, blinking_red_on_blue = 0x94;

std::string row_text(const ScreenState& s, int row) {
    std::string text;
    for (const Cell& cell : s.cells[row - 1]) text += static_cast<char>(cell.code);
    return text.substr(0, text.find_last_not_of(' ') + 1);
}

std::uint8_t row_attr(const ScreenState& s, int row) { return s.cells[row - 1][0].attr; }

// What the screen held at each page pause's wait, and the key then typed.
std::vector<ScreenState> at_pauses;
float page_line_counter = 0;
PcKey pause_key = char_key('x');

bool snapshot_and_type() {
    at_pauses.push_back(screen);
    type_key(pause_key);
    return true;
}

struct ScreenFixture : ::testing::Test {
    void SetUp() override {
        reset_program_text();
        reset_keyboard();
        console_hooks = ConsoleHooks{};
        console_hooks.wait_for_keys = snapshot_and_type;
        at_pauses.clear();
        pause_key = char_key('x');
        page_line_counter = 0;
        // As the prompt loop leaves the screen for the first list file.
        set_colour(14, 1);
        clear_screen();
    }
    void TearDown() override { console_hooks = ConsoleHooks{}; }

    void scan(const std::string& bytes, const std::string& banner) {
        MemoryFile file{bytes};
        ListSource source = memory_source(file);
        set_colour(20, 1);
        put_line(banner);
        set_colour(14, 1);
        scan_list_file(source, "golf", banner, page_line_counter);
    }
};

std::string sub(const std::string& desc) { return "ECHO    HOST1 FLAGS " + desc + "\r\n"; }

std::string subs(int count) {
    std::string out;
    for (int k = 1; k <= count; ++k) out += sub("Golf club " + std::to_string(k)) + sub("Chess");
    return out;
}

TEST_F(ScreenFixture, EntryReportIsThreeRows) {
    report_entry("ECHO    HOST1 FLAGS Golf and more golf", page_line_counter);
    EXPECT_EQ(row_text(screen, 1), "Host: HOST1  Type: ECHO     Flags: FLAGS");
    EXPECT_EQ(row_text(screen, 2), "Desc: Golf and more golf");
    EXPECT_EQ(row_text(screen, 3), "");
    EXPECT_EQ(row_attr(screen, 1), yellow_on_blue);
    EXPECT_EQ(screen.row, 4);
    EXPECT_EQ(screen.col, 1);
    EXPECT_EQ(page_line_counter, 3);

    // A line of exactly 21 characters, and one of 100 whose columns 80 on stay hidden.
    report_entry("LOCAL   K0001 ABCDE X", page_line_counter);
    EXPECT_EQ(row_text(screen, 4), "Host: K0001  Type: LOCAL    Flags: ABCDE");
    EXPECT_EQ(row_text(screen, 5), "Desc: X");
    report_entry("NET     K0002 --X-- " + std::string(59, 'd') + std::string(21, 'h'), page_line_counter);
    EXPECT_EQ(row_text(screen, 8), "Desc: " + std::string(59, 'd'));
    EXPECT_EQ(page_line_counter, 9);
}

TEST_F(ScreenFixture, SeventhReportPausesAndStartsAFreshPage) {
    scan(subs(8), "Searching......SUBS.1");
    ASSERT_EQ(at_pauses.size(), 1u);
    const ScreenState& paused = at_pauses[0];
    EXPECT_EQ(row_text(paused, 1), "Searching......SUBS.1");
    EXPECT_EQ(row_text(paused, 21), "Desc: Golf club 7");
    EXPECT_EQ(row_text(paused, 23), "              Hit any key to continue - CTRL + Break to Exit");
    EXPECT_EQ(row_attr(paused, 23), blinking_red_on_blue);
    // The fresh page: banner, then the eighth report, in the report colours.
    EXPECT_EQ(row_text(screen, 1), "Searching......SUBS.1");
    EXPECT_EQ(row_attr(screen, 1), blinking_red_on_blue);
    EXPECT_EQ(row_text(screen, 3), "Desc: Golf club 8");
    EXPECT_EQ(row_attr(screen, 2), yellow_on_blue);
    EXPECT_EQ(row_text(screen, 6), "");
    EXPECT_EQ(screen.attr, yellow_on_blue);
    EXPECT_EQ(page_line_counter, 3);
}

TEST_F(ScreenFixture, SixReportsDoNotPause) {
    scan(subs(6), "Searching......SUBS.1");
    EXPECT_TRUE(at_pauses.empty());
    EXPECT_EQ(page_line_counter, 18);
}

TEST_F(ScreenFixture, CounterRunsAcrossListFiles) {
    scan(subs(4), "Searching......SUBS.1");
    scan(subs(5), "Searching......SUBS.2");
    ASSERT_EQ(at_pauses.size(), 1u);
    EXPECT_EQ(row_text(screen, 1), "Searching......SUBS.2");
    EXPECT_EQ(row_text(screen, 3), "Desc: Golf club 4");
    EXPECT_EQ(row_text(screen, 6), "Desc: Golf club 5");
    EXPECT_EQ(page_line_counter, 6);
}

TEST_F(ScreenFixture, KeysTypedAheadAreThrownAwayByThePause) {
    // One key typed during the search is dropped, and the pause waits.
    type_key(char_key('a'));
    scan(subs(7), "Searching......SUBS.1");
    EXPECT_EQ(at_pauses.size(), 1u);
    // A Ctrl+Break typed during the search is thrown away too.
    SetUp();
    type_key(ctrl_break_key());
    scan(subs(7), "Searching......SUBS.1");
    EXPECT_EQ(at_pauses.size(), 1u);
    // With two typed ahead, the second ends the wait at once.
    SetUp();
    type_key(char_key('a'));
    type_key(char_key('b'));
    scan(subs(7), "Searching......SUBS.1");
    EXPECT_TRUE(at_pauses.empty());
    EXPECT_EQ(page_line_counter, 0);
    EXPECT_FALSE(key_waiting());
}

TEST_F(ScreenFixture, CtrlBreakAtThePauseEndsTheProgram) {
    pause_key = ctrl_break_key();
    try {
        scan(subs(7), "Searching......SUBS.1");
        FAIL() << "the pause returned";
    } catch (const BreakKey&) {
    }
    // Ctrl+C is an ordinary key there.
    SetUp();
    pause_key = char_key(3);
    scan(subs(7), "Searching......SUBS.1");
    EXPECT_EQ(at_pauses.size(), 1u);
}

}  // namespace
