// The program served straight on a port (--telnet), as inetd and a systemd
// socket with Accept=yes start it: the test board plays inetd, hands the
// accepted connection over as standard input and output, and reads the
// program's log through the log seam. The caller gets the door's telnet
// session; the log gets a line at the start and one at the end of each call;
// anything but a connected stream socket is refused with nothing sent.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <set>
#include <poll.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "e2e_network.h"
#include "e2e_screen.h"
#include "e2e_telnet_client.h"
#include "support/door_board.h"
#include "support/pty_run.h"
#include "support/temp_dir.h"
#include "support/tmux_run.h"

namespace {

using namespace e2e;

const std::string iac = "\xff";
std::string cmd(int verb, int option) { return iac + static_cast<char>(verb) + static_cast<char>(option); }
constexpr int WILL = 251;
constexpr int daemon_info = 3 * 8 + 6, daemon_error = 3 * 8 + 3;

// Every name in the directory with its bytes, to show that a call changed nothing.
std::map<std::string, std::string> whole_directory(const TempDir& dir) {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path))
        files[entry.path().filename()] = dir.read(entry.path().filename());
    return files;
}

// inetd, a caller on the loopback and the program between them.
struct TelnetCall {
    TempDir dir;
    SysopLog log;
    DoorBoard board{dir.path};
    DoorCaller caller;
    std::map<std::string, std::string> before;
    int port = caller.local_port();  // kept for after the hang-up
    bool reset_first;
    // reset_first: the caller resets the connection before the program starts.
    explicit TelnetCall(DoorStart how = {}, int receive_buffer = 0, bool reset_first = false, CallerClient client = {})
        : caller(board.port(), receive_buffer, std::move(client)), reset_first(reset_first) {
        write_kite_network(dir);
        before = whole_directory(dir);
        how.telnet = true;
        how.env.push_back(log.env());
        EXPECT_TRUE(board.accept_caller());
        if (reset_first) {
            caller.reset();
            pollfd reset{board.connection(), POLLIN, 0};
            EXPECT_EQ(poll(&reset, 1, door_default_timeout_ms), 1);
        }
        board.start(how);
    }
    std::string from() const {
        return reset_first ? "call from an unknown address" : "call from 127.0.0.1 port " + std::to_string(port);
    }
    // What the first line says of the caller's terminal, after the directory.
    std::string terminal;
    // The end: status 0, nothing on standard output or error, the network
    // directory as it was, and the log's two lines; gives the second's text.
    std::string ended(const char* what) {
        EXPECT_TRUE(board.wait_for_exit()) << what;
        EXPECT_EQ(board.exit_code(), 0) << what;
        EXPECT_EQ(board.door_stdout(), "") << what;
        EXPECT_EQ(board.door_stderr(), "") << what;
        EXPECT_EQ(whole_directory(dir), before) << what;
        const std::vector<LogLine>& lines = log.lines(2);
        EXPECT_EQ(lines.size(), 2u) << what << "\n" << log.text();
        if (lines.size() < 2) return "";
        for (const LogLine& l : lines) {
            EXPECT_EQ(l.priority, daemon_info) << what;
            EXPECT_EQ(l.ident, "kestrel") << what;
        }
        const std::string start = from() + ", network directory " + std::filesystem::canonical(dir.path).string();
        EXPECT_EQ(lines[0].text.rfind(start, 0), 0u) << what << "\n" << log.text();
        terminal = lines[0].text.substr(std::min(lines[0].text.size(), start.size()));
        // A caller met is logged with its terminal; one gone before is not.
        if (!reset_first) {
            EXPECT_EQ(terminal.rfind(", terminal ", 0), 0u) << what << "\n" << log.text();
        } else {
            EXPECT_EQ(terminal, "") << what;
        }
        EXPECT_EQ(lines[1].text.rfind(from() + " ended: ", 0), 0u) << what << "\n" << log.text();
        return lines[1].text.substr(std::min(lines[1].text.size(), from().size() + 8));
    }
};

