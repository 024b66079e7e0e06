// The list file seen through mapped windows: every byte handed over across
// the seams, and a file that shrinks during the scan stops it with failure 57,
// never a fault, and never a report of a line that is no longer there.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include <csignal>
#include <fstream>
#include <functional>

#include <fcntl.h>
#include <sys/resource.h>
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
    std::size_t saved_helpers = list_scan_helpers;
    std::size_t saved_piece = list_piece_size;
    void SetUp() override {
        list_window_size = 2 * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
        list_scan_helpers = 0;
    }
    void TearDown() override {
        close_list_file();
        list_window_size = saved_window;
        list_scan_helpers = saved_helpers;
        list_piece_size = saved_piece;
    }
};

// The scan alone, and with helper threads that search pieces of two pages
// ahead, each through a window of its own.
struct Helpers {
    const char* what;
    std::size_t helpers;
};
constexpr Helpers helper_counts[] = {{"alone", 0}, {"with three helpers", 3}};
void use_helpers(const Helpers& h) {
    list_scan_helpers = h.helpers;
    list_piece_size = 2 * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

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
    for (const Helpers& h : helper_counts) {
        SCOPED_TRACE(h.what);
        use_helpers(h);
        open_list_file(dir.file("SUBS.1"));
        ListSource source = list_file_source();
        ASSERT_TRUE(source.map) << "a regular file is mapped";
        // A 32-bit process has no room to map a list file whole for them.
        EXPECT_EQ(static_cast<bool>(source.map_slot), h.helpers > 0 && sizeof(void*) == 8);
        Outcome got = scan(source);
        EXPECT_EQ(got.failure, 0);
        ASSERT_EQ(got.lines.size(), 40000u);
        for (std::size_t k = 0; k < got.lines.size(); ++k)
            ASSERT_EQ(got.lines[k] + "\r\n", bytes.substr(k * (bytes.size() / 40000), bytes.size() / 40000));
    }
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
    for (const Helpers& h : helper_counts)
        for (const Case& c : cases) {
            SCOPED_TRACE(h.what);
            use_helpers(h);
            dir.write("SUBS.1", bytes);
            open_list_file(dir.file("SUBS.1"));
            ListSource mapped = list_file_source();
            ASSERT_TRUE(mapped.map);
            std::atomic<int> windows = 0;
            std::atomic<bool> cut = false;
            const std::string path = dir.file("SUBS.1");
            ListSource source = mapped;
            // The scan's windows and the helpers' count alike.
            auto after_window = [&](const ListWindow& window) {
                const int n = ++windows;
                if ((n == c.after_window || (c.after_window == 0 && window.last)) && !cut.exchange(true)) {
                    EXPECT_EQ(truncate(path.c_str(), static_cast<off_t>(c.cut)), 0);
                }
                return window;
            };
            source.map = [&](std::uint64_t offset) { return after_window(mapped.map(offset)); };
            if (mapped.map_slot) {
                source.map_slot = [&](std::size_t slot, std::uint64_t offset, std::size_t length) {
                    ListWindow window = mapped.map_slot(slot, offset, length);
                    return length == 0 ? window : after_window(window);
                };
            }
            Outcome got = scan(source);
            EXPECT_EQ(got.failure, 57) << c.what;
            // Only whole lines of the file as it was, in order; alone, only those
            // before the cut. (Helpers read on while a window is handed out and
            // the file is cut: what they read before it was still there.)
            if (h.helpers == 0) {
                EXPECT_LE(got.lines.size() * line_size, c.cut) << c.what;
            }
            EXPECT_LE(got.lines.size(), 600u) << c.what;
            for (std::size_t k = 0; k < got.lines.size(); ++k)
                EXPECT_EQ(got.lines[k] + "\r\n", bytes.substr(k * line_size, line_size)) << c.what;
            close_list_file();
        }
}

