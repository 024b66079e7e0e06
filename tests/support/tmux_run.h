#pragma once
// Runs a command in a real tmux, in a detached session of its own (its own
// socket in a temporary directory, no configuration file), types keys into it
// with send-keys and reads the pane back with capture-pane -e -N, through a
// libvterm emulator, as a user looking at it would see it.
//
//     TmuxOptions opt;
//     opt.cwd = dir.path;
//     opt.command = "sh run.sh";         // run by the session's shell
//     opt.env = {"COLORTERM=truecolor"}; // for the server, so for the pane
//     TmuxRun tmux(opt);
//     ASSERT_TRUE(tmux.wait_for_text("Hit almost any key"));
//     tmux.send_text("x");
//     tmux.send_key("Enter");
//
// Every wait captures the pane again and again until its condition holds or
// its (generous) timeout passes. The destructor ends the server and with it
// everything running in the session.
#include <functional>
#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "support/vterm_screen.h"

constexpr int tmux_default_timeout_ms = 30000;

struct TmuxOptions {
    std::string cwd = ".";
    std::string command;
    // Added to PATH, HOME, LANG=C.UTF-8 and the sanitizers' options of the
    // test process, which is all the server and the pane start with.
    std::vector<std::string> env;
    int rows = 25, cols = 80;
};

class TmuxRun {
public:
    explicit TmuxRun(const TmuxOptions& options);
    ~TmuxRun();
    TmuxRun(const TmuxRun&) = delete;
    TmuxRun& operator=(const TmuxRun&) = delete;

    bool started() const { return started_; }
    void send_text(const std::string& text);  // typed as it stands
    void send_key(const std::string& key);    // a key by tmux's name: Enter, Escape

    bool wait_for_text(const std::string& utf8, int timeout_ms = tmux_default_timeout_ms);
    bool wait_until(const std::function<bool()>& done, int timeout_ms = tmux_default_timeout_ms);

    // The last capture: its bytes, and the screen they draw.
    const std::string& captured() const { return captured_; }
    const VtermScreen& screen() const { return screen_; }
    // The pane's cursor, 1-based, as of the last capture.
    int cursor_row() const { return cursor_row_; }
    int cursor_col() const { return cursor_col_; }

private:
    void capture();
    std::string tmux(const std::vector<std::string>& args);
    TempDir socket_dir_;
    std::vector<std::string> env_;
    int rows_, cols_;
    bool started_ = false;
    std::string captured_;
    VtermScreen screen_;
    int cursor_row_ = 0, cursor_col_ = 0;
};

// Whether a program of that name is on PATH.
bool program_installed(const std::string& name);
