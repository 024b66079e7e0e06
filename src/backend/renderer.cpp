#include "backend/renderer.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "backend/cp437.h"
#include "backend/utf8.h"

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

// Backgrounds whose VGA colour is more than half as bright as white (green,
// cyan, brown, white): on a monochrome screen they stand out as reverse video.
bool light_background(int bg) { return bg == 2 || bg == 3 || bg == 6 || bg == 7; }

// The PC's monochrome rule: reverse video where the background is light,
// bold for a bright foreground, blink as blink; nothing else of the colours.
void set_mono_attr(Renderer& r, Bytes& out, int fg, int bg, int blink) {
    int bold = fg >= 8 ? 15 : 7, reverse = light_background(bg) ? 7 : 0;
    if (bold == r.shown.fg && reverse == r.shown.bg && blink == r.shown.blink) return;
    out += "\x1b[0";
    if (bold == 15) out += ";1";
    if (reverse) out += ";7";
    if (blink) out += ";5";
    out += 'm';
    r.shown.fg = bold, r.shown.bg = reverse, r.shown.blink = blink;
}

void append_colour(const Renderer& r, Bytes& out, bool foreground, int colour) {
    switch (r.look.colours) {
        case ColourDepth::direct:
            append_rgb(out, foreground ? "38;2;" : "48;2;", colour);
            break;
        case ColourDepth::indexed256:
            static const auto entries = [] {
                std::array<int, 16> e{};
                for (int c = 0; c < 16; ++c) e[c] = nearest_256_colour(c);
                return e;
            }();
            out += foreground ? "38;5;" : "48;5;";
            append_number(out, entries[colour]);
            break;
        default:
            if (!foreground) append_number(out, 40 + ansi_of_pc[colour]);
            else append_number(out, colour < 8 ? 30 + ansi_of_pc[colour] : 90 + ansi_of_pc[colour - 8]);
    }
}

