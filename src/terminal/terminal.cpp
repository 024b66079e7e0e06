#include "terminal/terminal.h"

#include <poll.h>
#include <string>
#include <unistd.h>

#include "console/break_key.h"
#include "console/console_hooks.h"
#include "console/failure.h"
#include "console/line_entry.h"
#include "console/program_end.h"
#include "console/screen.h"
#include "console/type_ahead.h"
#include "terminal/environment.h"
#include "backend/glyph_bytes.h"
#include "terminal/key_input.h"
#include "backend/plain_rows.h"
#include "backend/plain_text.h"
#include "backend/renderer.h"
#include "terminal/signals.h"
#include "terminal/standard_output.h"
#include "terminal/terminal_probe.h"
#include "terminal/terminal_profile.h"
#include "terminal/tty.h"

namespace {

// While the program writes without waiting, frames go out at most this often:
// a long search shows progress without drawing every step.
constexpr long frame_interval_ms = 15;

bool opened = false;
TerminalProfile profile;  // what the environment says of the terminal
Renderer renderer;     // what the terminal can do and what it shows
PlainText plain_text;  // the column of a terminal that takes plain lines
PlainRows plain_rows;  // what a dumb terminal was given of each row
bool writing_rows = false;  // a dumb terminal gets the screen as rows
bool drawing = false;  // a terminal shows the screen
long last_frame_ms = -frame_interval_ms;
bool frame_pending = false;  // the model changed since the last frame
int pending_bells = 0;

// Frames skipped while the program was a background job: the screen is drawn
// again whole once it is in the foreground.
bool frames_missed = false;

void send_frame() {
    bool resized = redraw_wanted.exchange(false);
    if (!drawing) return;
    // A background job leaves the terminal to the one in the foreground; the
    // continue signal that comes with `fg` asks for the redraw.
    if (!tty_in_foreground()) {
        frames_missed = true;
        return;
    }
    if (frames_missed) resized = true;
    frames_missed = false;
    Bytes out;
    if (resized) {
        tty_size(&renderer.look.rows, &renderer.look.cols);
        forget_shown(renderer);
        renderer.shown.erase_outside = true;
    }
    long now = monotonic_ms();
    renderer.blinking_glyphs_hidden = renderer.look.software_blink && blink_hidden_at(now);
    render_frame(renderer, screen, out);
    for (; pending_bells > 0; --pending_bells) out += '\a';
    if (!out.empty()) write_all(tty_fd, out.data(), out.size());
    Bytes end;
    append_end_sequence(renderer, screen, end);
    set_restore_bytes(end);
    last_frame_ms = now;
    frame_pending = false;
}

// Under software blink, while a blinking glyph is in sight: when the next
// toggle is due (-1: none). Without one the program sleeps until woken.
long next_blink_ms(long now) {
    if (!drawing || !renderer.look.software_blink || !shows_blinking_glyph(renderer, screen)) return -1;
    return renderer.shown.blink_hidden != blink_hidden_at(now) ? now : next_blink_toggle_ms(now);
}

void frame_if_due() {
    long now = monotonic_ms();
    if (now - last_frame_ms < frame_interval_ms) return;
    send_frame();
    // Keys typed while the program is busy join the type-ahead now, as they
    // would on the PC.
    take_arrived_keys(now, !input_redirected);
}

void on_changed() {
    frame_pending = true;
    frame_if_due();
}

// A change held back before a busy stretch goes out within one interval, and
// so do a resize's redraw and a blink toggle that fall due while it runs.
//
// The break acts at once during a scan, whatever the file holds: a search
// with no end has no other way out. Ctrl+C counts only when typed at the
// terminal; a key file's byte 3 belongs to the line entry that reads it.
constexpr long break_look_interval_ms = 10;
long last_break_look_ms = -break_look_interval_ms;

void on_busy() {
    if (frame_pending || redraw_wanted) frame_if_due();
    else if (long now = monotonic_ms(); next_blink_ms(now) == now) frame_if_due();
    long now = monotonic_ms();
    if (now - last_break_look_ms < break_look_interval_ms) return;
    last_break_look_ms = now;
    take_arrived_keys(now, !input_redirected);
    if (break_key_waiting(!input_redirected)) throw BreakKey{};
}

void rows_to_dumb_terminal();

void on_present() {
    if (writing_rows) return rows_to_dumb_terminal();
    flush_standard_output();
    send_frame();
}

void on_bell() {
    if (pending_bells < 8) ++pending_bells;
}

// Sleeps in poll() on the key source and the signal pipe until a key is typed,
// the source ends or the deadline (-1: none) passes. Redraws in between.
bool wait_for_events(long deadline_ms, bool want_keys) {
    for (;;) {
        long now = monotonic_ms();
        if (redraw_wanted || next_blink_ms(now) == now) send_frame();
        if (want_keys && take_arrived_keys(now) > 0) return true;
        if (want_keys && key_source_ended()) return false;
        int timeout = want_keys ? key_timeout_ms(now) : -1;
        if (deadline_ms >= 0) {
            long left = deadline_ms - now;
            if (left <= 0) return false;
            if (timeout < 0 || left < timeout) timeout = static_cast<int>(left);
        }
        if (long blink = next_blink_ms(now); blink >= 0) {
            long left = blink - now;
            if (timeout < 0 || left < timeout) timeout = static_cast<int>(left);
        }
        pollfd fds[2] = {{signal_wake_fd, POLLIN, 0}, {want_keys ? key_source_fd() : -1, POLLIN, 0}};
        poll(fds, 2, timeout);
        drain_signal_wake();
    }
}

void on_collect_keys() { take_arrived_keys(monotonic_ms(), !input_redirected); }

bool on_wait_for_keys() {
    // Keys typed ahead, or read from a file, end the wait at once: nothing
    // waits, so frames and output go out as they do while the program is busy.
    bool typed = take_arrived_keys(monotonic_ms()) > 0;
    if (!typed) {
        on_present();
        typed = wait_for_events(-1, true);
    }
    // The first key wait has its key: a cursor report now is a key again.
    if (typed) dropping_cursor_reports = false;
    return typed;
}

void on_pause_ms(int ms) {
    on_present();
    wait_for_events(monotonic_ms() + ms, false);
}

// Sets renderer.look.utf8 and renderer.look.glyph_bytes for the profile, asking the terminal
// where the profile says to; keys typed while it answers go to *typed.
std::uint8_t typed_codes[128];
const std::uint8_t* key_typed_codes = nullptr;  // what typed bytes beyond ASCII stand for

void choose_glyphs(const TerminalProfile& profile, bool may_ask, Bytes* typed) {
    GlyphEncoding glyphs = profile.glyphs;
    renderer.look.glyph_bytes = ascii_glyph_bytes;
    if (glyphs == GlyphEncoding::cp437) renderer.look.glyph_bytes = cp437_glyph_bytes;
    if (glyphs == GlyphEncoding::codeset) {
        const char* table = codeset_glyph_bytes(profile.codeset.c_str());
        // A codeset iconv does not know says no more than none at all.
        if (table) {
            renderer.look.glyph_bytes = table;
            // Typed characters come in the same codeset.
            codes_typed_as(table, typed_codes);
            key_typed_codes = typed_codes;
        } else if (!profile.plain) {
            glyphs = GlyphEncoding::ask;
        }
    }
    if (glyphs == GlyphEncoding::ask) {
        dropping_cursor_reports = may_ask;
        glyphs = may_ask && terminal_takes_utf8(tty_fd, typed) ? GlyphEncoding::utf8 : GlyphEncoding::ascii;
    }
    renderer.look.utf8 = glyphs == GlyphEncoding::utf8;
}

// Program text for a terminal that takes no escape sequences.
void text_to_plain_terminal(const Bytes& bytes) {
    Bytes out;
    append_plain_text(plain_text, renderer.look, out, bytes);
    text_to_standard_output(out);
}

void bell_to_plain_terminal() { text_to_standard_output("\a"); }

// A terminal that shows what is typed showed the entry as it stands.
PlainRows& plain_rows_now() {
    plain_rows.entry_size = line_entry_text().size();
    return plain_rows;
}

// A dumb terminal's rows go out as they stand whenever the program waits.
void rows_to_dumb_terminal() {
    Bytes out;
    write_plain_rows(plain_rows_now(), renderer.look, screen, out);
    text_to_standard_output(out);
    flush_standard_output();
}

void rows_leaving_dumb_terminal(bool whole_screen) {
    Bytes out;
    plain_rows_leaving(plain_rows_now(), renderer.look, screen, whole_screen, out);
    text_to_standard_output(out);
}

}  // namespace

