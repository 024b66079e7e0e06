#pragma once
// Threads beside the program's own that take no signal sent to the process.
// The program's thread takes every one, so that a handler (a stop's, an
// end's) never runs on another thread, beside the program's own writes, and
// a stop raised in it stops the process before it goes on. A new thread has
// the signal mask of the thread that makes it: the signals are held while it
// is made, so it has them blocked from its first instruction. Open to it stay
// the faults its own work may raise (SIGSEGV, SIGBUS, SIGFPE, SIGILL) and
// SIGXFSZ, which the program ignores.
#include <csignal>
#include <thread>
#include <utility>

// The calling thread's signals held as a new thread's are, until it ends.
struct SignalsHeldForNewThread {
    SignalsHeldForNewThread();
    ~SignalsHeldForNewThread();
    SignalsHeldForNewThread(const SignalsHeldForNewThread&) = delete;
    SignalsHeldForNewThread& operator=(const SignalsHeldForNewThread&) = delete;
    sigset_t before;
};

// std::thread(f), with the signals blocked in it; throws as std::thread does.
template <class F>
std::thread signal_free_thread(F&& f) {
    SignalsHeldForNewThread held;
    return std::thread(std::forward<F>(f));
}