TEST(TelnetService, ServesTheDoorsSessionAndLogsTheCall) {
    // Standard error as a systemd unit gives it (the journal) and as inetd
    // does (the connection itself).
    for (bool stderr_is_connection : {false, true}) {
        const char* what = stderr_is_connection ? "standard error the connection" : "standard error apart";
        DoorStart how;
        how.inetd = stderr_is_connection;
        TelnetCall call(how);
        DoorCaller& c = call.caller;
        ASSERT_TRUE(c.wait_for_text(title_prompt)) << what << "\n" << c.screen().text();
        EXPECT_EQ(c.received().rfind(cmd(WILL, 1) + cmd(WILL, 3), 0), 0u) << what << ": the door's offer comes first";
        EXPECT_TRUE(c.screen().shows(title_text)) << what;
        // The start is logged while the caller is on, before any search.
        ASSERT_EQ(call.log.lines(1).size(), 1u) << what;
        c.send(" ");
        ASSERT_TRUE(c.wait_for_text(subject_prompt)) << what;
        c.send("kite\r");
        ASSERT_TRUE(c.wait_for_text(pause_line)) << what << "\n" << c.screen().text();
        EXPECT_TRUE(c.screen().shows(kite_sub(1).report()[1])) << c.screen().text();
        c.send(" ");
        ASSERT_TRUE(c.wait_for_text("End of Search for: kite")) << what;
        c.send("\x1b[D");  // an arrow is one key
        ASSERT_TRUE(c.wait_for_text(subject_prompt)) << what;
        c.send("\r");
        ASSERT_TRUE(c.wait_for_text(thanks)) << what << "\n" << c.screen().text();
        EXPECT_EQ(call.ended(what).substr(0, 25), "closing screen, after 0:0") << call.log.text();
        EXPECT_NE(call.log.text().find(", 1 search\n"), std::string::npos) << call.log.text();
        EXPECT_EQ(call.log.text().find("kite"), std::string::npos) << "no subject in the log";
        EXPECT_EQ(c.data().find("kestrel:"), std::string::npos) << what;
    }
}

