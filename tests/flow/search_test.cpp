// Whole searches: banners in table order, reports, the page pause with its
// counter running across files, the end-of-search report, and the list files
// left on disk.
#include <sys/stat.h>

#include <filesystem>

#include "flow_harness.h"
#include "list_fixtures.h"

namespace {

namespace fs = std::filesystem;

const std::string pause_line = "              Hit any key to continue - CTRL + Break to Exit";
const std::string end_prompt = "                         Hit almost any key to continue";
const std::string subject_prompt = "What SUBJECT do you wish to search for (Enter to Quit)? ";

std::string banner(const std::string& name) { return "Searching......" + name; }

// The rows from row 1 down, without trailing spaces; every row below is blank.
void expect_rows(const Shot& shot, const std::vector<std::string>& rows) {
    for (int r = 1; r <= screen_rows; ++r) {
        std::string want = r <= int(rows.size()) ? rows[r - 1] : "";
        EXPECT_EQ(shot.trimmed(r), want) << "row " << r;
    }
}

std::vector<std::string> end_of_search(const std::string& subject) {
    return {"", "End of Search for: " + subject, "", end_prompt};
}

using Search = FlowTest;

// Four reports from SUBS.1 and three from SUBS.2: the seventh, in SUBS.2,
// fills the page, and the fresh page starts with SUBS.2's banner.
TEST_F(Search, PagePauseCountsAcrossFilesAndRestartsWithTheCurrentBanner) {
    const Sub decoy = {"ECHO", "HB900", "-----", " falconry, but column 21 is a space"};
    dir.write("SUBS.1", list_of({falconry_sub(1), decoy, falconry_sub(2), falconry_sub(3), falconry_sub(4)}));
    dir.write("SUBS.2", list_of({falconry_sub(5), falconry_sub(6), falconry_sub(7)}));
    for (const char* name : {"SUBS.3", "SUBS.4", "SUBS.5", "SUBS.LST"}) dir.write(name, "");

    run({keys(" "), keys("FALCON\r"), keys(" "), keys(" "), keys("\r")});
    ASSERT_EQ(flow_waits.size(), 5u);

    // Written: banner, four reports, banner, three reports, the pause line;
    // the pause line's line end on row 24 scrolls the first banner away.
    std::vector<std::string> written = {banner("SUBS.1")};
    for (int n = 1; n <= 7; ++n) {
        if (n == 5) written.push_back(banner("SUBS.2"));
        for (const std::string& row : falconry_sub(n).report()) written.push_back(row);
    }
    written.push_back(pause_line);
    ASSERT_EQ(written.size(), 24u);
    const Shot& paused = wait(2);
    expect_rows(paused, std::vector<std::string>(written.begin() + 1, written.end()));
    EXPECT_EQ(paused.attr[12][0], 0x94) << "the SUBS.2 banner blinks red on blue";
    EXPECT_EQ(paused.attr[13][0], 0x1E) << "reports are yellow on blue";
    EXPECT_EQ(paused.attr[22][20], 0x94) << "the pause line blinks red on blue";
    EXPECT_EQ(paused.row, 24);
    EXPECT_EQ(paused.col, 1);

    std::vector<std::string> fresh = {banner("SUBS.2"), banner("SUBS.3"), banner("SUBS.4"), banner("SUBS.5"),
                                      banner("SUBS.LST")};
    for (const std::string& row : end_of_search("FALCON")) fresh.push_back(row);
    expect_rows(wait(3), fresh);
    EXPECT_EQ(wait(3).row, 10);
    EXPECT_EQ(wait(3).col, 1);
    EXPECT_EQ(wait(3).attr[6][0], 0x1E) << "the end-of-search report is yellow on blue";
    EXPECT_EQ(wait(4).trimmed(1), subject_prompt.substr(0, subject_prompt.size() - 1));
}

// Each case ends with the same screen: six banners and the report, twice.
struct NoReportCase {
    const char* name;
    std::function<void(const TempDir&)> setup;
    std::function<void(const TempDir&)> check;  // the network directory afterwards
};

void expect_empty_file(const TempDir& dir, const std::string& name) {
    ASSERT_TRUE(fs::is_regular_file(dir.file(name))) << name;
    EXPECT_EQ(fs::file_size(dir.file(name)), 0u) << name;
}

const std::string plain_list = list_of({{"ECHO", "HB100", "-----", "Gardening under glass"}});

const NoReportCase no_report_cases[] = {
    {"MissingSubs3IsCreatedEmpty",
     [](const TempDir& d) {
         for (const std::string& name : all_list_files)
             if (name != "SUBS.3") d.write(name, plain_list);
     },
     [](const TempDir& d) {
         expect_empty_file(d, "SUBS.3");
         for (const std::string& name : all_list_files)
             if (name != "SUBS.3") {
                 EXPECT_EQ(d.read(name), plain_list) << name;
             }
     }},
    {"AllSixMissingAreCreatedEmpty", [](const TempDir&) {},
     [](const TempDir& d) {
         for (const std::string& name : all_list_files) expect_empty_file(d, name);
     }},
    // A link to a regular file elsewhere is read like the file itself.
    {"SymlinkToAnEmptyFileIsRead",
     [](const TempDir& d) {
         fs::create_directory(d.file("elsewhere"));
         d.write("elsewhere/list", "");
         fs::create_symlink("elsewhere/list", d.file("SUBS.1"));
         for (const std::string& name : all_list_files)
             if (name != "SUBS.1") d.write(name, "");
     },
     [](const TempDir& d) {
         EXPECT_TRUE(fs::is_symlink(d.file("SUBS.1")));
         EXPECT_EQ(d.read("elsewhere/list"), "");
     }},
};

struct SearchWithoutReports : FlowTest, ::testing::WithParamInterface<NoReportCase> {};

TEST_P(SearchWithoutReports, ShowsOnlyBannersAndLeavesTheFilesRight) {
    GetParam().setup(dir);
    run({keys(" "), keys("zzz\r"), keys(" "), keys("zzz\r"), keys(" "), keys("\r")});
    ASSERT_EQ(flow_waits.size(), 6u);
    std::vector<std::string> rows;
    for (const std::string& name : all_list_files) rows.push_back(banner(name));
    for (const std::string& row : end_of_search("zzz")) rows.push_back(row);
    for (std::size_t search : {2u, 4u}) {
        SCOPED_TRACE("search " + std::to_string(search / 2));
        expect_rows(wait(search), rows);
        EXPECT_EQ(wait(search).row, 11);
    }
    GetParam().check(dir);
}

INSTANTIATE_TEST_SUITE_P(Files, SearchWithoutReports, ::testing::ValuesIn(no_report_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// The subject is searched for as typed: a single space is a subject, and
// every new search starts its page count at 0.
TEST_F(Search, SpaceIsASubjectAndEachSearchCountsItsPageAfresh) {
    std::vector<Sub> six;
    for (int n = 1; n <= 6; ++n) six.push_back(falconry_sub(n));
    dir.write("SUBS.1", list_of(six));
    for (const std::string& name : all_list_files)
        if (name != "SUBS.1") dir.write(name, "");
    run({keys(" "), keys(" \r"), keys(" "), keys(" \r"), keys(" "), keys("\r")});
    ASSERT_EQ(flow_waits.size(), 6u);
    for (std::size_t search : {2u, 4u}) {
        SCOPED_TRACE("search " + std::to_string(search / 2));
        // Six reports (counter 18) never pause; 28 rows written scroll by 5.
        EXPECT_EQ(wait(search).trimmed(21), "End of Search for:");
        EXPECT_EQ(wait(search).trimmed(23), end_prompt);
        EXPECT_EQ(wait(search).trimmed(24), "");
    }
}

}  // namespace
