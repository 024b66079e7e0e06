// The list file seen through mapped windows: every byte handed over across
// the seams, and a file that shrinks during the scan stops it with failure 57,
// never a fault, and never a report of a line that is no longer there.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <unistd.h>

#include "console/failure.h"
#include "flow/file_channel.h"
#include "flow/mapped_list_file.h"
#include "scan/report_finder.h"
#include "support/temp_dir.h"

namespace {

// Numbered lines, each reported for "golf": a report names where it stood.
std::string numbered_lines(int count) {
    std::string out;
    for (int k = 0; k < count; ++k) {
        std::string number = std::to_string(100000 + k);
        out += "ECHO    HOST1 FLAGS Golf line " + number + " of the test file\r\n";
    }
    return out;
}

struct MappedListFile : ::testing::Test {
    TempDir dir;
    std::size_t saved_window = list_window_size;
    void SetUp() override { list_window_size = 2 * static_cast<std::size_t>(sysconf(_SC_PAGESIZE)); }
    void TearDown() override {
        close_list_file();
        list_window_size = saved_window;
    }
};

struct Outcome {
    std::vector<std::string> lines;
    int failure = 0;
};

Outcome scan(ListSource& source) {
    ListReader reader;
    open_list_reader(reader, source);
    Outcome out;
    try {
        SubsLine line;
        while (next_reported_line(reader, "golf", line)) out.lines.push_back(line);
    } catch (const Failure& f) {
        out.failure = f.number;
    }
    return out;
}

TEST_F(MappedListFile, ReportsEveryLineAcrossTheWindowSeams) {
    // Past 2 MiB, so that windows start at every place in the alignment.
    const std::string bytes = numbered_lines(40000);
    dir.write("SUBS.1", bytes);
    open_list_file(dir.file("SUBS.1"));
    ListSource source = list_file_source();
    ASSERT_TRUE(source.map) << "a regular file is mapped";
    Outcome got = scan(source);
    EXPECT_EQ(got.failure, 0);
    ASSERT_EQ(got.lines.size(), 40000u);
    for (std::size_t k = 0; k < got.lines.size(); ++k)
        ASSERT_EQ(got.lines[k] + "\r\n", bytes.substr(k * (bytes.size() / 40000), bytes.size() / 40000));
}

TEST_F(MappedListFile, AnEmptyFileIsRead) {
    dir.write("SUBS.1", "");
    open_list_file(dir.file("SUBS.1"));
    ListSource source = list_file_source();
    EXPECT_FALSE(source.map);
    EXPECT_EQ(scan(source).lines.size(), 0u);
}

TEST_F(MappedListFile, AFileThatShrinksUnderTheScanFailsWith57) {
    const std::string bytes = numbered_lines(600);  // 60 bytes a line, about nine pages
    const std::size_t line_size = bytes.size() / 600;
    const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    struct Case {
        const char* what;
        int after_window;      // cut once this window is handed out (1 the first, 0 the last)
        std::size_t cut;       // the file's new size
    } cases[] = {
        // The pages behind the cut vanish from the window being read.
        {"inside the window in hand, past its first page", 1, page + 100},
        {"to nothing", 2, 0},
        // The next window's look at the file sees it, however far behind.
        {"in a window not yet mapped", 1, 5 * page},
        // Inside the last page: no page vanishes, the end is looked at again.
        {"inside the last page", 0, bytes.size() - 7},
    };
    for (const Case& c : cases) {
        dir.write("SUBS.1", bytes);
        open_list_file(dir.file("SUBS.1"));
        ListSource mapped = list_file_source();
        ASSERT_TRUE(mapped.map);
        int windows = 0;
        bool cut = false;
        const std::string path = dir.file("SUBS.1");
        ListSource source = mapped;
        source.map = [&](std::uint64_t offset) {
            ListWindow window = mapped.map(offset);
            ++windows;
            if (!cut && (windows == c.after_window || (c.after_window == 0 && window.last))) {
                cut = true;
                EXPECT_EQ(truncate(path.c_str(), static_cast<off_t>(c.cut)), 0);
            }
            return window;
        };
        Outcome got = scan(source);
        EXPECT_EQ(got.failure, 57) << c.what;
        // Only whole lines before the cut, in order.
        EXPECT_LE(got.lines.size() * line_size, c.cut) << c.what;
        for (std::size_t k = 0; k < got.lines.size(); ++k)
            EXPECT_EQ(got.lines[k] + "\r\n", bytes.substr(k * line_size, line_size)) << c.what;
        close_list_file();
    }
}

}  // namespace