void open_terminal() {
    if (opened) return;
    opened = true;
    input_redirected = !isatty(0);
    output_redirected = !isatty(1);
    console_hooks = ConsoleHooks{};
    if (output_redirected) {
        console_hooks.text_out = text_to_standard_output;
        console_hooks.text_room = standard_output_room;
        console_hooks.text_kept = standard_output_kept;
    }
    console_hooks.wait_for_keys = on_wait_for_keys;
    console_hooks.collect_keys = on_collect_keys;
    console_hooks.busy = on_busy;
    console_hooks.pause_ms = on_pause_ms;
    console_hooks.present = flush_standard_output;

    key_typed_codes = nullptr;
    dropping_cursor_reports = false;
    profile = decide_profile(read_environment());
    bool have_tty = open_tty();
    // A background job may neither change the terminal's modes nor read from
    // it: the kernel would stop it (SIGTTOU, SIGTTIN) until brought to the
    // foreground. With its keys from elsewhere it needs nothing of the
    // terminal, so it leaves it alone and runs to its end; text meant for a
    // standard output that is the terminal goes there as plain lines.
    bool left_alone = have_tty && input_redirected && !tty_in_foreground();
    if (left_alone) {
        close_tty();
        have_tty = false;
    }
    // A terminal that takes no escape sequences gets the screen as rows of
    // plain text.
    drawing = have_tty && !profile.plain;
    renderer = Renderer{};
    Bytes typed;  // keys typed while the terminal was asked
    // Before raw mode: a signal while the terminal is asked gives it back.
    install_signal_handlers(have_tty ? &local_terminal : nullptr);
    if (have_tty) enter_raw_mode();
    if (have_tty || left_alone) choose_glyphs(profile, have_tty, &typed);
    if (drawing) {
        renderer.look.colours = profile.colours;
        renderer.look.keypad_on = profile.keypad_on;
        renderer.look.keypad_off = profile.keypad_off;
        renderer.look.linux_console = profile.linux_console;
        renderer.look.software_blink = profile.software_blink;
        renderer.look.wraps_at_once = profile.wraps_at_once;
        renderer.look.erases_in_colour = profile.erases_in_colour;
        tty_size(&renderer.look.rows, &renderer.look.cols);
        forget_shown(renderer);
        console_hooks.changed = on_changed;
        console_hooks.present = on_present;
        console_hooks.bell = on_bell;
    } else if (have_tty && !output_redirected) {
        // A dumb terminal shows the screen as the rows a reader would see.
        writing_rows = true;
        plain_rows = PlainRows{};
        plain_rows.terminal_echoes = profile.terminal_echoes;
        console_hooks.present = on_present;
        console_hooks.rows_leaving = rows_leaving_dumb_terminal;
        console_hooks.bell = bell_to_plain_terminal;
    } else if (left_alone && !output_redirected) {
        output_redirected = true;
        plain_text = PlainText{};
        console_hooks.text_out = text_to_plain_terminal;
        console_hooks.bell = bell_to_plain_terminal;
    }
    key_decoding = KeyDecoding{};
    key_decoding.utf8 = renderer.look.utf8;
    key_decoding.typed_codes = renderer.look.utf8 ? nullptr : key_typed_codes;
    key_decoding.rxvt = profile.rxvt_keys;
    key_decoding.entry_keys = &profile.entry_keys;
    key_decoding.line_feed_enters = profile.line_feed_enters;
    key_decoding.parmrk = true;
    // Keys from the terminal only when standard input is the terminal.
    ctrl_z_stops = have_tty && !input_redirected;
    if (input_redirected) set_key_source(0, false);
    else set_key_source(have_tty ? tty_fd : 0, true);
    if (!input_redirected && have_tty) put_back_key_bytes(typed, monotonic_ms());
}

void close_terminal() {
    if (!opened) return;
    opened = false;
    try {
        flush_standard_output();
    } catch (const Failure&) {
    } catch (const ProgramEnd&) {
    }
    if (writing_rows) {
        try {
            Bytes out;
            end_plain_rows(plain_rows_now(), renderer.look, screen, out);
            text_to_standard_output(out);
            flush_standard_output();
        } catch (const Failure&) {
        } catch (const ProgramEnd&) {
        }
        writing_rows = false;
    }
    if (drawing && tty_in_foreground()) {
        Bytes out;
        redraw_wanted = false;
        render_end(renderer, screen, out);
        for (; pending_bells > 0; --pending_bells) out += '\a';
        write_all(tty_fd, out.data(), out.size());
        set_restore_bytes({});
    }
    restore_tty();
    remove_signal_handlers();
    close_tty();
    flush_lost_output_to_standard_error();
    drawing = false;
    console_hooks = ConsoleHooks{};
}
