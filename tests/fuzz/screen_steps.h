#pragma once
// The screen model and the redirected output driven by an input, one
// operation at a time, each followed by a check of the rules it keeps:
// - the cursor stands at row 1 to 25, column 1 to 81;
// - a refused set_colour or move_cursor changes nothing;
// - clear_screen blanks the rows in the current attribute (the key line
//   stands on row 25 while it is on) and homes the cursor;
// - a text of glyphs ends in the cells left of the cursor, in the current
//   attribute;
// - row 25 never scrolls: a text written from rows 1 to 24 leaves it alone,
//   and a line end on row 24 or 25 leaves row 24 blank;
// - with standard output redirected the screen stays as it is, and each text
//   goes out unchanged but for NULs left out and CR LF for every line end and
//   every byte 10 or 13, after a CR LF exactly where the fit rule, counting
//   the columns of the output so far, says the text does not fit.
#include <cstring>
#include <string>
#include <string_view>

#include "console/console_hooks.h"
#include "console/failure.h"
#include "console/program_text.h"
#include "console/redirected_output.h"
#include "console/screen.h"
#include "fuzz_check.h"
#include "support/console_reset.h"

namespace screen_steps {

inline std::string output;  // everything redirected so far
inline int output_col = 1;  // its column, counted over its bytes

inline void capture(const Bytes& bytes) { output += bytes; }

inline void start() {
    reset_console_state();
    console_hooks.text_out = capture;
    output.clear();
    output_col = 1;
}

inline void finish() { reset_console_state(); }

// The fit rule's count: bytes 10 to 13 go back to column 1, a tab on to the
// next of 9, 17, ..., 81, any other byte one on; after column 80 the next byte
// is column 1 of a new line.
inline void count_output(std::string_view bytes) {
    for (unsigned char b : bytes) {
        if (b >= 10 && b <= 13) {
            output_col = 1;
            continue;
        }
        if (output_col == pending_col) output_col = 1;
        output_col = b == 9 ? ((output_col - 1) / 8 + 1) * 8 + 1 : output_col + 1;
    }
}

inline std::string as_sent(std::string_view s) {
    std::string out;
    for (char c : s) {
        if (c == 0) continue;
        if (c == 10 || c == 13) out += "\r\n";
        else out += c;
    }
    return out;
}

// What went out since `before`, against the text as it should go.
inline void check_sent(std::size_t before, std::string_view s, bool fit_rule, bool then_line_end) {
    bool fresh_line = fit_rule && !s.empty() && output_col > 1 &&
                      s.size() > static_cast<std::size_t>(pending_col - output_col);
    std::string want = (fresh_line ? "\r\n" : "") + as_sent(s) + (then_line_end ? "\r\n" : "");
    fuzz_check(output.compare(before, std::string::npos, want) == 0, "the text goes out as the fit rule places it");
    count_output(std::string_view(output).substr(before));
}

inline bool holds_control(std::string_view s) {
    for (char c : s)
        if (static_cast<unsigned char>(c) < 32) return true;
    return false;
}

inline bool row_is(int row, const char* text, std::uint8_t attr) {
    for (int c = 0; c < screen_cols; ++c) {
        const Cell& cell = screen.cells[row - 1][c];
        char want = text && c < static_cast<int>(std::strlen(text)) ? text[c] : ' ';
        if (cell.code != static_cast<std::uint8_t>(want) || cell.attr != attr) return false;
    }
    return true;
}

constexpr const char* key_line_text =
    "1       2       3       4       5       6       7       8       9       10";

inline bool same_row(const ScreenState& a, const ScreenState& b, int row) {
    return std::memcmp(a.cells[row - 1], b.cells[row - 1], sizeof a.cells[0]) == 0;
}

inline bool same_screen(const ScreenState& a, const ScreenState& b) {
    return std::memcmp(a.cells, b.cells, sizeof a.cells) == 0 && a.row == b.row && a.col == b.col &&
           a.attr == b.attr;
}

// The last bytes of a text of glyphs stand left of the cursor on its row.
inline void check_glyphs_end(std::string_view s) {
    std::size_t k = std::min<std::size_t>(s.size(), static_cast<std::size_t>(screen.col - 1));
    for (std::size_t i = 0; i < k; ++i) {
        const Cell& cell = screen.cells[screen.row - 1][screen.col - 2 - i];
        fuzz_check(cell.code == static_cast<std::uint8_t>(s[s.size() - 1 - i]) && cell.attr == screen.attr,
                   "a text's glyphs stand left of the cursor");
    }
}

enum Text { text, line, prompt, glyphs };

inline void write(Text kind, const std::string& s) {
    const ScreenState before = screen;
    const std::size_t sent = output.size();
    const bool redirected = output_redirected && kind != glyphs;
    switch (kind) {
        case text: put_text(s); break;
        case line: put_line(s); break;
        case prompt: put_prompt(s); break;
        case glyphs: put_glyphs(s); break;
    }
    if (redirected) {
        fuzz_check(same_screen(screen, before), "redirected text leaves the screen alone");
        check_sent(sent, s, kind != prompt, kind == line);
        return;
    }
    fuzz_check(output.size() == sent, "text on the screen sends nothing");
    bool clears = s.find('\f') != std::string::npos && kind != glyphs;  // as clear_screen
    if (before.row != screen_rows && !clears)
        fuzz_check(same_row(screen, before, screen_rows), "row 25 does not scroll");
    if (kind == glyphs || (kind != line && !holds_control(s))) check_glyphs_end(s);
    if (kind == line) {
        fuzz_check(screen.col == 1 && screen.row < screen_rows, "a line ends at column 1 of rows 1 to 24");
        if (s.empty() && before.row >= screen_rows - 1) fuzz_check(row_is(24, nullptr, screen.attr), "a scroll blanks row 24");
    }
}

// One operation from the input, then its checks.
inline void step(FuzzInput& in) {
    const ScreenState before = screen;
    switch (in.byte() % 12) {
        case 0: {
            int fg = in.byte() % 34, bg = in.byte() % 17;
            try {
                set_colour(fg, bg);
                fuzz_check(fg <= 31 && bg <= 15, "set_colour takes fg 0 to 31, bg 0 to 15");
            } catch (const Failure& f) {
                fuzz_check(f.number == 5 && (fg > 31 || bg > 15), "only a colour out of range is refused");
                fuzz_check(screen.attr == before.attr, "a refused colour changes nothing");
            }
            break;
        }
        case 1: {
            int row = in.byte() % 27, col = in.byte() % 82;
            try {
                move_cursor(row, col);
                fuzz_check(screen.row == row && screen.col == col, "the cursor goes where it is moved");
            } catch (const Failure& f) {
                fuzz_check(f.number == 5, "a refused move is failure 5");
                fuzz_check(screen.row == before.row && screen.col == before.col, "a refused move changes nothing");
            }
            break;
        }
        case 2: write(text, in.bytes(in.byte())); break;
        case 3: write(line, in.bytes(in.byte())); break;
        case 4: write(prompt, in.bytes(in.byte())); break;
        case 5: write(glyphs, in.bytes(in.byte())); break;
        case 6: cursor_back(); break;
        case 7:
            clear_screen();
            fuzz_check(screen.row == 1 && screen.col == 1, "a clear homes the cursor");
            for (int r = 1; r < screen_rows; ++r) fuzz_check(row_is(r, nullptr, screen.attr), "a clear blanks the rows");
            fuzz_check(row_is(screen_rows, screen.key_line ? key_line_text : nullptr, screen.attr),
                       "a clear leaves the key line standing");
            break;
        case 8:
            toggle_key_line();
            fuzz_check(row_is(screen_rows, screen.key_line ? key_line_text : nullptr, screen.attr),
                       "row 25 shows the key line while it is on");
            break;
        case 9: show_cursor(static_cast<CursorShape>(in.byte() % 3)); break;
        case 10: output_redirected = !output_redirected; break;
        case 11: {
            std::string first = in.bytes(in.byte() % 64), second = in.bytes(in.byte());
            bool then_line_end = in.byte() & 1;
            const std::size_t sent = output.size();
            write_redirected_joined(first, second, then_line_end);
            check_sent(sent, first + second, true, then_line_end);
            break;
        }
    }
    fuzz_check(screen.row >= 1 && screen.row <= screen_rows && screen.col >= 1 && screen.col <= pending_col,
               "the cursor stays on the screen");
    fuzz_check(redirected_at_line_start() == (output_col == 1), "the output's column as the fit rule counts it");
}

}  // namespace screen_steps
