#include "terminal/renderer.h"

#include <algorithm>
#include <cstdio>

#include "terminal/cp437.h"
#include "terminal/utf8.h"

namespace {

// ANSI numbers its colours with red and blue swapped against the PC.
constexpr int ansi_of_pc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

constexpr unsigned vga_rgb[16] = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

constexpr long blink_half_period_us = 16 * 1000000L / 70;

void append_number(Bytes& out, int n) {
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

// The bulletin-board subset: a bright foreground is bold, and bold or blink
// can only go with an SGR 0, after which both colours are set again.
void set_bbs_attr(Renderer& r, Bytes& out, int fg, int bg, int blink) {
    bool known = r.shown.fg >= 0 && r.shown.bg >= 0 && r.shown.blink >= 0;
    bool bright = fg >= 8, was_bright = r.shown.fg >= 8;
    bool reset = !known || (was_bright && !bright) || (r.shown.blink == 1 && !blink);
    out += "\x1b[";
    bool first = true;
    auto param = [&](int n) {
        if (!first) out += ';';
        first = false;
        append_number(out, n);
    };
    if (reset) param(0);
    if (bright && (reset || !was_bright)) param(1);
    if (blink && (reset || r.shown.blink != 1)) param(5);
    if (reset || (fg & 7) != (r.shown.fg & 7)) param(30 + ansi_of_pc[fg & 7]);
    if (reset || bg != r.shown.bg) param(40 + ansi_of_pc[bg]);
    out += 'm';
    r.shown.fg = fg, r.shown.bg = bg, r.shown.blink = blink;
}

void set_attr(Renderer& r, Bytes& out, std::uint8_t attr) {
    int fg = attr & 0x0F, bg = (attr >> 4) & 0x07, blink = attr >> 7;
    if (fg == r.shown.fg && bg == r.shown.bg && blink == r.shown.blink) return;
    if (r.look.bbs_ansi) return set_bbs_attr(r, out, fg, bg, blink);
    out += "\x1b[";
    bool first = true;
    auto sep = [&] {
        if (!first) out += ';';
        first = false;
    };
    if (r.shown.fg < 0 || r.shown.bg < 0 || r.shown.blink < 0) {
        // Whatever the terminal had before (bold, reverse...) goes.
        out += '0';
        first = false;
        r.shown.fg = r.shown.bg = -1;
        r.shown.blink = 0;
    }
    if (fg != r.shown.fg) {
        sep();
        if (r.look.truecolor) append_rgb(out, "38;2;", fg);
        else append_number(out, fg < 8 ? 30 + ansi_of_pc[fg] : 90 + ansi_of_pc[fg - 8]);
    }
    if (bg != r.shown.bg) {
        sep();
        if (r.look.truecolor) append_rgb(out, "48;2;", bg);
        else append_number(out, 40 + ansi_of_pc[bg]);
    }
    if (blink != r.shown.blink) {
        sep();
        out += blink ? "5" : "25";
    }
    out += 'm';
    r.shown.fg = fg, r.shown.bg = bg, r.shown.blink = blink;
}

void move_to(Renderer& r, Bytes& out, int row, int col) {
    if (r.shown.row == row && r.shown.col == col) return;
    if (r.shown.row == row && r.shown.col > 0 && col > r.shown.col) {
        out += "\x1b[";
        if (col - r.shown.col > 1) append_number(out, col - r.shown.col);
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
    r.shown.row = row, r.shown.col = col;
}

int visible_rows(const Renderer& r) { return std::min(screen_rows, r.look.rows); }
int visible_cols(const Renderer& r) { return std::min(screen_cols, r.look.cols); }

bool blank_glyph(std::uint8_t code) { return code == 0 || code == 32 || code == 255; }
bool blinking_glyph(const Cell& c) { return (c.attr & 0x80) && !blank_glyph(c.code); }

// The cell as the terminal gets it. A blank blinks the same as it stands, and
// terminals that show SGR 5 as a bright background would light it up; under
// software blink the glyph itself comes and goes.
Cell as_drawn(const Renderer& r, Cell c) {
    if (blank_glyph(c.code)) {
        c.attr &= 0x7F;
    } else if ((c.attr & 0x80) && r.look.software_blink) {
        c.attr &= 0x7F;
        if (r.blinking_glyphs_hidden) c.code = 32;
    }
    return c;
}

// Keeps the window over the model (in a terminal smaller than 80 x 25) where
// it is while the cursor's cell is in it, and otherwise moves it just far
// enough to bring the cell in: a pause line or a long entry below or right of
// a top-left crop would look like a hung program.
void follow_cursor(Renderer& r, const ScreenState& s) {
    int rows = visible_rows(r), cols = visible_cols(r);
    int row = s.row, col = std::min(s.col, screen_cols);
    int top = r.shown.top, left = r.shown.left;
    if (row <= top) top = row - 1;
    else if (row > top + rows) top = row - rows;
    if (col <= left) left = col - 1;
    else if (col > left + cols) left = col - cols;
    top = std::clamp(top, 0, screen_rows - rows);
    left = std::clamp(left, 0, screen_cols - cols);
    if (top == r.shown.top && left == r.shown.left) return;
    r.shown.top = top, r.shown.left = left;
    r.shown.valid = false;
}

// After a resize, terminals that reflow leave pieces of old rows beyond the
// 80 x 25 cells; they go, in the terminal's default colours.
void erase_outside(Renderer& r, Bytes& out) {
    out += "\x1b[0m";
    r.shown.fg = r.shown.bg = r.shown.blink = -1;
    if (r.look.cols > screen_cols)
        for (int row = 1; row <= visible_rows(r); ++row) {
            move_to(r, out, row, screen_cols + 1);
            out += "\x1b[K";
        }
    if (r.look.rows > screen_rows) {
        move_to(r, out, screen_rows + 1, 1);
        out += "\x1b[J";
    }
}

void set_cursor_shape(Renderer& r, Bytes& out, int shape) {
    if (shape == r.shown.cursor) return;
    if (r.look.bbs_ansi) {
        // No shapes and no hiding there: the cursor just stands where it is left.
        r.shown.cursor = shape;
        return;
    }
    if (shape == static_cast<int>(CursorShape::hidden)) {
        out += "\x1b[?25l";
    } else {
        // The PC cursor blinks; the half block is as near as DECSCUSR comes.
        bool underline = shape == static_cast<int>(CursorShape::underline);
        if (r.look.linux_console) out += underline ? "\x1b[?2c" : "\x1b[?4c";
        else out += underline ? "\x1b[3 q" : "\x1b[1 q";
        if (r.shown.cursor <= 0) out += "\x1b[?25h";
    }
    r.shown.cursor = shape;
}

}  // namespace

void append_glyph(const TerminalLook& look, Bytes& out, std::uint8_t code) {
    if (look.utf8) append_utf8(out, code == 0 ? ' ' : cp437_unicode[code]);
    else out += look.glyph_bytes[code];
}

bool blink_hidden_at(long now_ms) { return (now_ms * 1000 / blink_half_period_us) % 2 == 1; }

long next_blink_toggle_ms(long now_ms) {
    long next_half = now_ms * 1000 / blink_half_period_us + 1;
    return (next_half * blink_half_period_us + 999) / 1000;
}

bool shows_blinking_glyph(const Renderer& r, const ScreenState& s) {
    for (int row = 1; row <= visible_rows(r); ++row)
        for (int c = 1; c <= visible_cols(r); ++c)
            if (blinking_glyph(s.cells[r.shown.top + row - 1][r.shown.left + c - 1])) return true;
    return false;
}

void forget_shown(Renderer& r) {
    r.shown.valid = false;
    r.shown.row = r.shown.col = 0;
    r.shown.fg = r.shown.bg = r.shown.blink = -1;
    r.shown.cursor = -1;
}

void render_frame(Renderer& r, const ScreenState& s, Bytes& out) {
    int rows = visible_rows(r), cols = visible_cols(r);
    follow_cursor(r, s);
    if (r.shown.erase_outside) erase_outside(r, out);
    r.shown.erase_outside = false;
    bool toggled = r.look.software_blink && r.shown.blink_hidden != r.blinking_glyphs_hidden;
    r.shown.blink_hidden = r.blinking_glyphs_hidden;
    bool hid_cursor = false;
    for (int row = 1; row <= rows; ++row) {
        for (int c = 1; c <= cols; ++c) {
            const Cell& want = s.cells[r.shown.top + row - 1][r.shown.left + c - 1];
            Cell& have = r.shown.cells[r.shown.top + row - 1][r.shown.left + c - 1];
            if (r.shown.valid && want == have && !(toggled && blinking_glyph(want))) continue;
            if (r.look.bbs_ansi && row == r.look.rows && c == r.look.cols) {
                have = want;
                continue;
            }
            if (!hid_cursor && r.shown.cursor != static_cast<int>(CursorShape::hidden)) {
                set_cursor_shape(r, out, static_cast<int>(CursorShape::hidden));
                hid_cursor = true;
            }
            move_to(r, out, row, c);
            Cell drawn = as_drawn(r, want);
            set_attr(r, out, drawn.attr);
            append_glyph(r.look, out, drawn.code);
            have = want;
            // In the terminal's last column the next glyph would wrap (and
            // scroll on its last row): only an absolute move may follow.
            r.shown.col = c == r.look.cols ? 0 : c + 1;
            if (r.shown.col == 0) r.shown.row = 0;
        }
    }
    r.shown.valid = true;
    // The cursor shows only where the model shows it; in the pending column
    // it stands in column 80.
    int row = s.row - r.shown.top, col = std::min(s.col, screen_cols) - r.shown.left;
    bool visible = s.shape != CursorShape::hidden && row >= 1 && row <= rows && col >= 1 && col <= cols;
    if (visible) {
        move_to(r, out, row, col);
        set_cursor_shape(r, out, static_cast<int>(s.shape));
    } else {
        set_cursor_shape(r, out, static_cast<int>(CursorShape::hidden));
    }
}

void append_end_sequence(const Renderer& r, const ScreenState& s, Bytes& out) {
    int row = std::clamp(s.row - r.shown.top, 1, visible_rows(r));
    int col = std::clamp(std::min(s.col, screen_cols) - r.shown.left, 1, visible_cols(r));
    out += "\x1b[";
    append_number(out, row);
    out += ';';
    append_number(out, col);
    out += "H\x1b[0m";
    if (r.look.bbs_ansi) return;
    out += r.look.linux_console ? "\x1b[?0c" : "\x1b[0 q";
    out += "\x1b[?25h";
}

void render_end(Renderer& r, const ScreenState& s, Bytes& out) {
    render_frame(r, s, out);
    append_end_sequence(r, s, out);
    forget_shown(r);
}
