// The program as a bulletin board's door: started by a test board with the
// caller's connection inherited (or bridged to its standard input and
// output), driven by a scripted telnet peer and by a real telnet client in
// tmux, ended by the caller's time, by the caller's silence and by every way
// a caller hangs up; and refused, at once, for a drop file it cannot trust.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <csignal>
#include <filesystem>
#include <fcntl.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include "door/telnet.h"
#include "e2e_network.h"
#include "e2e_screen.h"
#include "e2e_telnet_client.h"
#include "support/child_process.h"
#include "support/door_board.h"
#include "support/pty_run.h"
#include "support/tmux_run.h"
#include "support/temp_dir.h"

namespace {

using namespace e2e;

const std::string iac = "\xff";
std::string cmd(int verb, int option) { return iac + static_cast<char>(verb) + static_cast<char>(option); }
constexpr int WILL = 251, WONT = 252, DO = 253, DONT = 254, SB = 250, SE = 240;

// A board, a caller on the loopback and the door between them.
struct Call {
    TempDir dir;
    DoorBoard board{dir.path};
    DoorCaller caller{board.port()};
    // before_start: what the caller does between the connect and the door's start.
    explicit Call(const DoorStart& how = {}, void (*network)(const TempDir&) = write_kite_network,
                  void (*before_start)(DoorCaller&) = nullptr) {
        network(dir);
        EXPECT_TRUE(board.accept_caller());
        if (before_start) before_start(caller);
        board.start(how);
        if (how.bridged) caller.bridge = &board;
    }
    bool ended_quietly() {
        bool ended = board.wait_for_exit();
        EXPECT_EQ(board.exit_code(), 0);
        EXPECT_EQ(board.door_stdout(), "");
        EXPECT_EQ(board.door_stderr(), "");
        return ended;
    }
};

// Sends the bytes one read at a time, so that every command arrives cut.
void send_bytewise(DoorCaller& c, const std::string& bytes) {
    for (char b : bytes) {
        c.send(std::string(1, b));
        c.pump_for(2);
    }
}

TEST(DoorTelnet, NegotiatesOnceAndStripsCommandsCutAcrossReads) {
    Call call;
    DoorCaller& c = call.caller;
    // Keys typed before the title's prompt do not answer it: wait for it.
    ASSERT_TRUE(c.wait_for_text(title_prompt)) << c.screen().text();
    EXPECT_EQ(c.commands(), cmd(WILL, 1) + cmd(WILL, 3)) << "the offer comes first, and only it";
    EXPECT_EQ(c.received().rfind(cmd(WILL, 1) + cmd(WILL, 3), 0), 0u);
    // The answers to the offer, a window size, a terminal type offered and
    // linemode asked for, each cut into single-byte reads.
    send_bytewise(c, cmd(DO, 1) + cmd(DO, 3) + cmd(WILL, 31) + iac + char(SB) + std::string("\x1f\x00\x84\x00\x3c", 5) +
                         iac + char(SE) + cmd(WILL, 24) + cmd(DO, 34) + cmd(DO, 1));
    const std::string answered = cmd(WILL, 1) + cmd(WILL, 3) + cmd(DO, 31) + cmd(DONT, 24) + cmd(WONT, 34);
    EXPECT_TRUE(c.wait_until([&] { return c.commands().size() >= answered.size(); }));
    c.pump_for(200);
    EXPECT_EQ(c.commands(), answered) << "each request answered once, the agreed ones not at all";
    EXPECT_TRUE(c.screen().shows(title_prompt)) << "no command was taken as a key\n" << c.screen().text();
    EXPECT_FALSE(c.screen().shows(subject_prompt));

    // Keys with commands in between; CR NUL and CR LF are each one Enter: a
    // NUL or LF left behind would have been typed into the subject.
    c.send("\r" + std::string("\0", 1));
    ASSERT_TRUE(c.wait_for_text(subject_prompt)) << c.screen().text();
    send_bytewise(c, "ki" + iac + "\xf1" + "te" + iac + char(SB) + "\x18" + iac + iac + "x" + iac + char(SE) + "\r\n");
    ASSERT_TRUE(c.wait_for_text(pause_line)) << c.screen().text();
    EXPECT_TRUE(c.screen().shows(kite_sub(1).report()[1])) << c.screen().text();
    c.send(" ");
    ASSERT_TRUE(c.wait_for_text("End of Search for: kite")) << c.screen().text();
    c.send("x");
    ASSERT_TRUE(c.wait_for_text(subject_prompt)) << c.screen().text();
    c.send("\r" + std::string("\0", 1));
    ASSERT_TRUE(c.wait_for_text(thanks)) << c.screen().text();
    EXPECT_TRUE(call.ended_quietly());
    EXPECT_EQ(c.screen().pc_bg(25, 80), 4) << "the closing screen red to its last cell";
}

// A board's caller is met as the board met it: nothing is asked, and the
// screen is code page 437, unless the sysop gives --charset: auto asks the
// terminal type and window and makes the UTF-8 check, utf-8 gives UTF-8.
TEST(DoorTelnet, TheCharacterSetAsTheSysopGivesIt) {
    CallerClient xterm{
        .answers = true, .names = {"xterm-256color"}, .cols = 80, .rows = 25, .utf8 = true, .reports = true};
    struct Given {
        const char* what;
        std::vector<std::string> args;
        bool asked, utf8;
        std::string emulation = "1";  // 0: a caller without ANSI, who gets no escape sequence
    };
    const Given cases[] = {
        {"as the board met the caller", {}, false, false},
        {"auto", {"--charset", "auto"}, true, true},
        {"utf-8", {"--charset", "utf-8"}, false, true},
        {"auto, to a caller without ANSI", {"--charset", "auto"}, true, false, "0"},
    };
    for (const Given& g : cases) {
        TempDir dir;
        write_kite_network(dir);
        DoorBoard board(dir.path);
        DoorCaller c(board.port(), 0, xterm);
        ASSERT_TRUE(board.accept_caller());
        DoorStart how;
        how.args = g.args;
        how.drop.emulation = g.emulation;
        board.start(how);
        ASSERT_TRUE(c.wait_for_text(title_prompt)) << g.what << "\n" << c.screen().text();
        EXPECT_EQ(c.commands().find(cmd(DO, 24)) != std::string::npos, g.asked) << g.what;
        EXPECT_EQ(c.commands().find(cmd(DO, 31)) != std::string::npos, g.asked) << g.what;
        EXPECT_EQ(c.data().find("\xe2\x88\x9e") != std::string::npos, g.utf8) << g.what;
        const bool ansi = g.emulation != "0";
        EXPECT_EQ(c.data().find('\xec') != std::string::npos, !g.utf8 && ansi) << g.what;
        EXPECT_EQ(c.data().find('\x1b') != std::string::npos, ansi) << g.what;
        if (g.utf8) {
            EXPECT_TRUE(border_complete(c.screen())) << g.what << "\n" << c.screen().text();
        }
        c.hang_up();
        ASSERT_TRUE(board.wait_for_exit()) << g.what;
        EXPECT_EQ(board.exit_code(), 0) << g.what;
    }
}

// A board's caller whose client reports its window unasked (it resized as
// the board handed it over) is still met as the board met it: the whole
// screen, the key line on row 25.
TEST(DoorTelnet, AWindowReportedUnaskedLeavesABoardsCallerAsItWas) {
    TempDir dir;
    write_kite_network(dir);
    DoorBoard board(dir.path);
    DoorCaller c(board.port());
    ASSERT_TRUE(board.accept_caller());
    c.send(cmd(WILL, 31) + std::string("\xff\xfa\x1f\x00\x50\x00\x18\xff\xf0", 9));
    board.start({});
    ASSERT_TRUE(c.wait_for_text(title_prompt)) << c.screen().text();
    c.send(" ");
    ASSERT_TRUE(c.wait_for_text(subject_prompt)) << c.screen().text();
    const VtermScreen& s = c.screen();
    auto key_line_on = [&](int row) { return s.row_text(row).starts_with("1       2       3"); };
    c.send("\x14");  // Ctrl+T
    EXPECT_TRUE(c.wait_until([&] { return key_line_on(25); })) << s.text();
    EXPECT_FALSE(key_line_on(24)) << s.text();
    c.hang_up();
    ASSERT_TRUE(board.wait_for_exit());
    EXPECT_EQ(board.exit_code(), 0);
}

TEST(DoorTelnet, BulletinBoardKeysEditTheEntryAndInterruptIsCtrlBreak) {
    Call call;
    DoorCaller& c = call.caller;
    ASSERT_TRUE(c.wait_for_text(title_prompt)) << c.screen().text();
    c.send(" ");
    ASSERT_TRUE(c.wait_for_text(subject_prompt)) << c.screen().text();
    // "ite", then Home, Insert and "k" as a bulletin-board terminal sends
    // them, End, and an arrow split across reads: the subject is "kite".
    c.send("ite\x1b[H\x1b[@k\x1b[K\x1b[");
    c.pump_for(20);
    c.send("C\x1b[D\r");
    ASSERT_TRUE(c.wait_for_text(pause_line)) << c.screen().text();
    // Telnet's Interrupt Process at the pause is Ctrl+Break there.
    c.send(iac + "\xf4");
    ASSERT_TRUE(c.wait_for_text(final_prompt)) << c.screen().text();
    EXPECT_TRUE(c.screen().shows("*Break*")) << c.screen().text();
    c.pump_for(700);
    c.send("x");
    EXPECT_TRUE(call.ended_quietly());
}

// What a caller's terminal sends of itself, unasked, in the middle of the
// typing: each goes whole, and the subject is the keys around it. Typed, its
// bytes would have made a subject that finds nothing.
TEST(DoorTelnet, ATerminalsReportsAreNotTyped) {
    const struct {
        const char* what;
        std::string report;
    } reports[] = {
        {"OSC ended by BEL", "\x1b]11;rgb:0000/0000/0000\a"},
        {"OSC ended by ST", "\x1b]10;rgb:ffff/ffff/ffff\x1b\\"},
        {"DCS", "\x1bP1$r0;1m\x1b\\"},
        {"APC", "\x1b_Gi=31;OK\x1b\\"},
        {"a long CSI", "\x1b[?62;1;2;6;7;8;9;15;18;21;22;23;24;28;29;30;40;44c"},
        {"a subnegotiation that never ends", "\xff\xfa\x18" + std::string(telnet::longest_subnegotiation - 1, 'x')},
    };
    for (const auto& r : reports) {
        SCOPED_TRACE(r.what);
        Call call;
        DoorCaller& c = call.caller;
        ASSERT_TRUE(c.wait_for_text(title_prompt)) << c.screen().text();
        c.send(" ");
        ASSERT_TRUE(c.wait_for_text(subject_prompt)) << c.screen().text();
        c.send("ki");
        ASSERT_TRUE(c.wait_for_text(subject_prompt + "ki")) << c.screen().text();
        c.send(r.report);
        c.pump_for(100);
        c.send("te\r");
        ASSERT_TRUE(c.wait_for_text(pause_line)) << c.screen().text();
        EXPECT_TRUE(c.screen().shows(kite_sub(1).report()[1])) << c.screen().text();
        c.hang_up();
        EXPECT_TRUE(call.ended_quietly());
    }
}

void write_byte_255_network(const TempDir& dir) {
    for (const std::string& name : all_list_files) dir.write(name, "");
    dir.write("SUBS.3", list_of({{"ECHO", "FF255", "-----", "Sails \xff and rigging"}}));
}

TEST(DoorTelnet, Byte255GoesBothWaysAsIacIac) {
    Call call({}, write_byte_255_network);
    DoorCaller& c = call.caller;
    ASSERT_TRUE(c.wait_for_text(title_prompt)) << c.screen().text();
    c.send(" ");
    ASSERT_TRUE(c.wait_for_text(subject_prompt)) << c.screen().text();
    // The subject holds a 255: only a 255 that arrived as one finds the sub.
    c.send("s " + iac + iac + " a\r");
    ASSERT_TRUE(c.wait_for_text("End of Search for: s")) << c.screen().text();
    EXPECT_TRUE(c.screen().shows("Host: FF255")) << c.screen().text();
    EXPECT_NE(c.data().find("Sails \xff and"), std::string::npos) << "the 255 shown as it stands";
    EXPECT_NE(c.received().find("Sails \xff\xff and"), std::string::npos) << "and doubled on the line";
    // No 255 goes out alone: every one is a command's or doubled.
    c.hang_up();
    EXPECT_TRUE(call.ended_quietly());
}

TEST(DoorScreen, AnsiSubsetOnly) {
    Call call;
    DoorCaller& c = call.caller;
    ASSERT_TRUE(c.wait_for_text(title_prompt)) << c.screen().text();
    // The last cell, which never gets a glyph, erased in the title's blue
    // (the caller's screen erases in the colours set, as PuTTY's does).
    EXPECT_EQ(c.screen().pc_bg(25, 80), 1) << "the title blue to its last cell";
    c.send(" ");
    ASSERT_TRUE(c.wait_for_text(subject_prompt));
    c.send("kite\r");
    ASSERT_TRUE(c.wait_for_text(pause_line)) << c.screen().text();
    // Every sequence is CSI with decimal parameters, ending in m, H, C, J
    // or K; every SGR parameter 0, 1, 5, 30-37 or 40-47.
    const std::string& d = c.data();
    std::string wrong;
    for (std::size_t at = d.find('\x1b'); at != std::string::npos; at = d.find('\x1b', at + 1)) {
        std::size_t end = at + 2;
        while (end < d.size() && (std::isdigit(static_cast<unsigned char>(d[end])) || d[end] == ';')) ++end;
        std::string params = d.substr(at + 2, end - at - 2);
        char final = end < d.size() ? d[end] : 0;
        if (d[at + 1] != '[' || !std::strchr("mHCJK", final)) wrong += "ESC " + d.substr(at + 1, end - at) + "\n";
        if (final != 'm') continue;
        std::stringstream ss(params);
        for (std::string p; std::getline(ss, p, ';');)
            if (int n = std::stoi(p); !(n <= 1 || n == 5 || (n >= 30 && n <= 37) || (n >= 40 && n <= 47)))
                wrong += "SGR " + p + "\n";
    }
    EXPECT_EQ(wrong, "");
    // Code page 437 as it stands: the title's border in its own byte.
    EXPECT_NE(d.find('\xec'), std::string::npos);
    c.hang_up();
    EXPECT_TRUE(call.ended_quietly());
}

// A sparse list file of 2 GiB of NULs: one empty line that keeps the scan busy.
void write_long_network(const TempDir& dir) {
    for (const std::string& name : all_list_files) dir.write(name, "");
    ASSERT_EQ(truncate(dir.file("SUBS.1").c_str(), off_t{2} << 30), 0);
}

void hang_up(DoorCaller& c) { c.hang_up(); }
void reset(DoorCaller& c) { c.reset(); }

TEST(DoorCarrier, HangingUpEndsQuietlyWhereverTheProgramIs) {
    enum class At { before_start, offer, screen };
    struct HangUp {
        const char* where;
        At at;
        std::string keys;  // typed before the hang-up
        std::string shown; // on the caller's screen first
        void (*network)(const TempDir&);
        bool reset = false;
        bool inetd = false;
    };
    const HangUp cases[] = {
        // Port scanners and health checks: gone before the door's first byte.
        {"before the first byte", At::before_start, "", "", write_kite_network},
        {"with a reset, before the first byte", At::before_start, "", "", write_kite_network, true},
        {"before the first byte, on inetd's descriptors", At::before_start, "", "", write_kite_network, false, true},
        {"with a reset, before the first byte, on inetd's descriptors", At::before_start, "", "", write_kite_network,
         true, true},
        {"once the telnet offer came", At::offer, "", "", write_kite_network},
        {"with a reset, once the telnet offer came", At::offer, "", "", write_kite_network, true},
        {"while the title's tune plays", At::screen, "", title_text, write_kite_network},
        {"with a reset, while the title's tune plays", At::screen, "", title_text, write_kite_network, true},
        {"at the title", At::screen, "", title_prompt, write_kite_network},
        {"with a reset, at the title", At::screen, "", title_prompt, write_kite_network, true},
        {"with a reset, at the title, on inetd's descriptors", At::screen, "", title_prompt, write_kite_network, true,
         true},
        {"with a reset, in line entry", At::screen, " ki", "ki", write_kite_network, true},
        {"in line entry", At::screen, " ki", "ki", write_kite_network},
        {"at a page pause", At::screen, " kite\r", pause_line, write_kite_network},
        {"with a reset, at a page pause", At::screen, " kite\r", pause_line, write_kite_network, true},
        {"during a long search", At::screen, " kite\r", banner("SUBS.1"), write_long_network},
        {"with a reset, during a long search", At::screen, " kite\r", banner("SUBS.1"), write_long_network, true},
    };
    for (const HangUp& h : cases) {
        SCOPED_TRACE(h.where);
        DoorStart how;
        how.inetd = h.inetd;
        void (*gone)(DoorCaller&) = h.reset ? reset : hang_up;
        Call call(how, h.network, h.at == At::before_start ? gone : nullptr);
        DoorCaller& c = call.caller;
        if (h.at == At::offer) {
            ASSERT_TRUE(c.wait_until([&] { return !c.commands().empty(); })) << h.where;
        }
        if (h.at == At::screen) {
            if (!h.keys.empty()) {
                ASSERT_TRUE(c.wait_for_text(title_prompt)) << h.where;
                c.send(h.keys.substr(0, 1));
                ASSERT_TRUE(c.wait_for_text(subject_prompt)) << h.where;
                c.send(h.keys.substr(1));
            }
            ASSERT_TRUE(c.wait_for_text(h.shown)) << h.where << "\n" << c.screen().text();
        }
        if (h.at != At::before_start) gone(c);
        EXPECT_TRUE(call.ended_quietly()) << h.where;
    }
}

void write_longer_network(const TempDir& dir) {
    for (const std::string& name : all_list_files) dir.write(name, "");
    ASSERT_EQ(truncate(dir.file("SUBS.1").c_str(), off_t{16} << 30), 0);
}

// One that keeps a search busy for minutes: 1 TiB of NULs, sparse.
void write_longest_network(const TempDir& dir) {
    for (const std::string& name : all_list_files) dir.write(name, "");
    ASSERT_EQ(truncate(dir.file("SUBS.1").c_str(), off_t{1} << 40), 0);
}

// A caller who types on and on while a long search runs: beyond its
// type-ahead the door drops what comes, so its memory does not grow with the
// flood, and a hang-up behind the flood ends it at once, mid-search.
TEST(DoorCarrier, AFloodOfKeysIsHeldBackAndAHangUpBehindItCounts) {
    Call call({}, write_longer_network);
    DoorCaller& c = call.caller;
    ASSERT_TRUE(c.wait_for_text(title_prompt)) << c.screen().text();
    c.send(" ");
    ASSERT_TRUE(c.wait_for_text(subject_prompt)) << c.screen().text();
    c.send("kite\r");
    ASSERT_TRUE(c.wait_for_text(banner("SUBS.1"))) << c.screen().text();
    long before = call.board.resident_kb();
    const std::string keys(1 << 16, 'x');
    const std::size_t flood = std::size_t{16} << 20;
    std::size_t sent = 0;
    while (sent < flood && !c.closed()) {
        std::size_t n = c.offer(keys);
        sent += n;
        if (n == 0) c.pump_for(2);
    }
    long after = call.board.resident_kb();
    EXPECT_LT(after - before, 8 * 1024) << before << " kB, then " << after << " kB";
    EXPECT_FALSE(c.screen().shows(banner("SUBS.2"))) << "the search was still running";
    std::printf("a flood of keys: %zu bytes taken by the line, resident %ld kB before, %ld kB after\n", sent,
                before, after);
    c.hang_up();
    EXPECT_TRUE(call.ended_quietly());
    EXPECT_FALSE(call.caller.screen().shows(banner("SUBS.2")));
}

// A caller's break during a long search: Ctrl+C, telnet's Interrupt Process
// and Break, and the Alt+Del chord each end it at once with the break exit,
// "*Break*" under the banner of the file being searched, as at the console;
// also behind more keys than the type-ahead takes, which drops the rest.
TEST(DoorBreak, EndsALongSearchAtOnce) {
    const struct {
        const char* name;
        std::string bytes;
        const char* emulation;
        std::size_t typed_ahead = 0;  // keys typed in the search before the break
    } breaks[] = {
        {"Ctrl+C", "\x03", "1"},
        {"telnet Interrupt Process", iac + "\xf4", "1"},
        {"telnet Break", iac + "\xf3", "1"},
        {"Alt+Del", "\x1b[3;3~", "1"},
        {"Ctrl+C from an ASCII caller", "\x03", "0"},
        {"Ctrl+C behind a full type-ahead", "\x03", "1", 4096},
        {"Alt+Del behind a full type-ahead", "\x1b[3;3~", "1", 4096},
    };
    for (const auto& b : breaks) {
        SCOPED_TRACE(b.name);
        DoorStart how;
        how.drop.emulation = b.emulation;
        Call call(how, write_longer_network);
        DoorCaller& c = call.caller;
        const VtermScreen& s = c.screen();
        ASSERT_TRUE(c.wait_for_text(title_prompt)) << s.text();
        c.send(" ");
        ASSERT_TRUE(c.wait_for_text(subject_prompt)) << s.text();
        c.send("kite\r");
        // An ASCII caller too gets the banner while the search is busy.
        ASSERT_TRUE(c.wait_for_text(banner("SUBS.1"))) << s.text();
        c.pump_for(300);  // well into the file
        if (b.typed_ahead) {
            c.send(std::string(b.typed_ahead, 'x'));
            c.pump_for(200);
        }
        ASSERT_TRUE(call.board.running());
        c.send(b.bytes);
        ASSERT_TRUE(c.wait_for_text(final_prompt)) << s.text();
        int row = 0;
        for (int r = 1; r <= 25; ++r)
            if (s.row_text(r).rfind(banner("SUBS.1"), 0) == 0) row = r;
        ASSERT_GT(row, 0) << s.text();
        EXPECT_EQ(s.row_text(row + 1).substr(0, 7), "*Break*") << s.text();
        EXPECT_FALSE(s.shows(banner("SUBS.2"))) << s.text();
        c.pump_for(700);
        c.send("x");
        EXPECT_TRUE(call.ended_quietly());
    }
}

TEST(DoorCarrier, TheBoardsHangUpSignalEndsQuietly) {
    for (int sig : {SIGHUP, SIGTERM}) {
        Call call;
        ASSERT_TRUE(call.caller.wait_for_text(title_prompt)) << sig;
        call.board.send_signal(sig);
        EXPECT_TRUE(call.ended_quietly()) << sig;
        EXPECT_EQ(call.board.exit_signal(), 0) << sig;
    }
}

// On standard input and output the board ends the line either way: it
// closes the door's input, or stops reading its output. The door sees either
// at once, whatever it waits for.
TEST(DoorCarrier, BridgedCallerHangingUpEndsQuietly) {
    struct Bridged {
        const char* what;
        std::string keys;   // typed first
        std::string shown;  // then on the caller's screen
        bool output_closed;
        void (*network)(const TempDir&);
    };
    const Bridged cases[] = {
        {"the input closed at the title", "", title_prompt, false, write_kite_network},
        {"the output closed at the title", "", title_prompt, true, write_kite_network},
        {"the output closed in line entry", " ki", "ki", true, write_kite_network},
        {"the output closed in a long search", " kite\r", banner("SUBS.1"), true, write_longest_network},
    };
    DoorStart how;
    how.bridged = true;
    how.drop.comm_type = "0";
    for (const Bridged& b : cases) {
        SCOPED_TRACE(b.what);
        Call call(how, b.network);
        DoorCaller& c = call.caller;
        ASSERT_TRUE(c.wait_for_text(title_prompt)) << b.what << "\n" << c.screen().text();
        if (!b.keys.empty()) {
            c.send(b.keys.substr(0, 1));
            ASSERT_TRUE(c.wait_for_text(subject_prompt)) << b.what;
            c.send(b.keys.substr(1));
        }
        ASSERT_TRUE(c.wait_for_text(b.shown)) << b.what << "\n" << c.screen().text();
        if (b.output_closed) call.board.stop_reading_door();
        else c.hang_up();
        EXPECT_TRUE(call.ended_quietly()) << b.what;
    }
}

TEST(DoorCarrier, ACallerWhoTakesNothingIsLetGo) {
    DoorStart how;
    how.env = {"KESTREL_TEST_DOOR_MINUTE_MS=2000"};  // a write may stand still a second
    TempDir dir;
    write_kite_network(dir);
    DoorBoard board(dir.path);
    DoorCaller caller(board.port());
    ASSERT_TRUE(board.accept_caller());
    int small = 4096;
    setsockopt(board.connection(), SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
    board.start(how);
    // Keys, and screen after screen sent back, none of it read.
    std::string keys = " ";
    for (int i = 0; i < 40; ++i) keys += "kite\r  ";
    caller.send(keys);
    ASSERT_TRUE(board.wait_for_exit());
    EXPECT_EQ(board.exit_code(), 0);
    EXPECT_EQ(board.door_stderr(), "");
}

TEST(DoorTime, TheMinutesLeftAndTheIdleLimitEndAsTheProgramDoes) {
    struct Limit {
        const char* what;
        std::string minutes_left;
        std::vector<std::string> args;
        std::string keys;
    };
    const Limit cases[] = {
        {"the minutes left run out at the title", "1", {}, ""},
        {"the minutes left run out in line entry", "1", {}, " kit"},
        {"the caller leaves the keys alone", "600", {"--idle-minutes", "1"}, " "},
    };
    for (const Limit& l : cases) {
        DoorStart how;
        how.env = {"KESTREL_TEST_DOOR_MINUTE_MS=1500"};
        how.drop.minutes_left = l.minutes_left;
        how.args = l.args;
        Call call(how);
        DoorCaller& c = call.caller;
        ASSERT_TRUE(c.wait_for_text(title_prompt)) << l.what;
        c.send(l.keys);
        ASSERT_TRUE(c.wait_for_text(thanks)) << l.what << "\n" << c.screen().text();
        EXPECT_TRUE(call.ended_quietly()) << l.what;
        // The connection is the board's again, open: it goes on talking.
        c.pump_for(100);
        EXPECT_FALSE(c.closed()) << l.what;
        std::string back = "Back at the board\r\n";
        ASSERT_EQ(write(call.board.connection(), back.data(), back.size()), static_cast<ssize_t>(back.size()));
        EXPECT_TRUE(c.wait_until([&] { return c.data().find("Back at the board") != std::string::npos; })) << l.what;
    }
}

// A board at its task limit: no thread can be made for the door. The tune
// is silent at the door anyway; the caller gets the whole run as ever.
TEST(DoorLimits, NoThreadToBeHadChangesNothingForTheCaller) {
    for (bool bridged : {false, true}) {
        DoorStart how;
        how.task_limit = true;
        how.bridged = bridged;
        if (bridged) how.drop.comm_type = "0";
        Call call(how);
        DoorCaller& c = call.caller;
        ASSERT_TRUE(c.wait_until([&] { return c.screen().shows(title_prompt) || !call.board.running(); }));
        if (call.board.exit_code() == 125) GTEST_SKIP() << "cannot run the door as a user of its own with a task limit";
        ASSERT_TRUE(c.screen().shows(title_prompt)) << bridged << ", status " << call.board.exit_code() << ", signal "
                                                    << call.board.exit_signal() << "\n" << call.board.door_stderr();
        c.send(" ");
        ASSERT_TRUE(c.wait_for_text(subject_prompt)) << bridged;
        c.send("kite\r");
        ASSERT_TRUE(c.wait_for_text(pause_line)) << bridged << "\n" << c.screen().text();
        c.send(" ");
        ASSERT_TRUE(c.wait_for_text("End of Search for: kite")) << bridged << "\n" << c.screen().text();
        c.send("x");
        ASSERT_TRUE(c.wait_for_text(subject_prompt)) << bridged;
        c.send("\r");
        ASSERT_TRUE(c.wait_for_text(thanks)) << bridged;
        EXPECT_TRUE(call.ended_quietly()) << bridged;
    }
}

TEST(DoorStdio, HandleMinusOneAndLocalUseStandardInputAndOutput) {
    const struct {
        const char* what;
        std::string comm_type, handle, drop_text;
    } cases[] = {
        {"telnet with handle -1", "2", "-1", ""},
        {"local", "0", "0", ""},
        // As a DOS editor saves it: a byte-order mark, CR-only line ends,
        // blanks around the values and the end-of-file mark after the last.
        {"a DOS text file", "", "",
         "\xef\xbb\xbf" "0 \r 0\r115200\t\rHarbour Lights 0.9 \r12\rWren Invented\rwren\r30\r 60 \r1\r2\x1a"},
    };
    for (const auto& k : cases) {
        DoorStart how;
        how.bridged = true;
        how.drop.comm_type = k.comm_type;
        how.drop.handle = k.handle;
        how.drop_text = k.drop_text;
        Call call(how);
        DoorCaller& c = call.caller;
        ASSERT_TRUE(c.wait_for_text(title_prompt)) << k.what << "\n" << c.screen().text() << call.board.door_stderr();
        EXPECT_EQ(c.commands(), "") << "the board speaks telnet there, not the door";
        c.send(" ");
        ASSERT_TRUE(c.wait_for_text(subject_prompt)) << k.what;
        c.send("\r");
        ASSERT_TRUE(c.wait_for_text(thanks)) << k.what;
        EXPECT_TRUE(call.ended_quietly()) << k.what;
    }
}

// A door on the board's connection, or bridged on one line, a pty or a
// socket that is both standard input and standard output (one open file,
// whose flags the two share): at every kind of end the board gets the line
// back as it made it, its flags and a pty's modes; a stop gives it back
// until the continue. SIGINT is the break.
struct LineEnd {
    const char* what;
    int signal;               // sent by the board at the subject prompt, or
    void (*end)(Call& call);  // what the caller does there
    int exit_code = 0;        // -1: the door dies by the signal
};

bool line_taken(const DoorBoard& board) {
    termios modes{};
    bool cooked = tcgetattr(board.line(), &modes) == 0 && (modes.c_lflag & ICANON);
    return (fcntl(board.line(), F_GETFL) & O_NONBLOCK) && !cooked;
}

// Offers a key until the door has ended: the final prompt throws away keys
// typed during its short pause.
bool answer_until_the_end(Call& call) {
    return call.caller.wait_until([&] {
        call.caller.send("x");
        call.caller.pump_for(200);
        return !call.board.running();
    });
}

void quit_by_enter(Call& call) {
    call.caller.send("\r");
    ASSERT_TRUE(call.caller.wait_for_text(thanks)) << call.caller.screen().text();
}

void hang_up(Call& call) { call.caller.hang_up(); }

void break_by_sigint(Call& call) {
    call.board.send_signal(SIGINT);
    ASSERT_TRUE(call.caller.wait_for_text(final_prompt)) << call.caller.screen().text();
    EXPECT_TRUE(call.caller.screen().shows("*Break*")) << call.caller.screen().text();
    EXPECT_TRUE(answer_until_the_end(call));
}

void stop_and_continue(Call& call) {
    call.board.send_signal(SIGTSTP);
    ASSERT_TRUE(call.caller.wait_until([&] { return process_stopped(call.board.pid()); }));
    EXPECT_EQ(call.board.line_difference(), "") << "while stopped";
    call.board.send_signal(SIGCONT);
    ASSERT_TRUE(call.caller.wait_until([&] { return line_taken(call.board); })) << "taken again";
    quit_by_enter(call);
}

void expect_line_as_found_at_every_end(const DoorStart& how) {
    const LineEnd ends[] = {
        {"a clean end", 0, quit_by_enter},
        {"the caller hangs up", 0, hang_up},
        {"a stop and a continue, then a clean end", 0, stop_and_continue},
        {"SIGINT, the break", 0, break_by_sigint},
        {"the board's SIGHUP", SIGHUP, nullptr},
        {"SIGTERM", SIGTERM, nullptr},
        {"SIGQUIT", SIGQUIT, nullptr, -1},
        {"SIGUSR1", SIGUSR1, nullptr, -1},
        {"SIGUSR2", SIGUSR2, nullptr, -1},
        {"SIGALRM", SIGALRM, nullptr, -1},
        {"SIGVTALRM", SIGVTALRM, nullptr, -1},
        {"SIGPROF", SIGPROF, nullptr, -1},
        {"SIGXCPU", SIGXCPU, nullptr, -1},
    };
    for (const LineEnd& e : ends) {
        SCOPED_TRACE(e.what);
        Call call(how);
        DoorCaller& c = call.caller;
        ASSERT_TRUE(c.wait_for_text(title_prompt)) << c.screen().text();
        c.send(" ");
        ASSERT_TRUE(c.wait_for_text(subject_prompt)) << c.screen().text();
        EXPECT_TRUE(line_taken(call.board)) << "nonblocking, and raw where it is a pty";
        if (e.signal) call.board.send_signal(e.signal);
        else e.end(call);
        ASSERT_TRUE(call.board.wait_for_exit());
        EXPECT_EQ(call.board.exit_code(), e.exit_code);
        EXPECT_EQ(call.board.exit_signal(), e.exit_code < 0 ? e.signal : 0);
        EXPECT_EQ(call.board.door_stderr(), "");
        EXPECT_EQ(call.board.line_difference(), "");
    }
}

DoorStart bridged_on(Bridge bridge) {
    DoorStart how;
    how.bridged = true;
    how.bridge = bridge;
    how.drop.comm_type = std::string("0");  // not "0": GCC 12 warns wrongly of an overlap here
    return how;
}

TEST(DoorStdio, OnePtyComesBackAsFoundAtEveryEnd) { expect_line_as_found_at_every_end(bridged_on(Bridge::pty)); }

TEST(DoorStdio, OneSocketComesBackAsFoundAtEveryEnd) {
    expect_line_as_found_at_every_end(bridged_on(Bridge::socket));
}

TEST(DoorCarrier, TheConnectionComesBackAsFoundAtEveryEnd) { expect_line_as_found_at_every_end({}); }

TEST(DoorStdio, AsciiEmulationGetsTheRowsAsPlainText) {
    DoorStart how;
    how.drop.emulation = "0";
    Call call(how);
    DoorCaller& c = call.caller;
    ASSERT_TRUE(c.wait_for_text(title_prompt)) << c.screen().text();
    EXPECT_TRUE(c.screen().shows("8                            K  E  S  T  R  E  L")) << "the border's look-alike";
    c.send(" ");
    ASSERT_TRUE(c.wait_for_text(subject_prompt)) << c.screen().text();
    // The entry is echoed by the door, once, after the prompt.
    c.send("kite");
    ASSERT_TRUE(c.wait_for_text(subject_prompt + "kite")) << c.screen().text();
    c.send("\r");
    ASSERT_TRUE(c.wait_for_text(pause_line)) << c.screen().text();
    EXPECT_TRUE(c.screen().shows(kite_sub(7).report()[1])) << c.screen().text();
    c.send(" ");
    ASSERT_TRUE(c.wait_for_text("End of Search for: kite")) << c.screen().text();
    c.send(" ");
    c.pump_for(100);
    c.send("\r");
    ASSERT_TRUE(c.wait_for_text(thanks)) << c.screen().text();
    EXPECT_TRUE(call.ended_quietly());
    std::string wrong;
    for (unsigned char b : c.data())
        if (!(b == '\r' || b == '\n' || (b >= 32 && b < 127))) wrong += std::to_string(b) + " ";
    EXPECT_EQ(wrong, "") << "plain ASCII and line ends only";
}

struct Refusal {
    const char* what;
    int line;  // 0: the drop text as it stands
    std::string value;
    std::string expected;  // in the message after the file's name
    DoorStart::Handed handed = DoorStart::Handed::connection;
    std::string also = "";  // further on in the message
};

TEST(DoorDropFile, RefusedAtOnceNamingLineAndField) {
    const Refusal cases[] = {
        {"garbage", 0, "\x7f" "ELF\x02\x01 not a drop file", "line 1 (comm type)"},
        {"an empty first line", 0, "\r\n", "line 1 (comm type): empty"},
        {"cut after the alias", 0, "2\r\n5\r\n0\r\nX\r\n1\r\nA\r\nB\r\n", "line 8 (security level): missing"},
        {"serial line", 1, "1", "line 1 (comm type): 1 is a serial line"},
        {"comm type", 1, "9", "line 1 (comm type): \"9\" is not 0 (local), 1 (serial) or 2 (telnet)"},
        {"a comm type 2 cut to 32 bits", 1, "4294967298", "line 1 (comm type): \"4294967298\" is not"},
        {"handle", 2, "seven", "line 2 (comm or socket handle)"},
        {"baud", 3, "-300", "line 3 (baud rate)"},
        {"BBS id", 4, "", "line 4 (BBS id)"},
        {"user record", 5, "x", "line 5 (user record)"},
        {"real name", 6, std::string(400, 'n'), "line 6 (real name)"},
        {"alias", 7, "a\x1b[2Jb", "line 7 (alias)"},
        {"security level", 8, "high", "line 8 (security level)"},
        {"minutes left", 9, "-5", "line 9 (minutes left)"},
        {"emulation", 10, "7", "line 10 (emulation)"},
        {"node", 11, "", "line 11 (node)"},
        // A handle that names no connection: none sent, none taken.
        {"a handle that is not open", 2, "99999", "line 2 (comm or socket handle): \"99999\" is not an open descriptor"},
        {"a listening socket", 2, "", "line 2 (comm or socket handle): \"", DoorStart::Handed::listener,
         "\" is a listening socket, not a caller's connection"},
        {"a datagram socket", 2, "", "line 2 (comm or socket handle): \"", DoorStart::Handed::datagram,
         "\" is a socket but not a stream"},
    };
    for (const Refusal& r : cases) {
        TempDir dir;
        DoorBoard board(dir.path);
        DoorCaller caller(board.port());
        ASSERT_TRUE(board.accept_caller());
        DoorStart how;
        how.handed = r.handed;
        if (r.line == 0) how.drop_text = r.value;
        std::string* fields[] = {nullptr, &how.drop.comm_type, &how.drop.handle, &how.drop.baud, &how.drop.bbs_id,
                                 &how.drop.user_record, &how.drop.real_name, &how.drop.alias, &how.drop.security,
                                 &how.drop.minutes_left, &how.drop.emulation, &how.drop.node};
        if (r.line > 0) *fields[r.line] = r.value;
        board.start(how);
        ASSERT_TRUE(board.wait_for_exit()) << r.what;
        EXPECT_EQ(board.exit_code(), 2) << r.what;
        std::string err = board.door_stderr();
        EXPECT_NE(err.find(board.drop_file_path() + ": " + r.expected), std::string::npos) << r.what << ": " << err;
        EXPECT_NE(err.find(r.also), std::string::npos) << r.what << ": " << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << r.what << ": " << err;
        EXPECT_EQ(err.find("Wren"), std::string::npos) << "no name is ever shown";
        EXPECT_TRUE(std::filesystem::is_empty(dir.path)) << r.what << ": no file touched";
        // Nothing went to the caller: once the board lets go, the line is empty.
        board.let_go();
        EXPECT_TRUE(caller.wait_for_close()) << r.what;
        EXPECT_EQ(caller.received(), "") << r.what;
    }
}

TEST(DoorDropFile, OneThatCannotBeReadIsRefused) {
    TempDir dir, out;
    for (const std::string& name : {dir.file("no-such-door32.sys"), dir.path}) {
        PtyOptions opt;
        opt.cwd = dir.path;
        opt.args = {"--door", name};
        opt.stderr_file = out.file("stderr");
        PtyRun run(opt);
        ASSERT_TRUE(run.wait_for_exit()) << name;
        EXPECT_EQ(run.exit_code(), 2) << name;
        EXPECT_EQ(out.read("stderr").rfind("kestrel: " + name + ": the drop file cannot be read", 0), 0u)
            << out.read("stderr");
        EXPECT_EQ(run.output(), "") << "nothing on the local terminal";
        EXPECT_TRUE(std::filesystem::is_empty(dir.path));
    }
}

TEST(DoorClient, TelnetInTmuxOnAPortOtherThan23) {
    if (!program_installed("telnet") || !program_installed("tmux")) GTEST_SKIP() << "telnet or tmux not installed";
    TempDir dir;
    write_kite_network(dir);
    DoorBoard board(dir.path);
    TmuxOptions opt;
    opt.cwd = dir.path;
    opt.command = "telnet 127.0.0.1 " + std::to_string(board.port()) + "; sleep 600";
    opt.rows = 26;  // the pane's 25 rows and tmux's status line
    TmuxRun tmux(opt);
    ASSERT_TRUE(tmux.started());
    ASSERT_TRUE(board.accept_caller());
    board.start({});
    search_kite_through_telnet(tmux);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(board.wait_for_exit());
    EXPECT_EQ(board.exit_code(), 0);
    EXPECT_EQ(board.door_stderr(), "");
    // The board hangs up after the door: the client says so.
    board.let_go();
    EXPECT_TRUE(tmux.wait_for_text("Connection closed")) << tmux.screen().text();
}

}  // namespace
