/*
 * Blocks the calling thread's signals, then restores its earlier mask.
 */
#include "console/signal_free_thread.h"

#include <pthread.h>

SignalsHeldForNewThread::SignalsHeldForNewThread() {
    sigset_t held;
    sigfillset(&held);
    for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGXFSZ}) sigdelset(&held, sig);
    pthread_sigmask(SIG_BLOCK, &held, &before);
}

// Replaces the whole mask, so signals blocked beforehand stay blocked.
SignalsHeldForNewThread::~SignalsHeldForNewThread() { pthread_sigmask(SIG_SETMASK, &before, nullptr); }
