#pragma once
// Draws the screen model into the terminal's top-left 80 x 25 cells as a diff
// against what was sent before: changed cells only, colours and cursor moves
// only where needed. Pure: it fills a byte string that the caller writes out
// in one piece.
#include "console/bytes.h"
#include "console/screen.h"

// What the terminal can do and its size, decided when it is opened.
struct TerminalLook {
    bool utf8 = true;            // glyphs as UTF-8, else raw code page 437 bytes
    bool truecolor = false;      // the exact VGA colours instead of the 16 ANSI ones
    bool linux_console = false;  // cursor shapes through the console's own CSI ? n c
    int rows = 25, cols = 80;
};

// What the terminal shows, as far as the renderer knows.
struct ShownScreen {
    Cell cells[screen_rows][screen_cols];
    bool valid = false;        // false: every cell is drawn again
    int row = 0, col = 0;      // terminal cursor, 1-based; 0 when unknown
    int fg = -1, bg = -1;      // colours in effect; -1 when unknown
    int blink = -1;
    int cursor = -1;           // shape shown: a CursorShape, -1 when unknown
};

extern TerminalLook look;
extern ShownScreen shown;

// The next frame draws everything (start, resize, return from a stop).
void forget_shown();

// Appends what brings the terminal from `shown` to s; nothing when they agree.
void render_frame(const ScreenState& s, Bytes& out);

// The cursor at the model's cursor (absolute), visible in the terminal's own
// shape, colours back to the default: what every end sends last.
void append_end_sequence(const ScreenState& s, Bytes& out);

// A last frame, then the end sequence.
void render_end(const ScreenState& s, Bytes& out);
