// The abnormal ends: the fatal report after a failure the trap cannot mend,
// the break exit, and the final key prompt after either.
#include <sys/stat.h>

#include <filesystem>

#include "flow_harness.h"
#include "list_fixtures.h"

namespace {

namespace fs = std::filesystem;

const std::string final_prompt = "Hit any key to return to system";
const std::string subject_prompt = "What SUBJECT do you wish to search for (Enter to Quit)?";  // trimmed
const std::string pause_line = "              Hit any key to continue - CTRL + Break to Exit";

std::string banner(const std::string& name) { return "Searching......" + name; }
std::string report(const std::string& message, const std::string& place) {
    return message + " in line 0 of module KESTREL  at address " + place;
}

void write_all_empty(const TempDir& d) {
    for (const std::string& name : all_list_files) d.write(name, "");
}

// The final key prompt's wait shows these rows (trailing spaces dropped);
// after its key a line end follows.
void expect_final_prompt(const std::vector<std::string>& rows) {
    ASSERT_FALSE(flow_waits.empty());
    const Shot& at_prompt = flow_waits.back();
    for (int r = 1; r <= screen_rows; ++r)
        EXPECT_EQ(at_prompt.trimmed(r), r <= int(rows.size()) ? rows[r - 1] : "") << "row " << r;
    EXPECT_EQ(at_prompt.row, int(rows.size()));
    EXPECT_EQ(at_prompt.col, int(final_prompt.size()) + 1);
    EXPECT_EQ(at_prompt.shape, CursorShape::hidden);
}

struct FatalCase {
    const char* name;
    std::function<void(const TempDir&)> setup;
    std::deque<Keys> script;
    std::vector<std::string> rows;  // at the final key prompt
    std::function<void(const TempDir&)> check;
};

const std::string one_sub = list_of({{"ECHO", "HB100", "-----", "Gardening under glass"}});
const std::string long_line = std::string(32767, 'x') + "\r\n";

const FatalCase fatal_cases[] = {
    {"DirectoryAsSubs2",
     [](const TempDir& d) {
         d.write("SUBS.1", one_sub);
         fs::create_directory(d.file("SUBS.2"));
     },
     {keys(" "), keys("falcon\r")},
     {banner("SUBS.1"), "", report("Path/File access error", "0002:0038"), "", final_prompt},
     [](const TempDir& d) {
         EXPECT_EQ(d.read("SUBS.1"), one_sub);
         EXPECT_TRUE(fs::is_directory(d.file("SUBS.2")));
         for (const char* name : {"SUBS.3", "SUBS.4", "SUBS.5", "SUBS.LST"}) EXPECT_FALSE(d.exists(name)) << name;
     }},
    {"LineTooLongWhileSubs4IsOpen",
     [](const TempDir& d) {
         for (const char* name : {"SUBS.1", "SUBS.2", "SUBS.3"}) d.write(name, "");
         d.write("SUBS.4", long_line);
     },
     {keys(" "), keys("falcon\r")},
     {banner("SUBS.1"), banner("SUBS.2"), banner("SUBS.3"), banner("SUBS.4"), "",
      report("File already open", "0004:003C"), "", final_prompt},
     [](const TempDir& d) {
         EXPECT_EQ(d.read("SUBS.4"), long_line);
         EXPECT_FALSE(d.exists("SUBS.5"));
     }},
    // The input ends at the first prompt: 62, and the recovery finds no list
    // file name yet.
    {"InputEndsAtTheFirstPrompt", [](const TempDir&) {},
     {keys(" ")},
     {subject_prompt, report("Bad file name or number", "0000:0024"), "", final_prompt},
     [](const TempDir& d) {
         for (const std::string& name : all_list_files) EXPECT_FALSE(d.exists(name)) << name;
     }},
    // At a later prompt the retry, prompt and all, fails again with 62: the
    // cycle ends with its report, and SUBS.LST, opened for writing by the
    // recovery, is kept.
    {"InputEndsAtALaterPrompt",
     [](const TempDir& d) {
         write_all_empty(d);
         d.write("SUBS.LST", one_sub);
     },
     {keys(" "), keys("zzz\r"), keys(" ")},
     {subject_prompt + " What SUBJECT do you wish", " to search for (Enter to Quit)?",
      report("Input past end of file", "0000:0024"), "", final_prompt},
     [](const TempDir& d) { EXPECT_EQ(d.read("SUBS.LST"), one_sub); }},
};

struct FatalEnd : FlowTest, ::testing::WithParamInterface<FatalCase> {};

TEST_P(FatalEnd, ReportsTheFailureAndAsksForTheFinalKey) {
    GetParam().setup(dir);
    run(GetParam().script);
    expect_final_prompt(GetParam().rows);
    EXPECT_EQ(end.row, int(GetParam().rows.size()) + 1) << "a line end after the final key";
    EXPECT_EQ(end.col, 1);
    GetParam().check(dir);
}

INSTANTIATE_TEST_SUITE_P(Failures, FatalEnd, ::testing::ValuesIn(fatal_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// What root can read and write past: shown by an ordinary user.
const FatalCase permission_cases[] = {
    {"UnreadableSubs3",
     [](const TempDir& d) {
         for (const char* name : {"SUBS.1", "SUBS.2"}) d.write(name, "");
         d.write("SUBS.3", one_sub);
         chmod(d.file("SUBS.3").c_str(), 0);
     },
     {keys(" "), keys("falcon\r")},
     {banner("SUBS.1"), banner("SUBS.2"), "", report("Permission denied", "0003:0038"), "", final_prompt},
     [](const TempDir& d) {
         EXPECT_EQ(fs::status(d.file("SUBS.3")).permissions(), fs::perms::none);
         chmod(d.file("SUBS.3").c_str(), 0600);  // so that an ordinary owner can look
         EXPECT_EQ(d.read("SUBS.3"), one_sub);
         EXPECT_FALSE(d.exists("SUBS.4"));
     }},
    // Opens for writing but never for reading: the recovery works, the retry
    // fails the same way, and that ends it.
    {"WriteOnlySubs2",
     [](const TempDir& d) {
         write_all_empty(d);
         d.write("SUBS.2", one_sub);
         chmod(d.file("SUBS.2").c_str(), 0200);
     },
     {keys(" "), keys("falcon\r")},
     {banner("SUBS.1"), "", report("Permission denied", "0002:0038"), "", final_prompt},
     [](const TempDir& d) {
         chmod(d.file("SUBS.2").c_str(), 0600);
         EXPECT_EQ(d.read("SUBS.2"), one_sub);
     }},
    {"MissingSubs1InAnUnwritableDirectory",
     [](const TempDir& d) { chmod(d.path.c_str(), 0555); },
     {keys(" "), keys("falcon\r")},
     {banner("SUBS.1"), "", report("Permission denied", "0001:0038"), "", final_prompt},
     [](const TempDir& d) { EXPECT_FALSE(d.exists("SUBS.1")); }},
};

struct PermissionEnd : FlowTest, ::testing::WithParamInterface<FatalCase> {};

TEST_P(PermissionEnd, ReportsPermissionDeniedAndKeepsTheFiles) {
    chmod(dir.path.c_str(), 0777);  // open to the ordinary user
    GetParam().setup(dir);
    run_unprivileged([&] {
        run(GetParam().script);
        expect_final_prompt(GetParam().rows);
    });
    GetParam().check(dir);
}

INSTANTIATE_TEST_SUITE_P(Failures, PermissionEnd, ::testing::ValuesIn(permission_cases),
                         [](const auto& info) { return std::string(info.param.name); });

struct BreakCase {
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
    dir.write("SUBS.1", list_of(seven));
    run(GetParam().script);
    expect_final_prompt(GetParam().rows);
    EXPECT_EQ(dir.read("SUBS.1"), list_of(seven));
    EXPECT_FALSE(dir.exists("SUBS.2")) << "no list file after the one being searched is touched";
}

INSTANTIATE_TEST_SUITE_P(Breaks, BreakEnd, ::testing::ValuesIn(break_cases),
                         [](const auto& info) { return std::string(info.param.name); });

using Ends = FlowTest;

TEST_F(Ends, CtrlBreakDoesNotEndTheEndOfSearchWait) {
    write_all_empty(dir);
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
    EXPECT_NE(flow_output.find("Quit)? *Break*"), std::string::npos) << flow_output;
    EXPECT_EQ(flow_output.find(final_prompt), std::string::npos);
    EXPECT_EQ(end.trimmed(2), "");
}

TEST_F(Ends, FinalKeyPromptIsLeftOutWhenInputIsRedirected) {
    input_redirected = true;
    dir.write("SUBS.1", "");
    fs::create_directory(dir.file("SUBS.2"));
    run({keys(" "), keys("falcon\r")});
    EXPECT_EQ(end.trimmed(3), report("Path/File access error", "0002:0038"));
    EXPECT_EQ(end.trimmed(5), "");
    EXPECT_EQ(end.row, 4);
}

}  // namespace
