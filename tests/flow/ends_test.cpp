// The abnormal ends: the fatal report after a failure the trap cannot mend,
// the break exit, and the final key prompt after either.
#include <sys/stat.h>

#include <filesystem>

#include "flow_harness.h"
#include "list_fixtures.h"

namespace {

namespace fs = std::filesystem;

// Without the blank that ends the prompt on screen, so a row with typed keys puts it back:
// subject_prompt + " abc*Break*".
const std::string subject_prompt = "What SUBJECT do you wish to search for (Enter to Quit)?";  // trimmed
const std::string pause_line = "              Hit any key to continue - CTRL + Break to Exit";

std::string banner(const std::string& name) { return "Searching......" + name; }
std::string report(const std::string& message, const std::string& place) {
    return message + " in line 0 of module KESTREL  at address " + place;
}

void write_all_empty(const TempDir& d) {
    for (const std::string& name : all_list_files) d.write(name, "");
}

struct BreakCase {
    // Becomes part of the gtest name, so it must be unique and hold only letters, digits or
    // underscores.
    const char* name;
    std::deque<Keys> script;
    std::vector<std::string> rows;  // at the final key prompt
};

std::vector<std::string> seven_reports_then(const std::vector<std::string>& after) {
    std::vector<std::string> rows = {banner("SUBS.1")};
    for (int n = 1; n <= 7; ++n)
        for (const std::string& row : falconry_sub(n).report()) rows.push_back(row);
    rows.push_back(pause_line);
    rows.insert(rows.end(), after.begin(), after.end());
    // The line end after "*Break*" on row 24 scrolls the banner away.
    rows.erase(rows.begin());
    return rows;
}

const BreakCase break_cases[] = {
    {"CtrlCAtThePrompt", {keys(" "), keys("abc\x03")}, {subject_prompt + " abc*Break*", final_prompt}},
    {"CtrlBreakAtThePrompt", {keys(" "), keys("abc") + ctrl_break}, {subject_prompt + " abc*Break*", final_prompt}},
    {"CtrlBreakAtThePagePause", {keys(" "), keys("falcon\r"), ctrl_break}, seven_reports_then({"*Break*", final_prompt})},
};

struct BreakEnd : FlowTest, ::testing::WithParamInterface<BreakCase> {};

TEST_P(BreakEnd, WritesBreakAndAsksForTheFinalKey) {
    std::vector<Sub> seven;
    for (int n = 1; n <= 7; ++n) seven.push_back(falconry_sub(n));
    // Seven matches fill the page, which brings up the pause the third case breaks at; the prompt
    // cases end before any search.
    dir.write("SUBS.1", list_of(seven));
    run(GetParam().script);
    expect_final_prompt(GetParam().rows);
    EXPECT_EQ(dir.read("SUBS.1"), list_of(seven));
    // A missing list file is created when the search reaches it, so its absence shows that the
    // search went no further.
    EXPECT_FALSE(dir.exists("SUBS.2")) << "no list file after the one being searched is touched";
}

INSTANTIATE_TEST_SUITE_P(Breaks, BreakEnd, ::testing::ValuesIn(break_cases),
                         [](const auto& info) { return std::string(info.param.name); });

using Ends = FlowTest;

TEST_F(Ends, CtrlBreakDoesNotEndTheEndOfSearchWait) {
    write_all_empty(dir);
    // One entry answers one wait: title, subject prompt, end of search (Ctrl+Break), the same wait
    // again (space), then the prompt, where an empty answer quits. That makes five waits, counted
    // from 0 below.
    run({keys(" "), keys("zzz\r"), ctrl_break, keys(" "), keys("\r")});
    ASSERT_EQ(flow_waits.size(), 5u);
    EXPECT_EQ(wait(3).text, wait(2).text) << "still waiting at the end-of-search report";
    EXPECT_EQ(wait(4).trimmed(1), subject_prompt);
    EXPECT_EQ(end.trimmed(10), std::string(27, ' ') + "Thanks for using KESTREL!");
}

// Either side redirected: the report or "*Break*" is written, the final key
// prompt is left out, and no key is waited for.
TEST_F(Ends, FinalKeyPromptIsLeftOutWhenOutputIsRedirected) {
    output_redirected = true;
    run({keys(" "), keys("abc\x03")});
    EXPECT_EQ(flow_waits.size(), 2u);
    // The typed "abc" is missing here though the screen shows it: redirected text carries no echo.
    EXPECT_NE(flow_output.find("Quit)? *Break*"), std::string::npos) << flow_output;
    EXPECT_EQ(flow_output.find(final_prompt), std::string::npos);
    EXPECT_EQ(end.trimmed(2), "");
}

TEST_F(Ends, FinalKeyPromptIsLeftOutWhenInputIsRedirected) {
    input_redirected = true;
    dir.write("SUBS.1", "");
    // A directory cannot be opened as a list file, nor can the recovery replace it, so the run
    // ends in a report.
    fs::create_directory(dir.file("SUBS.2"));
    run({keys(" "), keys("falcon\r")});
    // Row 1 holds the SUBS.1 banner and row 2 is blank. The final prompt would stand on row 5, but
    // the cursor stays on row 4, just after the report's line end.
    EXPECT_EQ(end.trimmed(3), report("Path/File access error", "0002:0038"));
    EXPECT_EQ(end.trimmed(5), "");
    EXPECT_EQ(end.row, 4);
}

}  // namespace
