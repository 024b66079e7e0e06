#include "door/door.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "backend/frame_pump.h"
#include "backend/glyph_bytes.h"
#include "backend/key_feed.h"
#include "console/console_hooks.h"
#include "console/failure.h"
#include "console/program_end.h"
#include "console/screen.h"
#include "console/sysop_log.h"
#include "console/sound/tone_player.h"
#include "console/type_ahead.h"
#include "door/caller_meeting.h"
#include "door/door_clock.h"
#include "door/door_glyphs.h"
#include "door/door_line.h"
#include "door/drop_file.h"

namespace {

// Frames wait while this much is still on its way to a slow caller; the next
// frame's diff brings the screen up to date in one go.
constexpr std::size_t frame_backlog = 16 * 1024;
// Keys typed ahead while the program is busy: beyond these, what the caller
// sends is read and dropped, as a full keyboard buffer drops keys, so that a
// flood fills no memory and a hang-up behind it is still seen at once. The
// breaks in it still count.
constexpr int type_ahead_bound = 1024;
// Bytes read in one go, so that a flood does not starve the screen; more
// where they are only dropped, so that a flood drains and a hang-up behind
// it comes soon.
constexpr std::size_t read_limit = 16 * 4096;
constexpr std::size_t drop_limit = 1 << 20;

bool opened = false;
bool ansi = true;
void (*time_up)() = nullptr;
bool time_up_shown = false;
DoorEnd how_it_ended = DoorEnd::none;

void ended_by(DoorEnd why) {
    if (how_it_ended == DoorEnd::none) how_it_ended = why;
}
long time_limit_at = 0;  // when the caller's minutes run out
long idle_ms = 0;
Renderer& renderer = frame_pump.renderer;
CallerTerminal caller;
bool window_asked = false;  // the caller's window followed as its client reports it

// A caller who resizes the window: the next frame draws everything for the
// new size.
void follow_caller_window() {
    const TelnetState& t = caller_telnet();
    if (!ansi || !window_asked || (t.window_cols == caller.cols && t.window_rows == caller.rows)) return;
    caller.cols = t.window_cols;
    caller.rows = t.window_rows;
    set_caller_window(renderer.look, caller.cols, caller.rows);
    forget_shown(renderer);
    renderer.shown.erase_outside = true;
    frame_pump.frame_pending = true;
}

int keys_since_wait = 0;

// A frame goes to a caller still there, once the line has taken most of the
// last; until then it stays pending.
bool frame_may_go(long) {
    if (!ansi || caller_gone()) return false;
    if (bytes_waiting_for_caller() > frame_backlog) {
        frame_pump.frame_pending = true;
        return false;
    }
    return true;
}

// A caller without ANSI gets the rows done with while the program is busy,
// held back as frames are while the caller is slow to take them.
bool rows_may_go(long) { return !caller_gone() && bytes_waiting_for_caller() <= frame_backlog; }

// Brings in what the caller typed, as long as the type-ahead has room. The
// bytes pass through one buffer kept from read to read, so that a flood
// costs no memory beyond it.
Bytes arrived;

int take_caller_keys(long now) {
    Bytes& data = arrived;
    data.clear();
    bool room = keys_since_wait < type_ahead_bound;
    read_from_caller(data, room ? read_limit : drop_limit);
    follow_caller_window();
    feed_key_bytes(data, now);
    typing_breaks_only = !room;
    int typed = type_fed_keys(now);
    typing_breaks_only = false;
    for (int breaks = caller_breaks(); breaks > 0; --breaks, ++typed) type_key(ctrl_break_key());
    keys_since_wait += typed;
    return typed;
}

// The caller's minutes are up: the program's normal end, once. Where it
// comes again (while the program is already ending) no key comes any more.
bool time_is_up(long now) {
    if (now < time_limit_at) return false;
    ended_by(DoorEnd::time_limit);
    if (!time_up_shown && time_up) {
        time_up_shown = true;
        time_up();
    }
    time_up_shown = true;
    return true;
}

// A long search goes on listening: a hang-up ends it, and the caller's
// minutes run out in it as anywhere.
void time_limit_while_busy(long now) { time_is_up(now); }

void take_keys_while_busy(long now) { take_caller_keys(now); }

bool wait_for_caller_keys() {
    long now = monotonic_ms();
    if (take_caller_keys(now) > 0) return true;
    keys_since_wait = 0;
    pump_present();
    long idle_at = now + idle_ms;
    for (;;) {
        now = monotonic_ms();
        if (time_is_up(now)) return false;
        if (now >= idle_at) {
            // Left alone too long: the same end as the time limit, and from
            // now on the time is up.
            ended_by(DoorEnd::idle_limit);
            time_limit_at = now;
            time_is_up(now);
            return false;
        }
        if (frame_pump.frame_pending) pump_frame();
        if (take_caller_keys(now) > 0) return true;
        long deadline = std::min(time_limit_at, idle_at);
        int timeout = key_timeout_ms(now);
        if (timeout < 0 || deadline - now < timeout) timeout = static_cast<int>(deadline - now);
        if (frame_pump.frame_pending && (timeout < 0 || timeout > frame_interval_ms)) timeout = frame_interval_ms;
        wait_on_caller(true, timeout, now);
    }
}

// The first key wait has its key: a cursor report now is a key again.
bool on_wait_for_keys() {
    bool typed = wait_for_caller_keys();
    if (typed) dropping_cursor_reports = false;
    return typed;
}

void on_pause_ms(int ms) {
    pump_present();
    long until = monotonic_ms() + ms;
    for (long now = monotonic_ms(); now < until; now = monotonic_ms()) {
        if (frame_pump.frame_pending) pump_frame();
        wait_on_caller(false, static_cast<int>(until - now), now);
    }
}


// The drop file's bytes, at most a little beyond the longest it may be.
bool read_whole(int from, const std::string& path, std::string* text) {
    int fd = openat(from, path.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        errno = EINVAL;
        return false;
    }
    char buf[4096];
    for (ssize_t n; text->size() <= 65 * 1024 && (n = read(fd, buf, sizeof buf)) != 0;) {
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            int err = errno;
            close(fd);
            errno = err;
            return false;
        }
        text->append(buf, static_cast<std::size_t>(n));
    }
    close(fd);
    return true;
}

