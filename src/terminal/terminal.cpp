#include "terminal/terminal.h"

#include <poll.h>
#include <string>
#include <unistd.h>

#include "backend/frame_pump.h"
#include "backend/glyph_bytes.h"
#include "backend/plain_text.h"
#include "backend/renderer.h"
#include "backend/signals.h"
#include "console/console_hooks.h"
#include "console/failure.h"
#include "console/program_end.h"
#include "console/screen.h"
#include "terminal/environment.h"
#include "terminal/key_input.h"
#include "terminal/standard_output.h"
#include "terminal/terminal_probe.h"
#include "terminal/terminal_profile.h"
#include "terminal/tty.h"

namespace {

bool opened = false;
TerminalProfile profile;  // what the environment says of the terminal
Renderer& renderer = frame_pump.renderer;  // what the terminal can do and what it shows
PlainText plain_text;  // the column of a terminal that takes plain lines
bool drawing = false;  // a terminal shows the screen

// Frames skipped while the program was a background job: the screen is drawn
// again whole once it is in the foreground.
bool frames_missed = false;

// A frame goes to a terminal that draws, in the foreground; a resize first
// asks the terminal its size and draws everything again.
bool frame_may_go(long now) {
    bool resized = redraw_wanted.exchange(false);
    if (!drawing) return false;
    // A background job leaves the terminal to the one in the foreground; the
    // continue signal that comes with `fg` asks for the redraw.
    if (!tty_in_foreground()) {
        frames_missed = true;
        return false;
    }
    if (frames_missed) resized = true;
    frames_missed = false;
    if (resized) {
        tty_size(&renderer.look.rows, &renderer.look.cols);
        forget_shown(renderer);
        renderer.shown.erase_outside = true;
    }
    renderer.blinking_glyphs_hidden = renderer.look.software_blink && blink_hidden_at(now);
    return true;
}

void frame_to_terminal(const Bytes& out) { write_all(tty_fd, out.data(), out.size()); }

// The bytes that put the terminal back, as the last frame leaves it.
void keep_restore_bytes() {
    Bytes end;
    append_end_sequence(renderer, screen, end);
    set_restore_bytes(end);
}

// Under software blink, while a blinking glyph is in sight: when the next
// toggle is due (-1: none). Without one the program sleeps until woken.
long next_blink_ms(long now) {
    if (!drawing || !renderer.look.software_blink || !shows_blinking_glyph(renderer, screen)) return -1;
    return renderer.shown.blink_hidden != blink_hidden_at(now) ? now : next_blink_toggle_ms(now);
}

// A dumb terminal's rows, while the program is busy: in the foreground only,
// as every frame.
bool rows_may_go(long) { return tty_in_foreground(); }

// A resize's redraw and a blink toggle that fall due while the program is
// busy go out within one interval.
bool redraw_or_blink_due(long now) { return redraw_wanted || next_blink_ms(now) == now; }

// Keys typed at the terminal while the program is busy; a key file is read
// only when the program waits for a key.
void take_keys_while_busy(long now) { take_arrived_keys(now, !input_redirected); }

// Standard output is flushed before a frame, and after a dumb terminal's rows.
void on_present() {
    if (frame_pump.rows) {
        pump_present();
        flush_standard_output();
    } else {
        flush_standard_output();
        pump_present();
    }
}

// Sleeps in poll() on the key source and the signal pipe until a key is typed,
// the source ends or the deadline (-1: none) passes. Redraws in between.
bool wait_for_events(long deadline_ms, bool want_keys) {
    for (;;) {
        long now = monotonic_ms();
        if (redraw_wanted || next_blink_ms(now) == now) pump_frame();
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
    frame_pump = FramePump{.gate = frame_may_go,
                           .sink = frame_to_terminal,
                           .after_frame = keep_restore_bytes,
                           .take_keys = take_keys_while_busy,
                           .frame_wanted = redraw_or_blink_due,
                           .ctrl_c_breaks = !input_redirected};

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
    } else if (have_tty && !output_redirected) {
        // A dumb terminal shows the screen as the rows a reader would see.
        frame_pump.rows = true;
        frame_pump.sink = text_to_standard_output;
        frame_pump.busy_rows_may_go = rows_may_go;
        frame_pump.busy_rows_sent = flush_standard_output;
        frame_pump.plain_rows.terminal_echoes = profile.terminal_echoes;
    } else if (left_alone && !output_redirected) {
        output_redirected = true;
        plain_text = PlainText{};
        console_hooks.text_out = text_to_plain_terminal;
        console_hooks.bell = bell_to_plain_terminal;
    }
    bool shows = drawing || frame_pump.rows;
    pump_hooks(console_hooks, shows);
    console_hooks.present = shows ? on_present : flush_standard_output;
    console_hooks.wait_for_keys = on_wait_for_keys;
    console_hooks.pause_ms = on_pause_ms;
    key_decoding = KeyDecoding{};
    key_decoding.utf8 = renderer.look.utf8;
    key_decoding.typed_codes = renderer.look.utf8 ? nullptr : key_typed_codes;
    key_decoding.rxvt = profile.rxvt_keys;
    key_decoding.terminfo_keys = &profile.terminfo_keys;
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
    if (frame_pump.rows) {
        try {
            Bytes out;
            pump_last_bytes(out);
            text_to_standard_output(out);
            flush_standard_output();
        } catch (const Failure&) {
        } catch (const ProgramEnd&) {
        }
        frame_pump.rows = false;
    }
    if (drawing && tty_in_foreground()) {
        Bytes out;
        redraw_wanted = false;
        pump_last_bytes(out);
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
