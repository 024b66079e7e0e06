#pragma once
// Draws the screen model into the terminal as a diff against what was sent
// before: changed cells only, colours and cursor moves only where needed. A
// terminal of 80 x 25 or more shows the model in its top-left cells; a smaller
// one shows a window onto it that follows the cursor (and keeps the key line,
// while it is on, on its last row). Pure: it fills a byte
// string that the caller writes out in one piece, and all it keeps between
// frames is in the Renderer the caller passes in.
#include "console/bytes.h"
#include "console/screen.h"
#include "backend/colour_depth.h"
#include "backend/glyph_bytes.h"

// What the terminal can do and its size, decided when it is opened.
struct TerminalLook {
    bool utf8 = true;                             // glyphs as UTF-8, else one byte each:
    const char* glyph_bytes = cp437_glyph_bytes;  // the byte of each code
    // The 16 ANSI colours; the exact VGA colours as 24-bit values or as their
    // nearest 256-colour entries; or none, by the PC's monochrome rule.
    ColourDepth colours = ColourDepth::ansi16;
    bool linux_console = false;  // cursor shapes through the console's own CSI ? n c
    bool software_blink = false; // no SGR 5: blinking glyphs are shown and hidden here
    // A glyph in the terminal's last column moves its cursor on at once, so
    // one in its last cell would scroll the screen: that cell gets none, and
    // where the terminal erases in the colours set, it is erased in its own.
    bool wraps_at_once = false;
    bool erases_in_colour = false;
    // ANSI as bulletin-board terminals take it: SGR 0, bold for a bright
    // foreground, blink, 30-37 and 40-47; cursor moves; no private modes, no
    // cursor shapes. Many of them wrap at once and erase in the colours set,
    // and those that do not take the erase too: the last cell is erased in
    // its colours, with no glyph.
    bool bbs_ansi = false;
    // Into keypad-transmit mode (the terminal's smkx), sent before every
    // frame that draws everything, and out of it (rmkx) at every end.
    std::string keypad_on, keypad_off;
    int rows = 25, cols = 80;
};

// What the terminal shows, as far as the renderer knows.
struct ShownScreen {
    Cell cells[screen_rows][screen_cols];  // the model's cells as last drawn
    bool valid = false;        // false: every cell is drawn again
    int row = 0, col = 0;      // terminal cursor, 1-based; 0 when unknown
    int fg = -1, bg = -1;      // colours in effect; -1 when unknown
    int blink = -1;
    int cursor = -1;           // shape shown: a CursorShape, -1 when unknown
    int top = 0, left = 0;     // model rows above and columns left of the window
    bool blink_hidden = false; // the half of the blink the blinking glyphs were drawn in
    bool erase_outside = false;  // the next frame blanks what lies beyond the 80 x 25 cells
    bool key_line_pinned = false;  // the key line stands on the terminal's last row
    bool keypad = false;       // keypad_on sent since the terminal was last found as it was
};

struct Renderer {
    TerminalLook look;
    ShownScreen shown;
    // For software blink: whether blinking glyphs are in their hidden half
    // now. The caller sets it from its clock before each frame.
    bool blinking_glyphs_hidden = false;
};

// The 256-colour entry nearest to a PC colour (0-15), from the colour cube
// and the grey ramp: the first 16 entries are the terminal's own palette,
// whose blues are not the PC's.
int nearest_256_colour(int pc_colour);

// A code's glyph as the terminal takes it: never a control byte.
void append_glyph(const TerminalLook& look, Bytes& out, std::uint8_t code);

// The PC's blink rate: the VGA toggles every 16 frames of its 70 Hz, about
// every 229 ms. The half a clock time falls in, and when the next one begins.
bool blink_hidden_at(long now_ms);
long next_blink_toggle_ms(long now_ms);

// Whether the terminal shows a glyph that software blink must toggle.
bool shows_blinking_glyph(const Renderer& r, const ScreenState& s);

// Which model row a terminal row (1-based, within the terminal) shows, and
// on which terminal row a model row stands (0: out of sight). A terminal of
// fewer than 25 rows shows, while the key line is on, the key line on its
// last row and a window onto rows 1 to 24 above it that follows the cursor.
int model_row_at(const Renderer& r, const ScreenState& s, int terminal_row);
int terminal_row_of(const Renderer& r, const ScreenState& s, int model_row);

// The next frame draws everything (start, resize, return from a stop).
void forget_shown(Renderer& r);

// Appends what brings the terminal from r.shown to s; nothing when they agree.
void render_frame(Renderer& r, const ScreenState& s, Bytes& out);

// The cursor at the model's cursor (absolute), visible in the terminal's own
// shape, colours back to the default: what every end sends last.
void append_end_sequence(const Renderer& r, const ScreenState& s, Bytes& out);

// A last frame, then the end sequence.
void render_end(Renderer& r, const ScreenState& s, Bytes& out);
