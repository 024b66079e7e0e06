#include "console/screen.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>

#include "console/console_hooks.h"
#include "console/control_bytes.h"
#include "console/failure.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

ScreenState screen;

namespace {

constexpr int scroll_bottom = 24;  // rows 1 to 24 scroll; row 25 never does
constexpr int key_field_width = 8;

void changed() {
    if (console_hooks.changed) console_hooks.changed();
}

// Rows first to last copied from a blank screen kept for the attribute last
// asked for: a page pause clears the screen every seven reports, so this is
// on the search's path, and one copy beats a store per few cells.
void blank_rows(int first, int last) {
    static Cell blank[screen_rows][screen_cols];
    static std::uint8_t blank_attr = blank[0][0].attr;
    if (blank_attr != screen.attr) {
        blank_attr = screen.attr;
        std::fill(&blank[0][0], &blank[0][0] + screen_rows * screen_cols, Cell{32, blank_attr});
    }
    const std::size_t size = static_cast<std::size_t>(last - first + 1) * sizeof screen.cells[0];
    std::memcpy(&screen.cells[first - 1][0], &blank[first - 1][0], size);
}

void scroll_up() {
    if (console_hooks.rows_leaving) console_hooks.rows_leaving(false);
    screen.blank_in = -1;
    std::copy(&screen.cells[1][0], &screen.cells[scroll_bottom][0], &screen.cells[0][0]);
    blank_rows(scroll_bottom, scroll_bottom);
}

// From row 25 the cursor joins the scrolling region at its bottom row. From the
// pending column this advances exactly one row, like from any other column.
void advance_line() {
    if (screen.row >= scroll_bottom) {
        scroll_up();
        screen.row = scroll_bottom;
    } else {
        ++screen.row;
    }
    screen.col = 1;
}

void write_glyph(std::uint8_t code) {
    if (screen.col == pending_col) advance_line();
    screen.blank_in = -1;
    screen.cells[screen.row - 1][screen.col - 1] = Cell{code, screen.attr};
    ++screen.col;
}

void blank_last_row() {
    screen.blank_in = -1;
    for (Cell& cell : screen.cells[screen_rows - 1]) cell = Cell{32, screen.attr};
}

// Writes the key line's ten fields over row 25 in the current attribute.
void draw_key_line() {
    blank_last_row();
    for (int key = 1; key <= 10; ++key) {
        std::string number = std::to_string(key);
        Cell* field = &screen.cells[screen_rows - 1][(key - 1) * key_field_width];
        for (size_t i = 0; i < number.size(); ++i) field[i].code = static_cast<std::uint8_t>(number[i]);
    }
}

// Returns whether anything changed: a page pause clears a screen that
// redirected reports left blank, and then only the cursor may move.
bool blank_screen() {
    const bool moved = screen.row != 1 || screen.col != 1;
    screen.row = 1;
    screen.col = 1;
    if (!screen.key_line && screen.blank_in == screen.attr) return moved;
    if (console_hooks.rows_leaving) console_hooks.rows_leaving(true);
    blank_rows(1, screen.key_line ? scroll_bottom : screen_rows);
    if (screen.key_line) draw_key_line();
    screen.blank_in = screen.key_line ? -1 : screen.attr;
    return true;
}

// Rows 1 and 25 hold no row above for 29/30, rows 24 and 25 none below for
// 28/31: the cursor stays. The pending column counts as one past column 80.
void write_byte(std::uint8_t b) {
    int& row = screen.row;
    int& col = screen.col;
    switch (b) {
        case 7: sound_bell(); break;
        case 9: {
            // From the pending column the first space wraps, and the stop is
            // the one after it on the next row.
            write_glyph(' ');
            const int stop = tab_stop_after(col - 1);
            while (col < stop) write_glyph(' ');  // each glyph moves col on
            break;
        }
        case 10:
        case 13: advance_line(); break;
        case 11: row = col = 1; break;
        case 12: blank_screen(); break;
        case 28:
            if (col < screen_cols) ++col;
            else if (row < scroll_bottom) ++row, col = 1;
            break;
        case 29:
            if (col > 1) --col;
            else if (row != 1 && row != screen_rows) --row, col = screen_cols;
            break;
        case 30:
            if (row != 1 && row != screen_rows) --row;
            break;
        case 31:
            if (row < scroll_bottom) ++row;
            break;
        default: write_glyph(b); break;
    }
}

// Glyphs a row at a time: from the pending column the next one goes to the
// start of the next row, as in write_glyph.
void write_glyph_run(std::string_view s) {
    if (!s.empty()) screen.blank_in = -1;
    while (!s.empty()) {
        if (screen.col == pending_col) advance_line();
        std::size_t k = std::min<std::size_t>(s.size(), pending_col - screen.col);
        Cell* cell = &screen.cells[screen.row - 1][screen.col - 1];
        std::size_t j = 0;
#if defined(__SSE2__)
        // Sixteen codes at a time, each paired with the attribute.
        static_assert(sizeof(Cell) == 2 && offsetof(Cell, code) == 0);
        const __m128i attr = _mm_set1_epi8(static_cast<char>(screen.attr));
        for (; j + 16 <= k; j += 16) {
            __m128i codes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s.data() + j));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(cell + j), _mm_unpacklo_epi8(codes, attr));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(cell + j + 8), _mm_unpackhi_epi8(codes, attr));
        }
#endif
        for (; j < k; ++j) cell[j] = Cell{static_cast<std::uint8_t>(s[j]), screen.attr};
        screen.col += static_cast<int>(k);
        s.remove_prefix(k);
    }
}

// Bytes below 32 may act rather than show; a text without them is all glyphs.
void write_bytes(const Bytes& s) {
    if (!holds_byte_below(s, 32)) return write_glyph_run(s);
    for (char c : s) write_byte(static_cast<std::uint8_t>(c));
}

// A text that does not fit into the rest of the row starts on the next one; a
// text longer than a row written from column 1 wraps where it stands.
bool needs_fresh_line(const Bytes& s, int col) {
    return !s.empty() && col > 1 && s.size() > static_cast<size_t>(pending_col - col);
}

}  // namespace

void reset_screen() { screen = ScreenState{}; }

void clear_screen() {
    if (blank_screen()) changed();
}

void refuse_colour() { raise_failure(5); }

void move_cursor(int row, int col) {
    int last_row = screen.key_line ? scroll_bottom : screen_rows;
    if (row < 1 || row > last_row || col < 1 || col > screen_cols) raise_failure(5);
    screen.row = row;
    screen.col = col;
    changed();
}

void write_screen_text(const Bytes& s, bool fit_rule, bool then_line_end) {
    if (fit_rule && needs_fresh_line(s, screen.col)) advance_line();
    write_bytes(s);
    if (then_line_end) advance_line();
    changed();
}

void echo_line_end() {
    advance_line();
    changed();
}

void put_glyphs(const Bytes& s) {
    for (char c : s) write_glyph(static_cast<std::uint8_t>(c));
    changed();
}

void cursor_back() {
    if (screen.col > 1) {
        --screen.col;
    } else if (screen.row > 1) {
        --screen.row;
        screen.col = screen_cols;
    }
    changed();
}

void show_cursor(CursorShape shape) {
    screen.shape = shape;
    changed();
}

void sound_bell() {
    ++screen.bells;
    if (console_hooks.bell) console_hooks.bell();
}

void toggle_key_line() {
    screen.key_line = !screen.key_line;
    if (screen.key_line) draw_key_line();
    else blank_last_row();
    changed();
}

void end_key_line() {
    if (screen.key_line) toggle_key_line();
}
