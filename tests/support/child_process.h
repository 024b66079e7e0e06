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
// The parent of pid, from /proc; -1 where there is no such process.
pid_t parent_of(pid_t pid);

// In a forked child, before exec: at most `tasks` processes and threads for
// the child's user, as a board at its task limit has it. Root is not held to
// that limit, so a child of root first becomes a user id of its own (one no
// other process runs under, group likewise, no supplementary groups): what it
// reads must then be readable by anyone. False when that cannot be done.
bool limit_tasks_in_child(unsigned long tasks);

// The sanitizers' leak check runs on a thread of its own at the exit, which a
// child at its task limit cannot make; it is turned off for such a child.
void without_leak_check(std::vector<std::string>& env);

// The program copied, once a test process, into a directory open to anyone,
// for a child that runs it as a user of its own: the build tree may sit below
// a directory only its owner may enter (a checkout under mktemp -d), where
// that user could not start it. Returns the copy's path (the program's own
// where no copy can be made).
std::string program_for_another_user(const std::string& program);
