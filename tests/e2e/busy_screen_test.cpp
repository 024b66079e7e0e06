// The screen keeps up while the program is busy: what a search has drawn
// before a long scan reaches the terminal during the scan, not after it.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>

#include <unistd.h>

#include "e2e_network.h"
#include "support/pty_run.h"
#include "support/temp_dir.h"

namespace {

using namespace e2e;

TEST(BusyScreen, TheBannerShowsWhileALongListFileIsScanned) {
    TempDir dir;
    for (const std::string& name : all_list_files) dir.write(name, "");
    // A quarter of a gigabyte of NULs with no disk behind them: one empty line that
    // takes the scan a while, and changes nothing on the screen meanwhile.
    ASSERT_EQ(truncate(dir.file("SUBS.1").c_str(), off_t{256} << 20), 0);
    PtyOptions opt;
    opt.cwd = dir.path;
    PtyRun run(opt);
    const VtermScreen& s = run.screen();
    ASSERT_TRUE(run.wait_for_text(title_prompt)) << s.text();
    run.send("x");
    ASSERT_TRUE(run.wait_for_text(subject_prompt)) << s.text();

    run.send("kite\r");
    const auto enter = std::chrono::steady_clock::now();
    ASSERT_TRUE(run.wait_until([&] { return s.row_text(1).rfind(banner("SUBS.1"), 0) == 0; })) << s.text();
    const auto shown = std::chrono::steady_clock::now();
    // Still in the first file's scan: no later banner has been written yet.
    EXPECT_FALSE(s.shows(banner("SUBS.2"))) << "the banner came only after the scan\n" << s.text();
    std::printf("banner on screen %lld ms after Enter\n",
                static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(shown - enter).count()));

    ASSERT_TRUE(run.wait_for_text("End of Search for: kite")) << s.text();
    run.send("q");
    ASSERT_TRUE(run.wait_for_text(subject_prompt)) << s.text();
    run.send("\r");
    ASSERT_TRUE(run.wait_for_exit()) << s.text();
    EXPECT_EQ(run.exit_code(), 0);
}

}  // namespace
