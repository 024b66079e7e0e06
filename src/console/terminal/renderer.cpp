/*
 * Turns differences between the screen model and the record in shown into escape sequences and
 * glyph bytes. render_frame hides the cursor before the first changed cell, draws row by row, then
 * places the cursor and gives it its shape. The colour, move and cursor helpers skip what shown
 * already holds and update it as they append, so the bytes must reach the terminal complete and in
 * order. After anything else has changed the terminal, forget_shown must come before the next
 * frame.
 */
#include "console/terminal/renderer.h"

#include <algorithm>
#include <cstdio>

#include "console/terminal/cp437.h"
#include "console/terminal/utf8.h"

TerminalLook look;
ShownScreen shown;

namespace {

// ANSI numbers its colours with red and blue swapped against the PC.
constexpr int ansi_of_pc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

constexpr unsigned vga_rgb[16] = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

// Raw code page 437 terminals act on control bytes; these stand in for the
// glyphs of codes 0 to 31 and 127.
constexpr char control_look_alikes[] = " oov+**o#o#mfdd*><|!PS_|^v><L-^v";

void append_number(Bytes& out, int n) {
    // Twelve bytes hold the longest int, -2147483648, with its terminating zero.
    char buf[12];
    int len = std::snprintf(buf, sizeof buf, "%d", n);
    out.append(buf, static_cast<std::size_t>(len));
}

void append_rgb(Bytes& out, const char* lead, int colour) {
    unsigned rgb = vga_rgb[colour];
    out += lead;
    append_number(out, static_cast<int>(rgb >> 16));
    out += ';';
    append_number(out, static_cast<int>((rgb >> 8) & 0xFF));
    out += ';';
    append_number(out, static_cast<int>(rgb & 0xFF));
}

// The low four bits are the foreground, the next three the background, the top one blink. In 16
// colours 0x1E is foreground 14 on background 1: from an unknown state it sends 0;93;44;25,
// afterwards only what differs.
void set_attr(Bytes& out, std::uint8_t attr) {
    int fg = attr & 0x0F, bg = (attr >> 4) & 0x07, blink = attr >> 7;
    if (fg == shown.fg && bg == shown.bg && blink == shown.blink) return;
    out += "\x1b[";
    bool first = true;
    auto sep = [&] {
        if (!first) out += ';';
        first = false;
    };
    if (shown.fg < 0 || shown.bg < 0 || shown.blink < 0) {
        // Whatever the terminal had before (bold, reverse...) goes.
        out += '0';
        first = false;
        // The 0 resets all three attributes, so marking them unknown makes each one be sent again
        // below.
        shown.fg = shown.bg = shown.blink = -1;
    }
    if (fg != shown.fg) {
        sep();
        if (look.truecolor) append_rgb(out, "38;2;", fg);
        else append_number(out, fg < 8 ? 30 + ansi_of_pc[fg] : 90 + ansi_of_pc[fg - 8]);
    }
    if (bg != shown.bg) {
        sep();
        if (look.truecolor) append_rgb(out, "48;2;", bg);
        else append_number(out, 40 + ansi_of_pc[bg]);
    }
    if (blink != shown.blink) {
        sep();
        out += blink ? "5" : "25";
    }
    out += 'm';
    shown.fg = fg, shown.bg = bg, shown.blink = blink;
}

void move_to(Bytes& out, int row, int col) {
    if (shown.row == row && shown.col == col) return;
    // A relative move needs a known position in the same row; from column 5 to 9 it sends 4, and a
    // single step leaves the number out because 1 is the default.
    if (shown.row == row && shown.col > 0 && col > shown.col) {
        out += "\x1b[";
        if (col - shown.col > 1) append_number(out, col - shown.col);
        out += 'C';
    } else if (row == 1 && col == 1) {
        out += "\x1b[H";
    } else {
        out += "\x1b[";
        append_number(out, row);
        out += ';';
        append_number(out, col);
        out += 'H';
    }
    shown.row = row, shown.col = col;
}

// Each code must advance the terminal by exactly one column, since render_frame counts columns
// that way.
void put_glyph(Bytes& out, std::uint8_t code) {
    if (look.utf8) {
        append_utf8(out, code == 0 ? ' ' : cp437_unicode[code]);
    } else if (code < 32) {
        out += control_look_alikes[code];
    } else {
        out += code == 127 ? '^' : static_cast<char>(code);
    }
}

int visible_rows() { return std::min(screen_rows, look.rows); }
int visible_cols() { return std::min(screen_cols, look.cols); }

void set_cursor_shape(Bytes& out, int shape) {
    if (shape == shown.cursor) return;
    if (shape == static_cast<int>(CursorShape::hidden)) {
        out += "\x1b[?25l";
    } else {
        // The PC cursor blinks; the half block is as near as DECSCUSR comes.
        bool underline = shape == static_cast<int>(CursorShape::underline);
        if (look.linux_console) out += underline ? "\x1b[?2c" : "\x1b[?4c";
        else out += underline ? "\x1b[3 q" : "\x1b[1 q";
        // Choosing a shape does not bring back a hidden cursor, so it is switched on as well, also
        // when its state is unknown.
        if (shown.cursor <= 0) out += "\x1b[?25h";
    }
    shown.cursor = shape;
}

}  // namespace

