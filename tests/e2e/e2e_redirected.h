#pragma once
// Runs the real program with standard input from a file of keys and standard
// output into a file, with no terminal at all: the child starts a new session,
// so it has no controlling terminal and /dev/tty cannot be opened (as in CI).
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "support/child_process.h"
#include "support/temp_dir.h"

struct RedirectedRun {
    bool ended = false;  // false: still running at the deadline, then killed
    int exit_code = -1;  // -1 unless it exited
    int exit_signal = 0;
    std::string output;  // every byte of standard output
    std::string errors;  // standard error (sanitizer reports land here)
};

// What the standard streams are, where a run needs other than the usual files.
struct Streams {
    bool input_closed = false;        // standard input closed, no key file
    bool output_closed = false;       // standard output closed
    std::string output_to = "";       // standard output into this file (/dev/full) instead
    bool output_reader_gone = false;  // standard output a pipe whose reader has closed
    // Limits the program starts under, as `ulimit` sets them: a resource
    // (RLIMIT_FSIZE, RLIMIT_AS) and its limit in bytes.
    std::vector<std::pair<int, rlim_t>> limits;
    // The program's user at its task limit (RLIMIT_NPROC 1; a user of its own
    // where the tests run as root): no thread can be made. Exit status 123
    // where the harness cannot set that up.
    bool task_limit = false;
};

// Keys go into dir/keys; the output and errors are read back from dir and the
// files removed again, so that the directory holds only what the program left.
inline RedirectedRun run_redirected(const TempDir& dir, const std::string& keys, const Streams& streams = {},
                                    int timeout_ms = 20000) {
    dir.write(".keys", keys);
    std::vector<std::string> env = {"PATH=/usr/local/bin:/usr/bin:/bin", "LANG=C.UTF-8", "TERM=xterm-256color"};
    for (const char* name : {"HOME", "ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"})
        if (const char* value = std::getenv(name)) env.push_back(std::string(name) + "=" + value);
    if (streams.task_limit) without_leak_check(env);
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    // The user a task limit runs under starts the program from a copy.
    std::string program = streams.task_limit ? program_for_another_user(KESTREL_BINARY) : KESTREL_BINARY;
    char* argv[] = {program.data(), nullptr};
    const std::string in = dir.file(".keys"), out = dir.file(".out"), err = dir.file(".err");

    // The reader is closed before the program starts: its first write meets EPIPE.
    int pipe_fds[2] = {-1, -1};
    if (streams.output_reader_gone) {
        if (pipe(pipe_fds) != 0) return {};
        close(pipe_fds[0]);
    }
    // The user a task limit runs under reads the network and the keys.
    if (streams.task_limit) chmod(dir.path.c_str(), 0755);
    pid_t pid = fork();
    if (pid == 0) {
        setsid();
        signal(SIGPIPE, SIG_DFL);  // as a shell leaves it
        const std::string& out_path = streams.output_to.empty() ? out : streams.output_to;
        int fds[3] = {open(in.c_str(), O_RDONLY), open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644),
                      open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644)};
        if (streams.output_reader_gone) fds[1] = pipe_fds[1];
        for (int fd = 0; fd < 3; ++fd) {
            if (fds[fd] < 0) _exit(126);
            dup2(fds[fd], fd);
        }
        if (streams.input_closed) close(0);
        if (streams.output_closed) close(1);
        if (chdir(dir.path.c_str()) != 0) _exit(125);
        for (const auto& [resource, bytes] : streams.limits) {
            rlimit limit{bytes, bytes};
            if (setrlimit(resource, &limit) != 0) _exit(124);
        }
        if (streams.task_limit && !limit_tasks_in_child(1)) _exit(123);
        execve(argv[0], argv, envp.data());
        _exit(127);
    }

    if (streams.output_reader_gone) close(pipe_fds[1]);
    RedirectedRun run;
    int status = 0;
    for (int waited_ms = 0; pid > 0; waited_ms += 5) {
        pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid) {
            run.ended = true;
            break;
        }
        if (r < 0 && errno != EINTR) break;
        if (waited_ms >= timeout_ms) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            break;
        }
        timespec five_ms{0, 5000000};
        nanosleep(&five_ms, nullptr);
    }
    if (run.ended && WIFEXITED(status)) run.exit_code = WEXITSTATUS(status);
    if (run.ended && WIFSIGNALED(status)) run.exit_signal = WTERMSIG(status);
    if (dir.exists(".out")) run.output = dir.read(".out");
    run.errors = dir.read(".err");
    for (const std::string& f : {in, out, err}) unlink(f.c_str());
    return run;
}
