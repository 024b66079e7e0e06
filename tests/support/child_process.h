#pragma once
// What the harness's runners share when they start the real program: its
// environment, the clock their waits are timed by, and a look at its state.
#include <string>
#include <sys/types.h>
#include <vector>

// PATH, HOME, TERM=xterm-256color, LANG=C.UTF-8 and the sanitizers' options of
// the test process. Entries of extra add "NAME=value" or replace one; a bare
// "NAME" removes it.
std::vector<std::string> child_environment(const std::vector<std::string>& extra);

// Milliseconds on the monotonic clock.
long now_ms();

// Whether the process is stopped (by a signal, as job control stops it).
bool process_stopped(pid_t pid);
