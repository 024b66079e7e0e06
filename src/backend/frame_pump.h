#pragma once
// The one frame pump of every back end. While the program runs without
// waiting, the screen model goes out as a frame at most every
// frame_interval_ms, and whole before each wait; bells ride on the next
// frame, at most most_pending_bells of them; a display that takes no escape
// sequences gets the rows a reader would see at each wait instead, and while
// the program is busy those it is done with, as often. While the
// program is busy the pump brings in the keys typed and ends a scan on the
// break. The back end that opens fills in its own parts (the gate, the sink,
// its clock and its key reader) and puts the pump's hooks into the console's.
#include "backend/key_feed.h"
#include "backend/plain_rows.h"
#include "backend/renderer.h"
#include "console/bytes.h"
#include "console/console_hooks.h"

// While the program writes without waiting, frames go out at most this often:
// a long search shows progress without drawing every step.
constexpr long frame_interval_ms = 15;
// Bells held for the next frame beyond these are not rung.
constexpr int most_pending_bells = 8;
// While the program is busy, the keys typed are brought in and the break
// looked for this often: a scan with no end has no other way out.
constexpr long break_look_interval_ms = 10;

struct FramePump {
    // The back end's own parts.
    // Whether a frame may go now: false holds it back (a pending frame stays
    // pending). It may get the renderer ready first (a resize, the blink).
    // Left empty, every frame goes.
    bool (*gate)(long now_ms) = nullptr;
    // Where a frame's or the rows' bytes go. A frame comes only when it has
    // bytes; the rows come at every wait, maybe none.
    void (*sink)(const Bytes& bytes) = nullptr;
    // After each frame sent (the terminal keeps the bytes that put it back).
    void (*after_frame)() = nullptr;
    // The clock, in milliseconds.
    long (*clock)() = monotonic_ms;
    // Brings in the keys typed so far, without waiting.
    void (*take_keys)(long now_ms) = nullptr;
    // What wants a frame while busy beside a change (a resize's redraw, a
    // blink toggle). Left empty: nothing.
    bool (*frame_wanted)(long now_ms) = nullptr;
    // At each busy step, before the frame (the door's time limit).
    void (*busy_step)(long now_ms) = nullptr;
    // Ctrl+C is a break while busy too (not where the keys are from a file,
    // whose byte 3 belongs to the line entry that reads it).
    bool ctrl_c_breaks = true;
    // The display takes plain rows, not frames.
    bool rows = false;
    // While busy, whether the rows the program is done with may go now; left
    // empty, they wait for the next wait. After they went, what the sink
    // holds is sent on (left empty: nothing to do).
    bool (*busy_rows_may_go)(long now_ms) = nullptr;
    void (*busy_rows_sent)() = nullptr;

    // What the pump keeps.
    Renderer renderer{};     // what the display can do and what it shows
    PlainRows plain_rows{};  // what a plain display was given of each row
    long last_frame_ms = -frame_interval_ms;
    long last_break_look_ms = -break_look_interval_ms;
    bool frame_pending = false;  // the model changed since the last frame
    int pending_bells = 0;
};

// The pump of the back end that is open.
extern FramePump frame_pump;

// A frame now, if the gate lets it go.
void pump_frame();
// A frame, once frame_interval_ms has passed since the last; then the keys.
void pump_frame_if_due();

// The pump's hooks in the console's: collect_keys and busy, and where the
// back end shows the screen (shows) present, bell and either changed
// (frames) or rows_leaving (rows).
void pump_hooks(ConsoleHooks& hooks, bool shows);

// The console's hooks.
void pump_changed();
void pump_present();
void pump_busy();
void pump_bell();
void pump_rows_leaving(bool whole_screen);
void pump_collect_keys();

// At the end: the last frame (or the last rows) with the bells held for it.
void pump_last_bytes(Bytes& out);