void set_attr(Renderer& r, Bytes& out, std::uint8_t attr) {
    int fg = attr & 0x0F, bg = (attr >> 4) & 0x07, blink = attr >> 7;
    if (r.look.colours == ColourDepth::none) return set_mono_attr(r, out, fg, bg, blink);
    if (fg == r.shown.fg && bg == r.shown.bg && blink == r.shown.blink) return;
    if (r.look.bbs_ansi) return set_bbs_attr(r, out, fg, bg, blink);
    out += "\x1b[";
    bool first = true;
    auto sep = [&] {
        if (!first) out += ';';
        first = false;
    };
    // Blink ends with an SGR 0 and both colours again, never SGR 25, which
    // some terminals (Emacs' term) take as a full reset of the colours.
    if (r.shown.fg < 0 || r.shown.bg < 0 || r.shown.blink < 0 || (r.shown.blink == 1 && !blink)) {
        // Whatever the terminal had before (bold, reverse...) goes.
        out += '0';
        first = false;
        r.shown.fg = r.shown.bg = -1;
        r.shown.blink = 0;
    }
    if (fg != r.shown.fg) {
        sep();
        append_colour(r, out, true, fg);
    }
    if (bg != r.shown.bg) {
        sep();
        append_colour(r, out, false, bg);
    }
    if (blink && !r.shown.blink) {
        sep();
        out += '5';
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

// In a terminal of fewer than 25 rows the key line, while it is on, stays on
// the terminal's last row, and the rows above show a window onto rows 1 to 24;
// a terminal of one row has none to spare, and follows the cursor alone.
bool key_line_pinned(const Renderer& r, const ScreenState& s) {
    return s.key_line && r.look.rows < screen_rows && r.look.rows >= 2;
}

// The terminal rows that show the window onto the scrolling rows.
int window_rows(const Renderer& r, const ScreenState& s) { return visible_rows(r) - (key_line_pinned(r, s) ? 1 : 0); }

// Keeps the window over the model (in a terminal smaller than 80 x 25) where
// it is while the cursor's cell is in it, and otherwise moves it just far
// enough to bring the cell in: a pause line or a long entry below or right of
// a top-left crop would look like a hung program.
void follow_cursor(Renderer& r, const ScreenState& s) {
    bool pinned = key_line_pinned(r, s);
    int rows = window_rows(r, s), cols = visible_cols(r);
    int row = s.row, col = std::min(s.col, screen_cols);
    int top = r.shown.top, left = r.shown.left;
    // On row 25 beside a pinned key line the cursor is in sight already.
    if (!(pinned && row == screen_rows)) {
        if (row <= top) top = row - 1;
        else if (row > top + rows) top = row - rows;
    }
    if (col <= left) left = col - 1;
    else if (col > left + cols) left = col - cols;
    top = std::clamp(top, 0, (pinned ? screen_rows - 1 : screen_rows) - rows);
    left = std::clamp(left, 0, screen_cols - cols);
    if (top == r.shown.top && left == r.shown.left && pinned == r.shown.key_line_pinned) return;
    r.shown.top = top, r.shown.left = left;
    r.shown.key_line_pinned = pinned;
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

int nearest_256_colour(int pc_colour) {
    constexpr int levels[6] = {0, 95, 135, 175, 215, 255};
    unsigned rgb = vga_rgb[pc_colour & 15];
    int want[3] = {static_cast<int>(rgb >> 16), static_cast<int>((rgb >> 8) & 0xFF), static_cast<int>(rgb & 0xFF)};
    auto distance = [&](int red, int green, int blue) {
        int dr = red - want[0], dg = green - want[1], db = blue - want[2];
        return dr * dr + dg * dg + db * db;
    };
    int best = 16, best_distance = 1 << 30;
    for (int index = 16; index < 256; ++index) {
        int d;
        if (index < 232) {
            int cube = index - 16;
            d = distance(levels[cube / 36], levels[cube / 6 % 6], levels[cube % 6]);
        } else {
            int grey = 8 + 10 * (index - 232);
            d = distance(grey, grey, grey);
        }
        if (d < best_distance) best = index, best_distance = d;
    }
    return best;
}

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
            if (blinking_glyph(s.cells[model_row_at(r, s, row) - 1][r.shown.left + c - 1])) return true;
    return false;
}

int model_row_at(const Renderer& r, const ScreenState& s, int terminal_row) {
    if (key_line_pinned(r, s) && terminal_row == visible_rows(r)) return screen_rows;
    return r.shown.top + terminal_row;
}

int terminal_row_of(const Renderer& r, const ScreenState& s, int model_row) {
    if (key_line_pinned(r, s) && model_row == screen_rows) return visible_rows(r);
    int row = model_row - r.shown.top;
    return row >= 1 && row <= window_rows(r, s) ? row : 0;
}

void forget_shown(Renderer& r) {
    r.shown.valid = false;
    r.shown.row = r.shown.col = 0;
    r.shown.fg = r.shown.bg = r.shown.blink = -1;
    r.shown.cursor = -1;
    r.shown.keypad = false;
}

void render_frame(Renderer& r, const ScreenState& s, Bytes& out) {
    int rows = visible_rows(r), cols = visible_cols(r);
    follow_cursor(r, s);
    if (!r.shown.keypad) out += r.look.keypad_on;
    r.shown.keypad = true;
    if (r.shown.erase_outside) erase_outside(r, out);
    r.shown.erase_outside = false;
    bool toggled = r.look.software_blink && r.shown.blink_hidden != r.blinking_glyphs_hidden;
    r.shown.blink_hidden = r.blinking_glyphs_hidden;
    bool hid_cursor = false;
    for (int row = 1; row <= rows; ++row) {
        for (int c = 1; c <= cols; ++c) {
            const int model_row = model_row_at(r, s, row);
            const Cell& want = s.cells[model_row - 1][r.shown.left + c - 1];
            Cell& have = r.shown.cells[model_row - 1][r.shown.left + c - 1];
            if (r.shown.valid && want == have && !(toggled && blinking_glyph(want))) continue;
            if (!hid_cursor && r.shown.cursor != static_cast<int>(CursorShape::hidden)) {
                set_cursor_shape(r, out, static_cast<int>(CursorShape::hidden));
                hid_cursor = true;
            }
            if (row == r.look.rows && c == r.look.cols && (r.look.bbs_ansi || r.look.wraps_at_once)) {
                // No glyph there: an erase in the cell's colours instead,
                // which gives it its background where the terminal erases in
                // the colours set (back-colour erase, as bulletin-board
                // terminals and PuTTY do).
                if (r.look.bbs_ansi || r.look.erases_in_colour) {
                    move_to(r, out, row, c);
                    set_attr(r, out, as_drawn(r, Cell{32, want.attr}).attr);
                    out += "\x1b[K";
                }
                have = want;
                continue;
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
    int row = terminal_row_of(r, s, s.row), col = std::min(s.col, screen_cols) - r.shown.left;
    bool visible = s.shape != CursorShape::hidden && row >= 1 && row <= rows && col >= 1 && col <= cols;
    if (visible) {
        move_to(r, out, row, col);
        set_cursor_shape(r, out, static_cast<int>(s.shape));
    } else {
        set_cursor_shape(r, out, static_cast<int>(CursorShape::hidden));
    }
}

void append_end_sequence(const Renderer& r, const ScreenState& s, Bytes& out) {
    int row = terminal_row_of(r, s, s.row);
    if (row == 0) row = std::clamp(s.row - r.shown.top, 1, visible_rows(r));
    int col = std::clamp(std::min(s.col, screen_cols) - r.shown.left, 1, visible_cols(r));
    out += "\x1b[";
    append_number(out, row);
    out += ';';
    append_number(out, col);
    out += "H\x1b[0m";
    if (r.look.bbs_ansi) return;
    out += r.look.linux_console ? "\x1b[?0c" : "\x1b[0 q";
    out += "\x1b[?25h";
    out += r.look.keypad_off;
}

void render_end(Renderer& r, const ScreenState& s, Bytes& out) {
    render_frame(r, s, out);
    append_end_sequence(r, s, out);
    forget_shown(r);
}
