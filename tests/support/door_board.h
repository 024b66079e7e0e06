#pragma once
// A bulletin board as a door sees one, for tests: it listens on the
// loopback, accepts a caller, writes the caller's drop file and starts
// `kestrel --door` in the network directory with the connection inherited
// (its descriptor on line 2), or with the caller bridged to the door's
// standard input and output through pipes, as a board does for stdio doors.
//
//     DoorBoard board(dir.path);               // listening
//     DoorCaller caller(board.port());         // or a telnet client in tmux
//     board.accept_caller();
//     board.start({});                         // drop file with the defaults
//     ASSERT_TRUE(caller.wait_for_text(e2e::title_text));
//     caller.hang_up();
//     ASSERT_TRUE(board.wait_for_exit());
//
// The door's own standard output and error go to files the test can read:
// nothing from the caller may show there.
//
// With `telnet` the board is inetd instead: it starts `kestrel --telnet
// --directory DIR` in / with what it hands down (the accepted connection,
// or for the mistakes a sysop makes its listening socket, a datagram
// socket, a pipe or a file) as standard input and output, and with `inetd`
// as standard error too.
#include <functional>
#include <string>
#include <sys/types.h>
#include <termios.h>
#include <vector>

#include "support/temp_dir.h"
#include "support/vterm_screen.h"

constexpr int door_default_timeout_ms = 30000;

struct DropFileLines {
    std::string comm_type = "2";
    std::string handle;  // empty: the connection's descriptor
    std::string baud = "115200";
    std::string bbs_id = "Harbour Lights 0.9";
    std::string user_record = "12";
    std::string real_name = "Wren Invented";
    std::string alias = "wren";
    std::string security = "30";
    std::string minutes_left = "60";
    std::string emulation = "1";
    std::string node = "2";
    std::string text(int descriptor) const;
};

// How a bridged caller reaches the door's standard input and output: a pipe
// each way, or one line for both (a pty, a socket), as most boards bridge.
enum class Bridge { pipes, pty, socket };

struct DoorStart {
    DropFileLines drop;
    std::string drop_text;  // non-empty: these bytes instead of the lines
    std::vector<std::string> args;  // after --door FILE
    std::vector<std::string> env;   // added to the harness's environment
    bool bridged = false;  // the caller on standard input and output
    Bridge bridge = Bridge::pipes;
    // What the board hands down under the number line 2 names: the caller's
    // connection, or by mistake its listening socket or a datagram socket.
    // With `telnet`, what inetd hands over as standard input and output,
    // the last two too.
    enum class Handed { connection, listener, datagram, pipe, file } handed = Handed::connection;
    // As inetd starts a program: the connection as standard input, output
    // and error, line 2 naming 0.
    bool inetd = false;
    // The board at its task limit: the door runs as a user of its own with
    // RLIMIT_NPROC 1, so that no thread can be made (exit status 125 when the
    // harness cannot set that up).
    bool task_limit = false;
    bool telnet = false;  // kestrel --telnet --directory DIR, args after those
    // The drop file named relative to the start directory, which is then the
    // board's own (and -C names the network directory, in args).
    bool relative_drop = false;
};

class DoorBoard {
public:
    explicit DoorBoard(const std::string& network_dir);
    ~DoorBoard();
    DoorBoard(const DoorBoard&) = delete;
    DoorBoard& operator=(const DoorBoard&) = delete;

    int port() const { return port_; }
    pid_t pid() const { return pid_; }
    // Sends sig to the door while it runs; never to anything else (a door
    // that was not started, or has ended and been reaped, whose pid another
    // process may have by now).
    void send_signal(int sig);
    // The door's anonymous resident memory (the list file's mapped pages
    // left out), in kB; -1 where it cannot be read.
    long resident_kb() const;
    // Waits for the caller to connect.
    bool accept_caller(int timeout_ms = door_default_timeout_ms);
    // The drop file (door32.sys in a directory of the board's own) and the door.
    void start(const DoorStart& how);
    // The bridge's ends for a bridged caller: the board copies between them.
    bool wait_for_exit(int timeout_ms = door_default_timeout_ms);
    bool running();
    int exit_code() const;
    int exit_signal() const;
    std::string door_stdout() const { return files_.read("stdout"); }
    std::string door_stderr() const { return files_.read("stderr"); }
    std::string drop_file_path() const { return files_.file("door32.sys"); }
    // The board's own copy of the connection, still open after the door
    // ends: the board goes on talking to the caller.
    int connection() const { return conn_; }
    // The board hangs up on the caller.
    void let_go();
    // A door on the connection, or bridged on one line: the board's own
    // copy of the door's line, and what differs from how the board made it
    // ("" when as found): its file status flags and, for a pty, its modes
    // (which a pty that was hung up no longer tells).
    int line() const { return line_ >= 0 ? line_ : conn_; }
    std::string line_difference() const;
    // For a bridged door: moves bytes between the caller and the door's pipes
    // (the board speaks telnet itself there and passes data through).
    void pump_bridge();
    // For a door bridged through pipes: the board stops reading the door's
    // standard output (it closes its end of the pipe), as a board that has
    // lost the caller does.
    void stop_reading_door();

private:
    std::string dir_;
    TempDir files_;
    int listen_ = -1, conn_ = -1, port_ = 0;
    int to_door_ = -1, from_door_ = -1;  // a bridged door's pipes, or one line's far end
    int line_ = -1;  // the door's end of one line
    int handed_pipe_ = -1;  // the board's end of a pipe handed over by mistake
    int line_flags_ = -1;
    bool line_is_pty_ = false;
    termios line_modes_{};
    pid_t pid_ = -1;
    bool ended_ = false;
    int status_ = 0;
};

