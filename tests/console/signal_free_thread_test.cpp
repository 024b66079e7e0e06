#include "console/signal_free_thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <pthread.h>
#include <unistd.h>

namespace {

std::atomic<bool> taken_on_main{false}, taken_elsewhere{false};
pthread_t main_thread;

void note_taker(int) {
    if (pthread_equal(pthread_self(), main_thread)) taken_on_main = true;
    else taken_elsewhere = true;
}

// A signal sent to the process while the program's thread holds it back
// waits for that thread; the other thread, busy all the while, never takes
// it (a stop's handler run there would take the terminal again before the
// stop).
TEST(SignalFreeThread, ASignalSentToTheProcessWaitsForTheProgramsThread) {
    main_thread = pthread_self();
    taken_on_main = taken_elsewhere = false;
    struct sigaction mine {
    }, before{};
    mine.sa_handler = note_taker;
    sigemptyset(&mine.sa_mask);
    sigaction(SIGUSR1, &mine, &before);
    std::atomic<bool> stop{false};
    std::thread busy = signal_free_thread([&] {
        while (!stop.load()) {
        }
    });
    // Held back here only once the thread is made, which would otherwise
    // have the maker's mask.
    sigset_t usr1, unblocked;
    sigemptyset(&usr1);
    sigaddset(&usr1, SIGUSR1);
    pthread_sigmask(SIG_BLOCK, &usr1, &unblocked);
    kill(getpid(), SIGUSR1);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(taken_elsewhere.load()) << "taken by the other thread";
    pthread_sigmask(SIG_SETMASK, &unblocked, nullptr);  // delivered here, now
    EXPECT_TRUE(taken_on_main.load());
    stop = true;
    busy.join();
    sigaction(SIGUSR1, &before, nullptr);
}

// The faults a thread's own work raises stay open to it, as SIGXFSZ (ignored
// by the program); everything else is blocked from its first instruction. The
// maker's own mask is as it was.
TEST(SignalFreeThread, BlocksAllButItsOwnFaults) {
    sigset_t maker_before, maker_after, in_thread;
    pthread_sigmask(SIG_SETMASK, nullptr, &maker_before);
    std::thread t = signal_free_thread([&] { pthread_sigmask(SIG_SETMASK, nullptr, &in_thread); });
    t.join();
    pthread_sigmask(SIG_SETMASK, nullptr, &maker_after);
    const struct {
        int sig;
        bool blocked;
    } rows[] = {
        {SIGTSTP, true},  {SIGCONT, true}, {SIGINT, true},  {SIGTERM, true},  {SIGHUP, true},
        {SIGWINCH, true}, {SIGPIPE, true}, {SIGUSR1, true}, {SIGRTMIN, true}, {SIGSEGV, false},
        {SIGBUS, false},  {SIGFPE, false}, {SIGILL, false}, {SIGXFSZ, false},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(sigismember(&in_thread, r.sig) == 1, r.blocked) << "signal " << r.sig;
        EXPECT_EQ(sigismember(&maker_after, r.sig), sigismember(&maker_before, r.sig)) << "signal " << r.sig;
    }
}

}  // namespace