// Told to the sysop, never to the caller: where standard error is the
// caller's connection (inetd hands it over as 0, 1 and 2), the refusal goes
// to the log alone.
bool refuse(const std::string& path, DropFileField at, const char* problem) {
    char where[96];
    std::snprintf(where, sizeof where, ": line %d (%s): ", at.line, at.name);
    tell_sysop(path + where + problem);
    return false;
}

// A handle that names no caller: its value quoted, as the line has it.
bool refuse_handle(const std::string& path, const DropFileCheck& check, const char* problem) {
    char quoted[128];
    std::snprintf(quoted, sizeof quoted, "\"%d\" %s", check.file.handle, problem);
    return refuse(path, handle_field, quoted);
}

// The caller's side of the door, however it came: from a drop file or
// straight from a port.
struct CallerLine {
    int in, out;
    bool telnet;
    bool ansi;
    int minutes;  // to the time limit
    bool own_port = false;  // served straight on a port, not by a board
};

// The caller's terminal met and given its look: over telnet as its client
// answers, elsewhere as the character set says.
void meet_caller(CallerCharset charset, bool telnet) {
    Bytes typed;
    caller = CallerTerminal{};
    caller.asked = telnet && charset == CallerCharset::automatic;  // for a hang-up in the meeting
    if (telnet) {
        // A caller without ANSI gets no question: the check is escape
        // sequences, which its terminal would show as they are.
        caller = meet_caller_terminal(ansi ? charset : CallerCharset::cp437, &typed);
        // A window the door did not ask for (a client that reports it
        // unasked) leaves a board's caller with the screen the board gave.
        if (!window_asked) caller.cols = caller.rows = 0;
    } else {
        charset_decides(charset, &caller);
    }
    if (!ansi) {
        caller.utf8 = false;  // an ASCII caller's rows stay ASCII
    } else {
        set_caller_look(renderer.look, caller.family, caller.utf8, caller.terminal_type);
        set_caller_window(renderer.look, caller.cols, caller.rows);
        forget_shown(renderer);
    }
    key_decoding.utf8 = caller.utf8;
    feed_key_bytes(typed, monotonic_ms());
}