TEST(TelnetService, TheLogSaysHowEachCallEnded) {
    struct End {
        const char* what;
        std::vector<std::string> args;
        std::string keys;    // typed after the title's prompt shows
        std::string shown;   // then waited for ("" for none)
        const char* then;    // "hang up", "reset", "interrupt", "flood", "signal", "reset first" or ""
        std::string logged;  // how the end line begins after "ended: "
        std::string searches;
    };
    // clang-format off
    const End cases[] = {
        {"a hang-up at the title", {}, "", "", "hang up", "hang-up, after ", ", 0 searches"},
        {"a reset before the program starts", {}, "", "", "reset first", "hang-up, after 0:00:00", ", 0 searches"},
        {"a reset in line entry", {}, " ki", "ki", "reset", "hang-up, after ", ", 0 searches"},
        {"a hang-up after a search", {}, " kite\r", pause_line, "hang up", "hang-up, after ", ", 1 search"},
        {"the hang-up signal", {}, "", "", "signal", "hang-up, after ", ", 0 searches"},
        {"the time limit in line entry", {"--minutes", "1"}, " kit", thanks, "", "time limit, after 0:00:0",
         ", 0 searches"},
        {"the idle limit", {"--idle-minutes", "1", "--minutes", "600"}, " ", thanks, "", "idle limit, after 0:00:0",
         ", 0 searches"},
        {"the break exit", {}, " kite\r", pause_line, "interrupt", "break exit, after ", ", 1 search"},
        {"a caller who reads nothing", {}, "", "", "flood", "refused write, after ", ""},
    };  // clang-format on

    for (const End& e : cases) {
        DoorStart how;
        how.args = e.args;
        // A minute of a second and a half; a write may stand still 750 ms.
        how.env = {"KESTREL_TEST_DOOR_MINUTE_MS=1500"};
        const std::string then = e.then;
        TelnetCall call(how, then == "flood" ? 4096 : 0, then == "reset first");
        DoorCaller& c = call.caller;
        if (then == "reset first") {
        } else if (then == "flood") {
            int small = 4096;
            setsockopt(call.board.connection(), SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
            // Search after search, each typed once the last is drawn (the
            // door sends a frame at each wait), none of it read.
            c.send(" ");
            for (int i = 0; i < 60 && call.board.running(); ++i) {
                usleep(30 * 1000);
                c.send("kite\r  ");
            }
        } else {
            ASSERT_TRUE(c.wait_for_text(title_prompt)) << e.what;
            c.send(e.keys);
            if (!e.shown.empty()) {
                ASSERT_TRUE(c.wait_for_text(e.shown)) << e.what << "\n" << c.screen().text();
            }
        }
        if (then == "hang up") c.hang_up();
        if (then == "reset") c.reset();
        if (then == "signal") call.board.send_signal(SIGHUP);
        if (then == "interrupt") {
            c.send(iac + "\xf4");
            ASSERT_TRUE(c.wait_for_text(final_prompt)) << e.what;
            c.pump_for(700);
            c.send("x");
        }
        std::string end = call.ended(e.what);
        EXPECT_EQ(end.rfind(e.logged, 0), 0u) << e.what << "\n" << call.log.text();
        if (!e.searches.empty()) {
            EXPECT_TRUE(end.ends_with(e.searches)) << e.what << "\n" << call.log.text();
        }
    }
}

// Every SGR parameter in the bytes, once each.
std::set<int> sgr_parameters(const std::string& data) {
    std::set<int> found;
    for (std::size_t at = data.find("\x1b["); at != std::string::npos; at = data.find("\x1b[", at + 1)) {
        std::size_t end = data.find_first_not_of("0123456789;", at + 2);
        if (end == std::string::npos || data[end] != 'm') continue;
        std::string params = data.substr(at + 2, end - at - 2);
        for (std::size_t p = 0; p <= params.size();) {
            std::size_t semi = std::min(params.find(';', p), params.size());
            found.insert(semi == p ? 0 : std::stoi(params.substr(p, semi - p)));
            p = semi + 1;
        }
    }
    return found;
}

// The board's ANSI: SGR 0, bold, blink, 30-37 and 40-47.
bool bbs_sgr_only(const std::set<int>& params) {
    for (int p : params)
        if (!(p == 0 || p == 1 || p == 5 || (p >= 30 && p <= 37) || (p >= 40 && p <= 47))) return false;
    return true;
}

// Each caller's terminal as its client names it: a Unix terminal that
// answers the UTF-8 check gets UTF-8 and the bright colours as SGR 90-97; a
// bulletin-board terminal, one that names none, and one that fails the check
// get code page 437; --charset decides without asking. The title's border
// shows whole on each, and the log's first line says what it was taken for.
TEST(TelnetService, EachCallersTerminalItsCharacterSetAndColours) {
    const std::string do_ttype = cmd(253, 24), probe = "\x1b[6n", infinity_utf8 = "\xe2\x88\x9e";
    struct Caller {
        const char* what;
        CallerClient client;
        std::vector<std::string> args;
        bool utf8, unix_colours, asked, checked;
        std::string logged;
    };
    CallerClient xterm{.answers = true,
                       .names = {"XTERM-256COLOR", "XTERM", "XTERM"},
                       .cols = 80,
                       .rows = 25,
                       .utf8 = true,
                       .reports = true};
    CallerClient syncterm{.answers = true, .names = {"syncterm"}, .cols = 80, .rows = 25};
    CallerClient xterm_cp437 = xterm;
    xterm_cp437.utf8 = false;
    CallerClient nameless_utf8 = xterm;
    nameless_utf8.names = {};
    // clang-format off
    const Caller cases[] = {
        {"a UTF-8 xterm", xterm, {}, true, true, true, true, ", terminal xterm-256color, UTF-8, window 80x25"},
        {"SyncTERM", syncterm, {}, false, false, true, false, ", terminal syncterm, CP437, window 80x25"},
        {"a client that answers nothing", {}, {}, false, false, true, false,
         ", terminal unnamed, CP437, window not reported"},
        {"an xterm in code page 437", xterm_cp437, {}, false, true, true, true,
         ", terminal xterm-256color, CP437, window 80x25"},
        {"a UTF-8 terminal that names none, UTF-8 given", nameless_utf8, {"--charset", "utf-8"}, true, true, false,
         false, ", terminal not asked, UTF-8, window 80x25"},
        {"an xterm in code page 437, CP437 given", xterm_cp437, {"--charset", "cp437"}, false, false, false, false,
         ", terminal not asked, CP437, window 80x25"},
    };  // clang-format on
    for (const Caller& c : cases) {
        DoorStart how;
        how.args = c.args;
        TelnetCall call(how, 0, false, c.client);
        DoorCaller& caller = call.caller;
        const VtermScreen& s = caller.screen();
        ASSERT_TRUE(caller.wait_for_text(title_prompt)) << c.what << "\n" << s.text();
        EXPECT_TRUE(border_complete(s)) << c.what << "\n" << s.text();
        EXPECT_EQ(s.glyph(1, 1), infinity_sign) << c.what;
        const std::string& data = caller.data();
        EXPECT_EQ(data.find(infinity_utf8) != std::string::npos, c.utf8) << c.what;
        EXPECT_EQ(data.find('\xec') != std::string::npos, !c.utf8) << c.what;
        EXPECT_EQ(caller.commands().find(do_ttype) != std::string::npos, c.asked) << c.what;
        EXPECT_EQ(data.find(probe) != std::string::npos, c.checked) << c.what;
        // Yellow and light blue on blue: bold brown and bold blue on a
        // board's terminal, SGR 93 and 94 on a Unix one.
        expect_colours(s, 1, 1, c.unix_colours ? 14 : 6, 1, false, c.what);
        expect_colours(s, 12, 18, c.unix_colours ? 9 : 1, 1, false, c.what);
        EXPECT_EQ(s.bold(12, 18), !c.unix_colours) << c.what;
        const std::set<int> params = sgr_parameters(data);
        EXPECT_EQ(params.contains(93) && params.contains(94), c.unix_colours) << c.what;
        EXPECT_EQ(params.contains(1), !c.unix_colours) << c.what;
        EXPECT_EQ(bbs_sgr_only(params), !c.unix_colours) << c.what;
        caller.hang_up();
        call.ended(c.what);
        EXPECT_EQ(call.terminal, c.logged) << c.what << "\n" << call.log.text();
    }
}

// A UTF-8 caller types é as its two bytes: the search takes the code page
// 437 letter, finds the line that has it and shows it back as UTF-8.
TEST(TelnetService, AUtf8CallerTypesAndSeesCp437Letters) {
    CallerClient xterm{.answers = true, .names = {"xterm"}, .cols = 80, .rows = 25, .utf8 = true, .reports = true};
    TelnetCall call({}, 0, false, xterm);
    const Sub cafe = {"ECHO", "CF001", "A----", "Caf\x82 owners' corner"};
    call.dir.write("SUBS.LST", list_of({cafe}));
    call.before = whole_directory(call.dir);
    DoorCaller& c = call.caller;
    ASSERT_TRUE(c.wait_for_text(title_prompt)) << c.screen().text();
    c.send(" ");
    ASSERT_TRUE(c.wait_for_text(subject_prompt)) << c.screen().text();
    c.send("caf\xc3\xa9");
    ASSERT_TRUE(c.wait_for_text(subject_prompt + "caf\u00e9")) << c.screen().text();
    c.send("\r");
    ASSERT_TRUE(c.wait_for_text("End of Search for: caf\u00e9")) << c.screen().text();
    EXPECT_TRUE(c.screen().shows("Caf\u00e9 owners' corner")) << c.screen().text();
    c.hang_up();
    call.ended("a search for caf\u00e9");
}

// The UTF-8 check's answer, come long after the check gave up, is no key: it
// would read as Shift+F3 and pass the title unasked. A key typed after it is.
TEST(TelnetService, ALateAnswerToTheUtf8CheckIsNotTyped) {
    CallerClient slow_xterm{.answers = true, .names = {"xterm"}, .cols = 80, .rows = 25, .utf8 = true};
    TelnetCall call({}, 0, false, slow_xterm);
    DoorCaller& c = call.caller;
    ASSERT_TRUE(c.wait_for_text(title_prompt)) << c.screen().text();
    c.send("\x1b[1;2R");
    c.pump_for(700);
    EXPECT_FALSE(c.screen().shows(subject_prompt)) << c.screen().text();
    EXPECT_TRUE(c.screen().shows(title_prompt)) << c.screen().text();
    c.send(" ");
    EXPECT_TRUE(c.wait_for_text(subject_prompt)) << c.screen().text();
    c.hang_up();
    call.ended("a late answer");
    EXPECT_EQ(call.terminal, ", terminal xterm, CP437, window 80x25");
}

// A caller who types on and on while the door waits for its client's
// answers: what is typed there is kept only up to a bound, so the door's
// memory does not grow with the flood, and the call goes on.
TEST(TelnetService, AFloodWhileTheTerminalIsMetFillsNoMemory) {
    CallerClient xterm{.answers = true, .names = {"xterm"}, .cols = 80, .rows = 25, .utf8 = true};
    TelnetCall call({}, 0, false, xterm);
    DoorCaller& c = call.caller;
    const std::string keys(1 << 16, 'x');
    const std::size_t flood = std::size_t{16} << 20;
    std::size_t sent = 0;
    while (sent < flood && !c.closed() && !c.screen().shows(title_prompt)) {
        std::size_t n = c.offer(keys);
        sent += n;
        if (n == 0) c.pump_for(2);
    }
    // The keys kept pass the title and fill the subject's entry.
    ASSERT_TRUE(c.wait_for_text(subject_prompt + "xxxx")) << c.screen().text();
    long resident = call.board.resident_kb();
    EXPECT_LT(resident, 16 * 1024) << sent << " bytes typed";
    std::printf("a flood while met: %zu bytes taken by the line, resident %ld kB\n", sent, resident);
    c.hang_up();
    call.ended("a flood while met");
}

// A caller's window of 80 x 24, as ordinary terminals open: the key line on
// its last row, the window onto the screen following the cursor; a window
// made larger in the call puts the screen at the top left.
TEST(TelnetService, ACallersShortWindowKeepsTheKeyLineInSight) {
    CallerClient xterm{.answers = true, .names = {"xterm"}, .cols = 80, .rows = 24, .utf8 = true, .reports = true};
    TelnetCall call({}, 0, false, xterm);
    DoorCaller& c = call.caller;
    const VtermScreen& s = c.screen();
    ASSERT_TRUE(c.wait_for_text(title_prompt)) << s.text();
    c.send(" ");
    ASSERT_TRUE(c.wait_for_text(subject_prompt)) << s.text();
    auto key_line_on = [&](int row) { return s.row_text(row).starts_with("1       2       3"); };
    c.send("\x14");  // Ctrl+T
    ASSERT_TRUE(c.wait_until([&] { return key_line_on(24); })) << s.text();
    EXPECT_TRUE(s.row_text(1).starts_with(subject_prompt)) << s.text();
    c.send("kite\r");
    ASSERT_TRUE(c.wait_for_text(pause_line.substr(14))) << s.text();
    EXPECT_TRUE(key_line_on(24)) << s.text();
    EXPECT_EQ(s.lines_scrolled_off(), 0) << s.text();
    // The caller makes the window 25 rows: the whole screen, key line on row 25.
    c.screen().resize(25, 80);
    c.send(std::string("\xff\xfa\x1f\x00\x50\x00\x19\xff\xf0", 9));
    ASSERT_TRUE(c.wait_until([&] { return key_line_on(25) && s.row_text(23).starts_with(pause_line); })) << s.text();
    c.hang_up();
    call.ended("80 x 24");
    EXPECT_EQ(call.terminal, ", terminal xterm, UTF-8, window 80x24");
}

// A board's terminal sees today's screen: the same cells in the same
// colours as a door's caller, from the board's ANSI alone (no private modes,
// no SGR 90-97, no question to the terminal).
TEST(TelnetService, ABoardsTerminalSeesTheDoorsScreen) {
    TempDir dir;
    write_kite_network(dir);
    DoorBoard board(dir.path);
    DoorCaller door_caller(board.port());
    ASSERT_TRUE(board.accept_caller());
    board.start({});
    ASSERT_TRUE(door_caller.wait_for_text(title_prompt)) << door_caller.screen().text();
    door_caller.pump_for(200);
    const VtermScreen& want = door_caller.screen();
    CallerClient syncterm{.answers = true, .names = {"SYNCTERM", "ANSI"}, .cols = 80, .rows = 25};
    for (const CallerClient& client : {syncterm, CallerClient{}}) {
        const char* what = client.answers ? "SyncTERM" : "a client that answers nothing";
        TelnetCall call({}, 0, false, client);
        ASSERT_TRUE(call.caller.wait_for_text(title_prompt)) << what;
        call.caller.pump_for(200);
        const VtermScreen& s = call.caller.screen();
        for (int r = 1; r <= 25; ++r)
            for (int col = 1; col <= 80; ++col) {
                ASSERT_EQ(s.glyph(r, col), want.glyph(r, col)) << what << " " << r << "," << col << "\n" << s.text();
                ASSERT_EQ(s.pc_fg(r, col), want.pc_fg(r, col)) << what << " " << r << "," << col;
                ASSERT_EQ(s.pc_bg(r, col), want.pc_bg(r, col)) << what << " " << r << "," << col;
                ASSERT_EQ(s.bold(r, col), want.bold(r, col)) << what << " " << r << "," << col;
                ASSERT_EQ(s.blink(r, col), want.blink(r, col)) << what << " " << r << "," << col;
            }
        const std::string& data = call.caller.data();
        EXPECT_TRUE(bbs_sgr_only(sgr_parameters(data))) << what;
        for (const char* never : {"\x1b[?", "\x1b[6n", " q"})
            EXPECT_EQ(data.find(never), std::string::npos) << what << ": " << never;
        call.caller.hang_up();
        call.ended(what);
    }
    door_caller.hang_up();
    ASSERT_TRUE(board.wait_for_exit());
}

// What a sysop may hand the program by mistake: status 2, a message saying
// what was found and what is needed, the same in the log, nothing to the
// caller and nothing in the network directory.
TEST(TelnetService, RefusesAnythingButAConnectedStreamSocket) {
    const std::string needed = "; it needs one caller's connection, a connected stream socket";
    const std::string as_given = ", as inetd, xinetd or a systemd socket with Accept=yes give it";
    struct Refusal {
        const char* what;
        DoorStart::Handed handed;
        std::string found;
        std::string more;
    };
    const Refusal cases[] = {
        {"a listening socket (Accept=no)", DoorStart::Handed::listener, "a listening socket",
         " (Accept=yes for a systemd socket, nowait for inetd)"},
        {"a datagram socket", DoorStart::Handed::datagram, "a datagram socket", as_given},
        {"a pipe", DoorStart::Handed::pipe, "a pipe", as_given},
        {"a file", DoorStart::Handed::file, "a file", as_given},
    };
    for (const Refusal& r : cases) {
        TempDir dir;
        SysopLog log;
        DoorBoard board(dir.path);
        DoorCaller caller(board.port());
        // A listening socket is handed over with the caller still waiting in it.
        if (r.handed != DoorStart::Handed::listener) {
            ASSERT_TRUE(board.accept_caller()) << r.what;
        }
        DoorStart how;
        how.telnet = true;
        how.handed = r.handed;
        how.env = {log.env()};
        board.start(how);
        ASSERT_TRUE(board.wait_for_exit()) << r.what;
        EXPECT_EQ(board.exit_code(), 2) << r.what;
        std::string message = "--telnet: standard input is " + r.found + needed + r.more;
        EXPECT_EQ(board.door_stderr(), "kestrel: " + message + "\n") << r.what;
        const std::vector<LogLine>& lines = log.lines(1);
        ASSERT_EQ(lines.size(), 1u) << r.what << "\n" << log.text();
        EXPECT_EQ(lines[0].priority, daemon_error);
        EXPECT_EQ(lines[0].text, message);
        EXPECT_TRUE(std::filesystem::is_empty(dir.path)) << r.what;
        board.let_go();
        caller.pump_for(100);
        EXPECT_EQ(caller.received(), "") << r.what;
    }
    // A terminal, as when the sysop tries it by hand.
    TempDir dir, out;
    SysopLog log;
    PtyOptions opt;
    opt.cwd = dir.path;
    opt.args = {"--telnet", "--directory", dir.path};
    opt.env = {log.env()};
    opt.stderr_file = out.file("stderr");
    PtyRun run(opt);
    ASSERT_TRUE(run.wait_for_exit());
    EXPECT_EQ(run.exit_code(), 2);
    EXPECT_EQ(out.read("stderr"), "kestrel: --telnet: standard input is a terminal" + needed + as_given + "\n");
    EXPECT_EQ(run.output(), "") << "nothing on the terminal";
    EXPECT_EQ(run.termios_difference(), "");
    EXPECT_EQ(log.lines(1).size(), 1u) << log.text();
    EXPECT_TRUE(std::filesystem::is_empty(dir.path));
}

// inetd hands the connection over as standard error too: what is meant for
// the sysop goes to the log alone, never to the caller. A door started so
// (the drop file naming 0) refuses its drop file the same way.
TEST(TelnetService, StandardErrorThatIsTheConnectionCarriesNothing) {
    struct Told {
        const char* what;
        std::vector<std::string> args;
        std::string logged;  // after the drop file's path for a door
        bool door = false;
        DropFileLines drop = {};
    };
    DropFileLines bad_comm_type, closed_handle;
    bad_comm_type.comm_type = "x";
    closed_handle.handle = "99999";
    const Told cases[] = {
        {"a usage error", {"--minutes", "0"}, "invalid number of minutes '0' (a whole number from 1 to 1440)"},
        {"a directory that cannot be entered",
         {"-C", "/nonexistent/kestrel-net"},
         "/nonexistent/kestrel-net: the network directory cannot be entered: No such file or directory"},
        {"a door's drop file refused",
         {},
         ": line 1 (comm type): \"x\" is not 0 (local), 1 (serial) or 2 (telnet)",
         true,
         bad_comm_type},
        {"a door's handle refused",
         {},
         ": line 2 (comm or socket handle): \"99999\" is not an open descriptor",
         true,
         closed_handle},
    };
    for (const Told& t : cases) {
        TempDir dir;
        SysopLog log;
        DoorBoard board(dir.path);
        DoorCaller caller(board.port());
        ASSERT_TRUE(board.accept_caller());
        DoorStart how;
        how.telnet = !t.door;
        how.inetd = true;
        how.drop = t.drop;
        how.args = t.args;
        how.env = {log.env()};
        board.start(how);
        ASSERT_TRUE(board.wait_for_exit()) << t.what;
        EXPECT_EQ(board.exit_code(), 2) << t.what;
        const std::vector<LogLine>& lines = log.lines(1);
        ASSERT_EQ(lines.size(), 1u) << t.what << "\n" << log.text();
        EXPECT_EQ(lines[0].priority, daemon_error) << t.what;
        EXPECT_EQ(lines[0].text, (t.door ? board.drop_file_path() : "") + t.logged) << t.what;
        board.let_go();
        caller.pump_for(100);
        EXPECT_EQ(caller.received(), "") << t.what;
        EXPECT_TRUE(std::filesystem::is_empty(dir.path)) << t.what;
    }
}

// A loopback port free a moment ago.
int free_port() {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    close(fd);
    return ntohs(addr.sin_port);
}

// As a sysop tries it: systemd-socket-activate hands each connection over as
// inetd does, and a real telnet client in tmux calls.
TEST(TelnetService, ARealTelnetClientThroughSocketActivation) {
    for (const char* tool : {"telnet", "tmux", "systemd-socket-activate"})
        if (!program_installed(tool)) GTEST_SKIP() << tool << " is not installed";
    TempDir dir;
    write_kite_network(dir);
    const auto before = whole_directory(dir);
    SysopLog log;
    const std::string port = std::to_string(free_port());
    TmuxOptions service;
    service.command = "systemd-socket-activate --inetd --accept -l 127.0.0.1:" + port + " -E " + log.env() + " " +
                      KESTREL_BINARY + " --telnet --directory " + dir.path + " 2>/dev/null; sleep 600";
    TmuxRun activator(service);
    ASSERT_TRUE(activator.started());
    TmuxOptions opt;
    opt.command = "while ! telnet 127.0.0.1 " + port + "; do sleep 0.2; done; sleep 600";
    opt.rows = 26;  // the pane's 25 rows and tmux's status line
    TmuxRun tmux(opt);
    ASSERT_TRUE(tmux.started());
    // The client names the pane's TERM and the pane takes UTF-8: the
    // border shows.
    search_kite_through_telnet(tmux, true);
    if (HasFatalFailure()) return;
    // Here the program's end closes the connection: the client says so.
    EXPECT_TRUE(tmux.wait_for_text("Connection closed")) << tmux.screen().text();
    const std::vector<LogLine>& lines = log.lines(2);
    ASSERT_EQ(lines.size(), 2u) << log.text();
    EXPECT_EQ(lines[0].text.rfind("call from 127.0.0.1 port ", 0), 0u) << log.text();
    EXPECT_NE(lines[0].text.find(", UTF-8, window 80x"), std::string::npos) << log.text();
    EXPECT_NE(lines[1].text.find(" ended: closing screen, after 0:0"), std::string::npos) << log.text();
    EXPECT_TRUE(lines[1].text.ends_with(", 1 search")) << log.text();
    EXPECT_EQ(whole_directory(dir), before);
}

// Only a telnet service logs: a door's board keeps its own log, and a local
// run has the sysop at the screen.
TEST(TelnetService, DoorsAndLocalRunsLogNothing) {
    TempDir dir;
    write_kite_network(dir);
    SysopLog log;
    {
        DoorBoard board(dir.path);
        DoorCaller caller(board.port());
        ASSERT_TRUE(board.accept_caller());
        DoorStart how;
        how.env = {log.env()};
        board.start(how);
        ASSERT_TRUE(caller.wait_for_text(title_prompt)) << caller.screen().text();
        caller.hang_up();
        ASSERT_TRUE(board.wait_for_exit());
    }
    PtyOptions opt;
    opt.cwd = dir.path;
    opt.env = {log.env()};
    PtyRun run(opt);
    ASSERT_TRUE(run.wait_for_text(title_prompt));
    run.send(" ");
    ASSERT_TRUE(run.wait_for_text(subject_prompt));
    run.send("\r");
    ASSERT_TRUE(run.wait_for_exit());
    EXPECT_EQ(log.lines(1, 500).size(), 0u) << log.text();
}

}  // namespace
