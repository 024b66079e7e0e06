// A terminal that stops reading (flow control, a stuck connection) holds the
// program in no write: SIGTERM and SIGHUP end it as they would anyway, and a
// break (SIGINT), which could not even show "*Break*", ends it by the signal
// a second later. The terminal's settings are given back; the bytes that
// would restore its cursor and colours are given up.
#include <gtest/gtest.h>

#include <csignal>
#include <time.h>

#include "e2e_network.h"

namespace {

using namespace e2e;

void sleep_ms(int ms) {
    timespec t{ms / 1000, (ms % 1000) * 1000000L};
    nanosleep(&t, nullptr);
}

// Resizes ask for whole new frames, which nobody reads: the pty's buffers
// fill and the program's writes have to wait.
void stall_the_terminal(PtyRun& run) {
    for (int k = 0; k < 80; ++k) {
        run.resize(k % 2 ? 30 : 25, k % 2 ? 100 : 80);
        sleep_ms(10);
    }
    sleep_ms(300);
}

bool ends_without_reading(PtyRun& run, int within_ms) {
    for (int waited = 0; waited < within_ms; waited += 20) {
        if (!run.running()) return true;
        sleep_ms(20);
    }
    return !run.running();
}

TEST(StalledTerminal, EndingSignalsEndTheProgramWithOutputPending) {
    for (int sig : {SIGTERM, SIGHUP, SIGINT}) {
        SCOPED_TRACE(strsignal(sig));
        TempDir dir;
        PtyRun run(in_dir(dir));
        ASSERT_TRUE(run.wait_for_text(title_prompt)) << run.screen().text();
        run.send("x");
        ASSERT_TRUE(run.wait_for_text(subject_prompt)) << run.screen().text();
        stall_the_terminal(run);
        ASSERT_TRUE(run.running());
        run.send_signal(sig);
        // A bound far above the second it takes, and far below for ever.
        ASSERT_TRUE(ends_without_reading(run, 8000)) << "still held in a write";
        EXPECT_EQ(run.exit_signal(), sig);
        EXPECT_EQ(run.termios_difference(), "");
    }
}

}  // namespace
