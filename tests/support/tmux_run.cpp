/*
 * Drives tmux through short client commands, each a child process whose standard output comes back
 * as a string. The constructor starts the server and its session; after that each wait captures
 * the pane, replays it into the emulator and tests a condition on the result until it holds or
 * time runs out. Sending keys does not capture, so the screen, the captured bytes and the cursor
 * stay as the last wait left them.
 */
#include "support/tmux_run.h"

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include "support/child_process.h"

namespace {

// Runs the program with exactly this environment, standard input from
// /dev/null; returns what it writes to standard output.
std::string run_program(const std::vector<std::string>& argv, const std::vector<std::string>& env) {
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> args = argv, vars = env;
    std::vector<char*> argp, envp;
    for (std::string& a : args) argp.push_back(a.data());
    argp.push_back(nullptr);
    for (std::string& e : vars) envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid;
    // The program is looked up in the test process's PATH, not the one in env.
    int failed = posix_spawnp(&pid, argp[0], &actions, nullptr, argp.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // While this copy is open, the read loop below would never see the end of the output.
    close(out[1]);
    std::string text;
    if (failed == 0) {
        char buf[8192];
        // Read to the end before waiting: a child whose output overfills the pipe would otherwise
        // block while we wait for it.
        for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;) text.append(buf, n);
        int status;
        waitpid(pid, &status, 0);
    }
    close(out[0]);
    return text;
}

std::vector<std::string> base_environment(const std::vector<std::string>& extra) {
    std::vector<std::string> env = {"PATH=/usr/local/bin:/usr/bin:/bin", "LANG=C.UTF-8"};
    const char* home = std::getenv("HOME");
    env.push_back(std::string("HOME=") + (home ? home : "/"));
    for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"})
        if (const char* value = std::getenv(name)) env.push_back(std::string(name) + "=" + value);
    env.insert(env.end(), extra.begin(), extra.end());
    return env;
}

}  // namespace

TmuxRun::TmuxRun(const TmuxOptions& options)
    : env_(base_environment(options.env)), rows_(options.rows), cols_(options.cols),
      screen_(options.rows, options.cols) {
    tmux({"-f", "/dev/null", "new-session", "-d", "-x", std::to_string(cols_), "-y", std::to_string(rows_), "-c",
          options.cwd, options.command});
    // Error messages go to /dev/null, so a server that did not start gives an empty list.
    started_ = !tmux({"list-sessions"}).empty();
}

TmuxRun::~TmuxRun() { tmux({"kill-server"}); }

std::string TmuxRun::tmux(const std::vector<std::string>& args) {
    std::vector<std::string> argv = {"tmux", "-S", socket_dir_.file("socket")};
    argv.insert(argv.end(), args.begin(), args.end());
    return run_program(argv, env_);
}

void TmuxRun::send_text(const std::string& text) { tmux({"send-keys", "-l", text}); }

void TmuxRun::send_key(const std::string& key) { tmux({"send-keys", key}); }

void TmuxRun::capture() {
    captured_ = tmux({"capture-pane", "-p", "-e", "-N"});  // -N: blank cells keep their colours
    std::string cursor = tmux({"display-message", "-p", "#{cursor_y} #{cursor_x}"});
    // The cursor counts from 0: "4 12" becomes row 5, column 13. Empty output gives row 1, column
    // 0.
    cursor_row_ = std::atoi(cursor.c_str()) + 1;
    std::size_t space = cursor.find(' ');
    cursor_col_ = space == std::string::npos ? 0 : std::atoi(cursor.c_str() + space) + 1;
    // Rows come one to a line, each carrying on from the colours before it.
    std::string bytes = captured_;
    while (!bytes.empty() && bytes.back() == '\n') bytes.pop_back();
    // A bare newline moves down without going back to column 1, hence the carriage returns; a
    // newline after the last row would scroll the screen, hence the trimming.
    std::string fed;
    for (char c : bytes) fed += c == '\n' ? std::string("\r\n") : std::string(1, c);
    // A full reset first: each capture is the whole pane again.
    screen_.feed("\x1b" "c" + fed);
}

bool TmuxRun::wait_until(const std::function<bool()>& done, int timeout_ms) {
    long deadline = now_ms() + timeout_ms;
    for (;;) {
        capture();
        if (done()) return true;
        // Tested after done(), so even a timeout of 0 gets one capture.
        if (now_ms() >= deadline) return false;
        usleep(50000);
    }
}

bool TmuxRun::wait_for_text(const std::string& utf8, int timeout_ms) {
    return wait_until([&] { return screen_.shows(utf8); }, timeout_ms);
}

bool program_installed(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    for (std::size_t start = 0;;) {
        std::size_t colon = dirs.find(':', start);
        // For "/usr/bin:/bin" the rounds take "/usr/bin" from 0 and "/bin" from 9; without a
        // further colon the count is huge and substr stops at the end of the string.
        std::string dir = dirs.substr(start, colon - start);
        if (!dir.empty() && access((dir + "/" + name).c_str(), X_OK) == 0) return true;
        if (colon == std::string::npos) return false;
        start = colon + 1;
    }
}
