#include "backend/frame_pump.h"

#include "console/break_key.h"
#include "console/line_entry.h"
#include "console/screen.h"
#include "console/type_ahead.h"

FramePump frame_pump;

namespace {

// A display that shows what is typed showed the entry as it stands.
PlainRows& plain_rows_now() {
    frame_pump.plain_rows.entry_size = line_entry_text().size();
    return frame_pump.plain_rows;
}

void add_pending_bells(Bytes& out) {
    for (; frame_pump.pending_bells > 0; --frame_pump.pending_bells) out += '\a';
}

}  // namespace

void pump_frame() {
    FramePump& p = frame_pump;
    long now = p.clock();
    if (p.gate && !p.gate(now)) return;
    Bytes out;
    render_frame(p.renderer, screen, out);
    add_pending_bells(out);
    if (!out.empty()) p.sink(out);
    if (p.after_frame) p.after_frame();
    p.last_frame_ms = now;
    p.frame_pending = false;
}

void pump_frame_if_due() {
    long now = frame_pump.clock();
    if (now - frame_pump.last_frame_ms < frame_interval_ms) return;
    pump_frame();
    // Keys typed while the program is busy join the type-ahead now, as they
    // would on the PC.
    frame_pump.take_keys(now);
}

void pump_changed() {
    frame_pump.frame_pending = true;
    pump_frame_if_due();
}

// Before a wait: the screen as the display takes it.
void pump_present() {
    if (!frame_pump.rows) return pump_frame();
    Bytes out;
    write_plain_rows(plain_rows_now(), frame_pump.renderer.look, screen, out);
    frame_pump.sink(out);
}

namespace {

// The rows the program is done with, once an interval has passed since the
// last; then the keys.
void pump_finished_rows_if_due(long now) {
    FramePump& p = frame_pump;
    if (now - p.last_frame_ms < frame_interval_ms) return;
    p.last_frame_ms = now;
    if (p.busy_rows_may_go && p.busy_rows_may_go(now)) {
        Bytes out;
        write_finished_plain_rows(plain_rows_now(), p.renderer.look, screen, out);
        if (!out.empty()) {
            p.sink(out);
            if (p.busy_rows_sent) p.busy_rows_sent();
        }
    }
    p.take_keys(now);
}

}  // namespace

// A change held back before a busy stretch goes out within one interval, and
// so does whatever else wants a frame meanwhile (or, on a display of rows,
// the rows the program is done with). The break acts at once during a scan,
// whatever the file holds.
void pump_busy() {
    FramePump& p = frame_pump;
    long now = p.clock();
    if (p.busy_step) p.busy_step(now);
    if (p.rows) pump_finished_rows_if_due(now);
    else if (p.frame_pending || (p.frame_wanted && p.frame_wanted(now))) pump_frame_if_due();
    now = p.clock();
    if (now - p.last_break_look_ms < break_look_interval_ms) return;
    p.last_break_look_ms = now;
    p.take_keys(now);
    if (break_key_waiting(p.ctrl_c_breaks)) throw BreakKey{};
}

void pump_bell() {
    if (frame_pump.rows) return frame_pump.sink("\a");
    if (frame_pump.pending_bells < most_pending_bells) ++frame_pump.pending_bells;
}

void pump_rows_leaving(bool whole_screen) {
    Bytes out;
    plain_rows_leaving(plain_rows_now(), frame_pump.renderer.look, screen, whole_screen, out);
    frame_pump.sink(out);
}

void pump_hooks(ConsoleHooks& hooks, bool shows) {
    hooks.collect_keys = pump_collect_keys;
    hooks.busy = pump_busy;
    if (!shows) return;
    hooks.present = pump_present;
    hooks.bell = pump_bell;
    if (frame_pump.rows) hooks.rows_leaving = pump_rows_leaving;
    else hooks.changed = pump_changed;
}

void pump_collect_keys() { frame_pump.take_keys(frame_pump.clock()); }

void pump_last_bytes(Bytes& out) {
    if (frame_pump.rows) end_plain_rows(plain_rows_now(), frame_pump.renderer.look, screen, out);
    else render_end(frame_pump.renderer, screen, out);
    add_pending_bells(out);
}