// The system log as a test sees it: a datagram socket the program's log
// lines go to, through the seam KESTREL_TEST_LOG_SOCKET (env() gives it).
struct LogLine {
    int priority = -1;  // facility * 8 + severity
    std::string ident;  // before the "[pid]: "
    std::string text;   // after it
};

class SysopLog {
public:
    SysopLog();
    ~SysopLog();
    SysopLog(const SysopLog&) = delete;
    SysopLog& operator=(const SysopLog&) = delete;
    std::string env() const;
    // The lines received so far, after waiting up to timeout_ms for at least `count`.
    const std::vector<LogLine>& lines(std::size_t count = 0, int timeout_ms = door_default_timeout_ms);
    // Every line's text, one a line, for failure messages.
    std::string text() const;

private:
    TempDir dir_;
    int fd_ = -1;
    std::vector<LogLine> lines_;
};

// What a scripted caller's client says of itself and how its terminal takes
// what it is sent. The default answers nothing and takes code page 437 on
// 80 x 25, as a bulletin-board terminal does.
struct CallerClient {
    bool answers = false;            // answers the door's DO TTYPE and DO NAWS at all
    std::vector<std::string> names;  // for each SEND the next, the last again at the end; none: WONT TTYPE
    int cols = 0, rows = 0;          // the window reported (and the emulator's size); 0: WONT NAWS
    bool utf8 = false;               // the terminal takes UTF-8, else code page 437
    bool reports = false;            // it answers the cursor position query, as its emulator has it
};

// A scripted caller: a telnet peer on the loopback that records every byte
// the door sends, answers only what its client is told to, and shows the data
// (with the telnet commands taken out and IAC IAC as 255) on an emulator.
class DoorCaller {
public:
    // receive_buffer: a receive buffer of that size (0: the system's), small
    // for a caller who reads nothing and fills it at once.
    explicit DoorCaller(int port, int receive_buffer = 0, CallerClient client = {});
    ~DoorCaller();
    DoorCaller(const DoorCaller&) = delete;
    DoorCaller& operator=(const DoorCaller&) = delete;

    void send(const std::string& bytes);
    // The caller's own port, as the door sees it from its end.
    int local_port() const;
    // One write without waiting: how much of the bytes the line took.
    std::size_t offer(const std::string& bytes);
    void hang_up();
    // Hangs up with a reset (RST) rather than an orderly close.
    void reset();
    // Pumps until done() holds or the time passes.
    bool wait_until(const std::function<bool()>& done, int timeout_ms = door_default_timeout_ms);
    bool wait_for_text(const std::string& utf8, int timeout_ms = door_default_timeout_ms);
    // Waits for the door to close its side (or the board to): false on timeout.
    bool wait_for_close(int timeout_ms = door_default_timeout_ms);
    void pump_for(int ms);
    // Every byte received, raw; the telnet commands in it, in order; the
    // data with them taken out.
    const std::string& received() const { return raw_; }
    const std::string& commands() const { return commands_; }
    const std::string& data() const { return data_; }
    bool closed() const { return closed_; }
    VtermScreen& screen() { return screen_; }
    // Also pumps the board's bridge while waiting, for a bridged door.
    DoorBoard* bridge = nullptr;

private:
    bool pump(int wait_ms);
    void answer_command();
    CallerClient client_;
    std::size_t names_sent_ = 0;
    int fd_ = -1;
    bool closed_ = false;
    std::string raw_, commands_, data_;
    int at_ = 0;  // the telnet parser: 0 data, 1 IAC, 2 option, 3 SB, 4 SB IAC
    VtermScreen screen_;
};
