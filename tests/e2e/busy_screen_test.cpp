// The screen keeps up while the program is busy: what a search has drawn
// before a long scan reaches the terminal during the scan, not after it.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include <unistd.h>

#include "e2e_network.h"
#include "support/pty_run.h"
#include "support/temp_dir.h"

namespace {

using namespace e2e;

// On a full-screen terminal and on a dumb one (an editor's shell buffer),
// which gets the rows the program is done with while it is busy.
TEST(BusyScreen, TheBannerShowsWhileALongListFileIsScanned) {
    const struct {
        const char* what;
        std::vector<std::string> env;
    } terminals[] = {
        {"xterm", {}},
        {"dumb", {"TERM=dumb"}},
        {"an Emacs shell buffer", {"TERM=dumb", "INSIDE_EMACS=29.1,comint"}},
    };
    for (const auto& term : terminals) {
        SCOPED_TRACE(term.what);
        TempDir dir;
        for (const std::string& name : all_list_files) dir.write(name, "");
        // A quarter of a gigabyte of NULs with no disk behind them: one empty line that
        // takes the scan a while, and changes nothing on the screen meanwhile.
        ASSERT_EQ(truncate(dir.file("SUBS.1").c_str(), off_t{256} << 20), 0);
        PtyOptions opt;
        opt.cwd = dir.path;
        opt.env = term.env;
        PtyRun run(opt);
        const VtermScreen& s = run.screen();
        ASSERT_TRUE(run.wait_for_text(title_prompt)) << s.text();
        run.send("x");
        ASSERT_TRUE(run.wait_for_text(subject_prompt)) << s.text();

        run.send("kite\r");
        const auto enter = std::chrono::steady_clock::now();
        ASSERT_TRUE(run.wait_until([&] { return s.shows(banner("SUBS.1")); })) << s.text();
        const auto shown = std::chrono::steady_clock::now();
        // Still in the first file's scan: no later banner has been written yet.
        EXPECT_FALSE(s.shows(banner("SUBS.2"))) << "the banner came only after the scan\n" << s.text();
        std::printf(
            "%s: banner on screen %lld ms after Enter\n", term.what,
            static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(shown - enter).count()));

        ASSERT_TRUE(run.wait_for_text("End of Search for: kite")) << s.text();
        run.send("q");
        ASSERT_TRUE(run.wait_for_text(subject_prompt)) << s.text();
        run.send("\r");
        ASSERT_TRUE(run.wait_for_exit()) << s.text();
        EXPECT_EQ(run.exit_code(), 0);
    }
}

}  // namespace
