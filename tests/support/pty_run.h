#pragma once
// Runs a program in a pseudo-terminal, as a user at a real terminal would, and
// shows what it draws through a libvterm emulator of the same size.
//
//     PtyOptions opt;
//     opt.cwd = dir.path;                      // the program's current directory
//     PtyRun run(opt);                         // starts KESTREL_BINARY at once
//     ASSERT_TRUE(run.wait_for_text("Hit any key"));
//     run.send("\r");                          // bytes as the terminal sends keys
//     ASSERT_TRUE(run.wait_for_exit());
//     EXPECT_EQ(run.exit_code(), 0);
//     EXPECT_EQ(run.termios_difference(), "");  // the terminal given back
//
// Every wait pumps the program's output into screen() and answers the
// emulator's replies; each gives up after its timeout (generous by default,
// for loaded machines) and returns false. The destructor kills a program that
// is still running. The program is the leader of a new session with the pty
// as its controlling terminal (/dev/tty), so it also receives job-control
// signals sent with send_signal.
#include <functional>
#include <string>
#include <sys/types.h>
#include <termios.h>
#include <vector>

#include "support/vterm_screen.h"

constexpr int pty_default_timeout_ms = 30000;

struct PtyOptions {
    std::string program = KESTREL_BINARY;
    std::vector<std::string> args;
    std::string cwd = ".";
    int rows = 25, cols = 80;
    // The emulator as a UTF-8 terminal, or as an 8-bit one; whether it
    // answers queries (a cursor position request) as a real terminal does.
    bool utf8_terminal = true;
    bool answers_queries = true;
    // The environment is PATH, HOME, TERM=xterm-256color, LANG=C.UTF-8 and the
    // sanitizers' options of the test process. Entries here add "NAME=value"
    // or replace one; a bare "NAME" removes it.
    std::vector<std::string> env;
    // Non-empty: standard input from this file, standard output or standard
    // error into that file (created or emptied), instead of the terminal.
    std::string stdin_file;
    std::string stdout_file;
    std::string stderr_file;
    // Standard descriptors (0 to 2) closed before the program starts.
    std::vector<int> closed;
    // Run as a shell runs a background job (`kestrel < keys > out &`): the
    // session's leader stands in for the shell and keeps the terminal's
    // foreground, and the program runs in a process group of its own. The
    // exit status and signal are the program's; a program that the kernel
    // stops stays stopped, and the wait for its end times out.
    bool background_job = false;
    // Run as an interactive shell runs a foreground job: the session's leader
    // stands in for the shell, the program runs in a process group of its own
    // that holds the terminal's foreground; when the program stops, the shell
    // takes the foreground back until resume_job() (the shell's `fg`) or
    // resume_job_in_background() (its `bg`). send_signal then signals the
    // program itself.
    bool job_control = false;
};

// What differs between two settings of a terminal, one line a field ("" when
// they are the same).
std::string termios_difference(const termios& before, const termios& now);

class PtyRun {
public:
    explicit PtyRun(const PtyOptions& options = {});
    ~PtyRun();
    PtyRun(const PtyRun&) = delete;
    PtyRun& operator=(const PtyRun&) = delete;

    // Bytes as typed at the terminal ("\r" is Enter, "\x1b[A" is Up).
    void send(const std::string& bytes);
    void send_signal(int sig);
    // Under job_control: whether the program is stopped, and `fg`: the
    // terminal's foreground back to it, and SIGCONT; `bg`: SIGCONT alone,
    // the foreground left with the shell.
    bool job_stopped();
    void resume_job();
    void resume_job_in_background();
    // A new terminal size for the pty and the emulator (the program gets SIGWINCH).
    void resize(int rows, int cols);

    // Waits until the screen shows the UTF-8 text somewhere on one row.
    bool wait_for_text(const std::string& utf8, int timeout_ms = pty_default_timeout_ms);
    // Waits until done() holds, pumping output in between.
    bool wait_until(const std::function<bool()>& done, int timeout_ms = pty_default_timeout_ms);
    // Waits until the program has ended (and its output is read).
    bool wait_for_exit(int timeout_ms = pty_default_timeout_ms);
    // Pumps output for a while, for checks that something does NOT happen.
    void pump_for(int ms);

    bool running();
    int exit_code() const;    // the exit status; -1 unless it exited
    int exit_signal() const;  // the signal that ended it; 0 if none

    // After the end: what differs between the pty's settings now and before
    // the start ("" when the program gave the terminal back as it found it).
    std::string termios_difference() const;
    // The pty's settings as they are now (e.g. raw mode while it runs).
    termios current_termios() const;

    // The final key prompt ("Hit any key to return to system") throws away keys
    // typed during its short pause, so this offers a key again and again until
    // the program has ended.
    bool answer_final_prompt(int timeout_ms = pty_default_timeout_ms);

    VtermScreen& screen() { return screen_; }
    const std::string& output() const { return output_; }  // every byte it wrote
    pid_t pid() const { return job_ > 0 ? job_ : pid_; }  // the program's

private:
    bool pump(int wait_ms);
    void reap(bool block);
    VtermScreen screen_;
    int master_ = -1, slave_ = -1;
    pid_t pid_ = -1;
    pid_t job_pid();
    int job_pipe_ = -1;  // where the shell's stand-in tells the program's pid
    pid_t job_ = -1;
    bool ended_ = false;
    int status_ = 0;
    termios before_{};
    std::string output_;
    bool answers_ = true;
};