// These values match no real position, colour or shape, so the next request for each is sent. The
// cells can stay, as they are not compared while valid is false.
void forget_shown() {
    shown.valid = false;
    shown.row = shown.col = 0;
    shown.fg = shown.bg = shown.blink = -1;
    shown.cursor = -1;
}

void render_frame(const ScreenState& s, Bytes& out) {
    int rows = visible_rows(), cols = visible_cols();
    bool hid_cursor = false;
    for (int r = 1; r <= rows; ++r) {
        for (int c = 1; c <= cols; ++c) {
            const Cell& want = s.cells[r - 1][c - 1];
            Cell& have = shown.cells[r - 1][c - 1];
            if (shown.valid && want == have) continue;
            // Hidden once before the first glyph, the cursor does not flicker across the cells
            // being drawn; an unchanged frame leaves it alone.
            if (!hid_cursor && shown.cursor != static_cast<int>(CursorShape::hidden)) {
                set_cursor_shape(out, static_cast<int>(CursorShape::hidden));
                hid_cursor = true;
            }
            move_to(out, r, c);
            set_attr(out, want.attr);
            put_glyph(out, want.code);
            have = want;
            // In the terminal's last column the next glyph would wrap (and
            // scroll on its last row): only an absolute move may follow.
            shown.col = c == look.cols ? 0 : c + 1;
            // With the row unknown too, move_to can neither skip the move nor make it relative.
            if (shown.col == 0) shown.row = 0;
        }
    }
    // Cells outside the visible part were not drawn or recorded, so a terminal that grows needs
    // forget_shown first.
    shown.valid = true;
    // The cursor shows only where the model shows it, in the visible part;
    // in the pending column it stands in column 80.
    int row = s.row, col = std::min(s.col, screen_cols);
    bool visible = s.shape != CursorShape::hidden && row <= rows && col <= cols;
    if (visible) {
        // Moving comes first so that a hidden cursor reappears in its new place.
        move_to(out, row, col);
        set_cursor_shape(out, static_cast<int>(s.shape));
    } else {
        set_cursor_shape(out, static_cast<int>(CursorShape::hidden));
    }
}

void append_end_sequence(const ScreenState& s, Bytes& out) {
    // Clamped to what the terminal has: the model's row 24, column 81 on a terminal of 20 by 60
    // becomes row 20, column 60.
    int row = std::min(s.row, visible_rows());
    int col = std::min({s.col, screen_cols, visible_cols()});
    out += "\x1b[";
    append_number(out, row);
    out += ';';
    append_number(out, col);
    out += "H\x1b[0m";
    out += look.linux_console ? "\x1b[?0c" : "\x1b[0 q";
    out += "\x1b[?25h";
}

void render_end(const ScreenState& s, Bytes& out) {
    render_frame(s, out);
    append_end_sequence(s, out);
    // The end sequence bypasses shown, which no longer describes the terminal, so a later frame
    // must start afresh.
    forget_shown();
}
