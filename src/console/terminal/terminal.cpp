#include "console/terminal/terminal.h"

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <langinfo.h>
#include <poll.h>
#include <string>
#include <unistd.h>

#include "console/console_hooks.h"
#include "console/screen.h"
#include "console/terminal/key_input.h"
#include "console/terminal/renderer.h"
#include "console/terminal/signals.h"
#include "console/terminal/standard_output.h"
#include "console/terminal/tty.h"

namespace {

// While the program writes without waiting, frames go out at most this often:
// a long search shows progress without drawing every step.
constexpr long frame_interval_ms = 15;

bool opened = false;
bool drawing = false;  // a terminal shows the screen
long last_frame_ms = -frame_interval_ms;
int pending_bells = 0;

void send_frame() {
    if (!drawing) return;
    Bytes out;
    if (redraw_wanted.exchange(false)) {
        tty_size(&look.rows, &look.cols);
        forget_shown();
    }
    render_frame(screen, out);
    for (; pending_bells > 0; --pending_bells) out += '\a';
    if (!out.empty()) write_all(tty_fd, out.data(), out.size());
    Bytes end;
    append_end_sequence(screen, end);
    set_restore_bytes(end);
    last_frame_ms = monotonic_ms();
}

void on_changed() {
    long now = monotonic_ms();
    if (now - last_frame_ms < frame_interval_ms) return;
    send_frame();
    // Keys typed while the program is busy join the type-ahead now, as they
    // would on the PC.
    take_arrived_keys(now, !input_redirected);
}

void on_present() {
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
        if (redraw_wanted) send_frame();
        if (want_keys && take_arrived_keys(now) > 0) return true;
        if (want_keys && key_source_ended()) return false;
        int timeout = want_keys ? key_timeout_ms(now) : -1;
        if (deadline_ms >= 0) {
            long left = deadline_ms - now;
            if (left <= 0) return false;
            if (timeout < 0 || left < timeout) timeout = static_cast<int>(left);
        }
        pollfd fds[2] = {{signal_wake_fd, POLLIN, 0}, {want_keys ? key_source_fd() : -1, POLLIN, 0}};
        poll(fds, 2, timeout);
        drain_signal_wake();
    }
}

void on_collect_keys() { take_arrived_keys(monotonic_ms(), !input_redirected); }

bool on_wait_for_keys() {
    on_present();
    return wait_for_events(-1, true);
}

void on_pause_ms(int ms) {
    on_present();
    wait_for_events(monotonic_ms() + ms, false);
}

// Where the locale's character set is UTF-8, glyphs go out (and characters
// come in) as UTF-8; elsewhere as code page 437 bytes.
bool locale_is_utf8() {
    const char* current = std::setlocale(LC_CTYPE, nullptr);
    std::string saved = current ? current : "C";
    std::setlocale(LC_CTYPE, "");
    bool utf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
    std::setlocale(LC_CTYPE, saved.c_str());
    return utf8;
}

bool term_starts(const char* prefix) {
    const char* term = std::getenv("TERM");
    return term && std::strncmp(term, prefix, std::strlen(prefix)) == 0;
}

bool says_truecolor() {
    const char* colorterm = std::getenv("COLORTERM");
    return colorterm && (std::strcmp(colorterm, "truecolor") == 0 || std::strcmp(colorterm, "24bit") == 0);
}

}  // namespace

void open_terminal() {
    if (opened) return;
    opened = true;
    input_redirected = !isatty(0);
    output_redirected = !isatty(1);
    console_hooks = ConsoleHooks{};
    if (output_redirected) console_hooks.text_out = text_to_standard_output;
    console_hooks.wait_for_keys = on_wait_for_keys;
    console_hooks.collect_keys = on_collect_keys;
    console_hooks.pause_ms = on_pause_ms;
    console_hooks.present = flush_standard_output;

    drawing = open_tty();
    bool utf8 = locale_is_utf8();
    if (drawing) {
        look = TerminalLook{};
        look.utf8 = utf8;
        look.truecolor = says_truecolor();
        look.linux_console = term_starts("linux");
        tty_size(&look.rows, &look.cols);
        forget_shown();
        enter_raw_mode();
        console_hooks.changed = on_changed;
        console_hooks.present = on_present;
        console_hooks.bell = on_bell;
    }
    key_decoding = KeyDecoding{};
    key_decoding.utf8 = utf8;
    key_decoding.rxvt = term_starts("rxvt");
    key_decoding.parmrk = true;
    // Keys from the terminal only when standard input is the terminal.
    if (input_redirected) set_key_source(0, false);
    else set_key_source(drawing ? tty_fd : 0, true);
    install_signal_handlers(drawing);
}

void close_terminal() {
    if (!opened) return;
    opened = false;
    flush_standard_output();
    if (drawing) {
        Bytes out;
        redraw_wanted = false;
        render_end(screen, out);
        for (; pending_bells > 0; --pending_bells) out += '\a';
        write_all(tty_fd, out.data(), out.size());
        set_restore_bytes({});
        restore_tty();
    }
    remove_signal_handlers();
    close_tty();
    drawing = false;
    console_hooks = ConsoleHooks{};
}