// A file over 4 GiB, sparse: NULs (left out of the lines they stand in) up
// to a line past the 4 GiB mark, seen through windows and read alike. Every
// offset and size is 64 bits wide on every build, 32-bit ones included.
TEST_F(MappedListFile, AMatchPastFourGigabytesIsFound) {
    list_window_size = 32 << 20;
    const std::string path = dir.file("SUBS.1");
    dir.write("SUBS.1", "ECHO    HOST1 FLAGS Golf before the gap\r\n");
    const std::uint64_t far = (std::uint64_t{1} << 32) + 12345;
    const std::string tail = "\r\nECHO    HOST2 FLAGS Golf past four gigabytes\r\n";
    {
        int fd = ::open(path.c_str(), O_WRONLY);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(pwrite(fd, tail.data(), tail.size(), static_cast<off_t>(far)), static_cast<ssize_t>(tail.size()));
        ::close(fd);
    }
    const std::vector<std::string> expected = {"ECHO    HOST1 FLAGS Golf before the gap",
                                               "ECHO    HOST2 FLAGS Golf past four gigabytes"};
    open_list_file(path);
    {
        ListSource mapped = list_file_source();
        ASSERT_TRUE(mapped.map);
        Outcome got = scan(mapped);
        EXPECT_EQ(got.failure, 0);
        EXPECT_EQ(got.lines, expected) << "mapped";
    }
    close_list_file();
    int fd = ::open(path.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    ListSource read_source{[fd](std::uint8_t* buf, std::size_t size) {
        ssize_t n = ::read(fd, buf, size);
        return n > 0 ? static_cast<std::size_t>(n) : 0;
    }};
    Outcome got = scan(read_source);
    ::close(fd);
    EXPECT_EQ(got.failure, 0);
    EXPECT_EQ(got.lines, expected) << "read";
}

// A SIGBUS that is not the window's own fault (one sent by kill, with no
// address) goes to whatever was there before the guard, here a test's
// handler; the guard stays armed behind it, for the truncation that comes
// later in the same scan and for every window of the next file.
siginfo_t passed_on{};
volatile std::sig_atomic_t passed_on_count = 0;
void count_passed_on(int, siginfo_t* info, void*) {
    passed_on = *info;
    passed_on_count = passed_on_count + 1;
}

// The mapped source of the open list file, which sends itself a SIGBUS as
// its first window is mapped and cuts the file at path to 100 bytes as its
// third is; a cut that fails sets *cut_failed.
ListSource signal_then_cut(const ListSource& mapped, const std::string& path, bool* cut_failed) {
    ListSource source = mapped;
    source.map = [mapped, path, cut_failed, windows = 0](std::uint64_t offset) mutable {
        ListWindow window = mapped.map(offset);
        ++windows;
        if (windows == 1) kill(getpid(), SIGBUS);
        if (windows == 3 && truncate(path.c_str(), 100) != 0) *cut_failed = true;
        return window;
    };
    return source;
}

TEST_F(MappedListFile, OnlyAFaultInsideTheWindowIsTheGuardsOwn) {
    struct sigaction mine {}, before {};
    mine.sa_sigaction = count_passed_on;
    sigemptyset(&mine.sa_mask);
    mine.sa_flags = SA_SIGINFO;
    sigaction(SIGBUS, &mine, &before);
    passed_on_count = 0;
    const std::string bytes = numbered_lines(600);
    const std::string path = dir.file("SUBS.1");
    for (int file = 1; file <= 2; ++file) {
        SCOPED_TRACE("file " + std::to_string(file));
        dir.write("SUBS.1", bytes);
        open_list_file(path);
        {
            ListSource mapped = list_file_source();
            ASSERT_TRUE(mapped.map);
            bool cut_failed = false;
            ListSource source = signal_then_cut(mapped, path, &cut_failed);
            Outcome got = scan(source);
            EXPECT_FALSE(cut_failed);
            EXPECT_EQ(passed_on_count, file) << "the sent signal is passed on, not swallowed";
            EXPECT_EQ(passed_on.si_code, SI_USER);
            EXPECT_EQ(got.failure, 57) << "the truncation after it is still caught";
        }
        close_list_file();
        struct sigaction now {};
        sigaction(SIGBUS, nullptr, &now);
        EXPECT_EQ(now.sa_sigaction, count_passed_on) << "the handler found is given back";
    }
    sigaction(SIGBUS, &before, nullptr);
}

// The same with the default action or SIGBUS ignored, in a child of its own:
// the sent signal kills as it would have, or is ignored, and the truncation
// after it is still failure 57, never a death by SIGBUS. The child is forked
// (not started afresh, which would make a directory of its own and die
// before removing it), so it scans the fixture's file, written again for
// each case since the one before cut it.
void scan_with_sent_signal_then_cut(const std::string& path, void (*action)(int)) {
    signal(SIGBUS, action);
    open_list_file(path);
    ListSource mapped = list_file_source();
    if (!mapped.map) _exit(2);
    bool cut_failed = false;
    ListSource source = signal_then_cut(mapped, path, &cut_failed);
    int failure = scan(source).failure;
    _exit(cut_failed ? 3 : failure);
}

TEST_F(MappedListFile, ASentSignalIsNeitherSwallowedNorDisarmsTheGuard) {
    GTEST_FLAG_SET(death_test_style, "fast");
    const std::string path = dir.file("SUBS.1");
    struct Case {
        void (*action)(int);
        std::function<bool(int)> ends;
    };
    const Case cases[] = {
        {SIG_DFL, ::testing::KilledBySignal(SIGBUS)},
        {SIG_IGN, ::testing::ExitedWithCode(57)},
    };
    for (const Case& c : cases) {
        dir.write("SUBS.1", numbered_lines(600));
        EXPECT_EXIT(scan_with_sent_signal_then_cut(path, c.action), c.ends, "");
    }
}

// Where the address space has no room for the window (ulimit -v, a small
// container), the file is read instead, with the same lines reported. The
// sanitizers reserve far more address space than any limit would leave.
#if !defined(__SANITIZE_ADDRESS__)
std::size_t address_space_in_use() {
    std::ifstream statm("/proc/self/statm");
    std::size_t pages = 0;
    statm >> pages;
    return pages * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

TEST_F(MappedListFile, WithoutRoomForTheWindowTheFileIsRead) {
    list_window_size = 32 << 20;
    const std::string bytes = numbered_lines(3000);
    dir.write("SUBS.1", bytes);
    open_list_file(dir.file("SUBS.1"));
    Outcome mapped_outcome;
    {
        ListSource mapped = list_file_source();
        ASSERT_TRUE(mapped.map);
        mapped_outcome = scan(mapped);
    }
    rlimit saved{};
    getrlimit(RLIMIT_AS, &saved);
    rlimit small{address_space_in_use() + (16 << 20), saved.rlim_max};
    ASSERT_EQ(setrlimit(RLIMIT_AS, &small), 0);
    open_list_file(dir.file("SUBS.1"));
    ListSource source = list_file_source();
    const bool mapped = static_cast<bool>(source.map);
    Outcome got = scan(source);
    setrlimit(RLIMIT_AS, &saved);
    EXPECT_FALSE(mapped);
    EXPECT_EQ(got.failure, 0);
    EXPECT_EQ(got.lines, mapped_outcome.lines);
    EXPECT_EQ(got.lines.size(), 3000u);
}
#endif

}  // namespace