void take_caller(const DoorSettings& settings, const CallerLine& line) {
    opened = true;
    ansi = line.ansi;
    time_up = settings.time_up;
    time_up_shown = false;
    how_it_ended = DoorEnd::none;
    long now = monotonic_ms();
    // A week is more than any board gives; beyond it the sum could overflow
    // a 32-bit clock.
    constexpr long long most_ms = 7LL * 24 * 60 * 60 * 1000;
    time_limit_at = now + static_cast<long>(std::min(most_ms, 1LL * line.minutes * door_minute_ms()));
    idle_ms = settings.idle_minutes * door_minute_ms();
    keys_since_wait = 0;

    // The caller hears nothing from here, and nothing sounds at the board.
    use_silent_tone_output();
    input_redirected = false;
    output_redirected = false;
    console_hooks = ConsoleHooks{};
    frame_pump = FramePump{.gate = frame_may_go,
                           .sink = send_to_caller,
                           .take_keys = take_keys_while_busy,
                           .busy_step = time_limit_while_busy};
    renderer.look.utf8 = false;
    renderer.look.rows = screen_rows;
    renderer.look.cols = screen_cols;
    if (ansi) {
        renderer.look.bbs_ansi = true;
        renderer.look.glyph_bytes = door_glyph_bytes;
        forget_shown(renderer);
    } else {
        // A caller without ANSI sees the screen as the rows a reader would,
        // in ASCII look-alikes, as a terminal that takes no escape sequences
        // does; the client echoes nothing (the door said it would).
        renderer.look.glyph_bytes = ascii_glyph_bytes;
        frame_pump.rows = true;
        frame_pump.busy_rows_may_go = rows_may_go;
    }
    pump_hooks(console_hooks, true);
    console_hooks.wait_for_keys = on_wait_for_keys;
    console_hooks.pause_ms = on_pause_ms;
    key_decoding = KeyDecoding{};
    key_decoding.utf8 = false;
    key_decoding.bbs = true;
    dropping_cursor_reports = false;
    start_key_feed(true);

    TelnetAsks asks = caller_asks(settings.charset, line.own_port);
    window_asked = line.telnet && asks.window_size;
    open_door_line(line.in, line.out, line.telnet, asks);
    // Whatever the board left on the caller's screen goes first.
    if (ansi) send_to_caller("\x1b[0m\x1b[2J\x1b[H");
    meet_caller(settings.charset, line.telnet);
}


}  // namespace

bool open_door(const DoorSettings& settings) {
    if (opened) return true;
    std::string text;
    if (!read_whole(settings.start_directory, settings.drop_file, &text)) {
        tell_sysop(settings.drop_file + ": the drop file cannot be read: " +
                   (errno == EINVAL ? "not a regular file" : std::strerror(errno)));
        return false;
    }
    DropFileCheck check = check_drop_file(text);
    if (check.line) return refuse(settings.drop_file, {check.line, check.field}, check.problem.c_str());
    const DropFile& drop = check.file;
    if (drop.comm_type == CommType::serial)
        return refuse(settings.drop_file, comm_type_field,
                      "1 is a serial line, which this door does not drive; it takes a telnet socket (2) "
                      "or standard input and output bridged by the board (0)");
    // Only a connected stream socket is the caller's telnet connection; a
    // board's -1, or a descriptor that is no socket, leaves the board to
    // speak telnet itself on standard input and output.
    bool telnet = false;
    if (drop.comm_type == CommType::telnet) {
        switch (telnet_handle(drop.handle)) {
            case TelnetHandle::standard_io: break;
            case TelnetHandle::connection: telnet = true; break;
            // Reset before the door looked: nothing is sent, nothing is said.
            case TelnetHandle::hung_up: throw ProgramEnd{EndKind::output_closed};
            case TelnetHandle::not_open: return refuse_handle(settings.drop_file, check, "is not an open descriptor");
            case TelnetHandle::listening:
                return refuse_handle(settings.drop_file, check, "is a listening socket, not a caller's connection");
            case TelnetHandle::not_stream:
                return refuse_handle(settings.drop_file, check, "is a socket but not a stream (a telnet connection)");
        }
    }
    int in = telnet ? drop.handle : 0, out = telnet ? drop.handle : 1;

    take_caller(settings, {in, out, telnet, drop.emulation != 0, drop.minutes_left});
    return true;
}

void open_telnet_door(const DoorSettings& settings, int minutes) {
    take_caller(settings, {0, 1, true, true, minutes, true});
}

DoorEnd door_end() {
    if (how_it_ended != DoorEnd::none) return how_it_ended;
    switch (caller_loss()) {
        case CallerLoss::hang_up: return DoorEnd::hang_up;
        case CallerLoss::refused_write: return DoorEnd::refused_write;
        case CallerLoss::none: break;
    }
    return DoorEnd::none;
}

std::string caller_summary() { return caller_terminal_summary(caller); }

void close_door() {
    if (!opened) return;
    opened = false;
    try {
        if (!caller_gone()) {
            Bytes out;
            pump_last_bytes(out);
            send_to_caller(out);
        }
    } catch (const ProgramEnd&) {
        // The caller hung up as the last frame went: the line is given back all the same.
    }
    close_door_line();
    console_hooks = ConsoleHooks{};
}

int end_door_by_last_resort(const char* what) {
    bool quiet = standard_error_on_line();  // asked while the line is still taken
    try {
        close_door();
    } catch (...) {
    }
    if (!quiet) std::fprintf(stderr, "kestrel: the door ended on a failure: %s\n", what);
    return 1;
}
