// Whole redirected runs under the limits a shell's ulimit sets: a file-size
// limit on the output is a refused write like any other, and an address
// space too small for the list file's mapping window changes nothing.
#include <gtest/gtest.h>

#include "e2e_network.h"
#include "e2e_output.h"
#include "e2e_redirected.h"

namespace {

using namespace e2e;

const std::string search_keys = title_keys + "kite\r" + "cd" + "ef" + "\r";

// Past the limit the write fails with EFBIG instead of the program being
// killed by SIGXFSZ: the output stops at the limit, the report of 57 goes to
// standard error (which starts empty, so it fits) and the status is 1.
TEST(ResourceLimits, AFileSizeLimitOnTheOutputIsADeviceError) {
    TempDir dir;
    write_kite_network(dir);
    const RedirectedRun whole = run_redirected(dir, search_keys);
    ASSERT_TRUE(whole.ended);
    constexpr rlim_t limit = 1000;
    ASSERT_GT(whole.output.size(), limit);
    Streams limited;
    limited.limits = {{RLIMIT_FSIZE, limit}};
    const RedirectedRun run = run_redirected(dir, search_keys, limited);
    ASSERT_TRUE(run.ended) << "still running";
    EXPECT_EQ(run.exit_signal, 0) << "no death by SIGXFSZ";
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.output, whole.output.substr(0, limit));
    ASSERT_GE(run.errors.size(), 4u);
    EXPECT_EQ(run.errors.substr(0, 2), "\r\n");
    EXPECT_TRUE(is_fatal_line(run.errors.substr(2, run.errors.size() - 4), "Device I/O error")) << run.errors;
}

// 44 MB leaves no room for the window's reservation beside the program and
// its player thread: the files are read instead, with the same output. 12 MB
// leaves none for the player thread's stack, and with the task limit reached
// no thread can be made at all: the tune goes silent on its own times, and
// the rest is the same. The sanitizers reserve
// terabytes of address space and make threads of their own, so their build
// cannot run under either limit.
#if !defined(__SANITIZE_ADDRESS__)
TEST(ResourceLimits, ASmallAddressSpaceOrNoThreadSearchesAsAnyOther) {
    TempDir dir;
    write_kite_network(dir);
    // One list file bigger than a read, the match far behind its first block.
    std::string filler;
    for (int k = 0; filler.size() < (3 << 20); ++k)
        filler += "ECHO    FL" + std::to_string(100 + k % 900) + " A---- Filler line about nothing much\r\n";
    dir.write("SUBS.3", filler + list_of({kite_sub(8)}));
    const RedirectedRun whole = run_redirected(dir, search_keys);
    ASSERT_TRUE(whole.ended);
    ASSERT_EQ(whole.exit_code, 0);
    Streams small_space, no_room_for_a_thread, no_thread;
    small_space.limits = {{RLIMIT_AS, rlim_t{44} << 20}};
    no_room_for_a_thread.limits = {{RLIMIT_AS, rlim_t{12} << 20}};
    no_thread.task_limit = true;
    for (const Streams& limited : {small_space, no_room_for_a_thread, no_thread}) {
        SCOPED_TRACE(limited.task_limit ? "the task limit reached"
                                        : std::to_string(limited.limits[0].second >> 20) + " MB of address space");
        const RedirectedRun run = run_redirected(dir, search_keys, limited);
        ASSERT_TRUE(run.ended) << "still running";
        if (run.exit_code == 123) GTEST_SKIP() << "cannot run as a user of its own with a task limit";
        EXPECT_EQ(run.exit_signal, 0);
        EXPECT_EQ(run.exit_code, 0);
        EXPECT_EQ(run.errors, "");
        EXPECT_EQ(run.output, whole.output);
    }
}
#endif

}  // namespace
