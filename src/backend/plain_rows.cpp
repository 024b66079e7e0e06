#include "backend/plain_rows.h"

#include <algorithm>

namespace {

bool blank(std::uint8_t code) { return code == 0 || code == 32 || code == 255; }

// A row's codes with the blanks at its end cut off, but at least `keep` long.
std::string row_codes(const ScreenState& s, int row, int keep) {
    const Cell* cells = s.cells[row - 1];
    int end = screen_cols;
    while (end > keep && blank(cells[end - 1].code)) --end;
    std::string out;
    for (int c = 0; c < end; ++c) out += static_cast<char>(cells[c].code);
    return out;
}

void append_codes(const TerminalLook& look, Bytes& out, const std::string& codes) {
    for (char c : codes) append_glyph(look, out, static_cast<std::uint8_t>(c));
}

// The row line entry waits on; 0 when the cursor is hidden (no entry waits).
// Moved back into an entry that runs on over rows, the cursor leaves its last
// row open.
int entry_row(const PlainRows& rows, const ScreenState& s) {
    if (s.shape == CursorShape::hidden) return 0;
    return rows.open_row > s.row ? rows.open_row : s.row;
}

// How many codes of a row the terminal that shows what is typed has shown
// itself: the row up to the end of the entry, if the entry reaches it.
std::size_t codes_the_terminal_showed(const PlainRows& rows, int row, std::size_t row_size) {
    long entry_end = (rows.entry_row - 1L) * screen_cols + (rows.entry_col - 1) + static_cast<long>(rows.entry_size);
    long on_row = entry_end - (row - 1L) * screen_cols;
    return static_cast<std::size_t>(std::clamp(on_row, 0L, static_cast<long>(row_size)));
}

// The open row, still open or now done with: what was typed since goes out
// (unless the terminal showed it), and a finished one ends its line.
void continue_open_row(PlainRows& rows, const TerminalLook& look, const ScreenState& s, bool still_open,
                       Bytes& out) {
    int row = rows.open_row;
    std::string& written = rows.written[row - 1];
    std::string now = row_codes(s, row, still_open ? std::min(s.col, screen_cols + 1) - 1 : 0);
    bool program_text_after = false;
    if (!rows.terminal_echoes) {
        if (now.starts_with(written)) {
            append_codes(look, out, now.substr(written.size()));
        } else {
            out += "\r\n";
            append_codes(look, out, now);
        }
        if (!still_open) out += "\r\n";
    } else if (!still_open) {
        // The terminal's cursor stands after the entry it showed: the
        // program's text after it (the break's) follows there, with its line end.
        std::size_t shown = codes_the_terminal_showed(rows, row, now.size());
        program_text_after = shown < now.size();
        if (program_text_after) {
            append_codes(look, out, now.substr(shown));
            out += "\r\n";
        }
    }
    written = now;
    if (!still_open) {
        // Otherwise the terminal's own line end follows what it showed.
        rows.entry_continues = rows.terminal_echoes && !program_text_after;
        rows.open_row = 0;
    }
}

// A row that is not the open one, with its line end, if it changed and is
// not blank.
void write_row_if_changed(PlainRows& rows, const TerminalLook& look, const ScreenState& s, int row, Bytes& out) {
    std::string& written = rows.written[row - 1];
    std::string now = row_codes(s, row, 0);
    if (now == written) return;
    written = now;
    if (now.empty()) return;
    append_codes(look, out, now);
    out += "\r\n";
    rows.entry_continues = false;
}

}  // namespace

void write_plain_rows(PlainRows& rows, const TerminalLook& look, const ScreenState& s, Bytes& out) {
    const int waiting = entry_row(rows, s);
    if (rows.open_row && rows.open_row != waiting) continue_open_row(rows, look, s, false, out);
    for (int row = 1; row <= screen_rows; ++row) {
        std::string& written = rows.written[row - 1];
        if (row == rows.open_row) {
            continue_open_row(rows, look, s, true, out);
            continue;
        }
        if (row == waiting) {
            // The prompt, its space included, without a line end.
            std::string now = row_codes(s, row, std::min(s.col, screen_cols + 1) - 1);
            if (!(rows.terminal_echoes && rows.entry_continues)) {
                append_codes(look, out, now);
                rows.entry_row = row, rows.entry_col = std::min(s.col, screen_cols + 1);
            }
            written = now;
            rows.open_row = row;
            rows.entry_continues = false;
            continue;
        }
        write_row_if_changed(rows, look, s, row, out);
    }
}

void write_finished_plain_rows(PlainRows& rows, const TerminalLook& look, const ScreenState& s, Bytes& out) {
    const int cursor_row = std::min(s.row, screen_rows);
    if (rows.open_row >= cursor_row) return;  // an entry may still go on there
    if (rows.open_row) continue_open_row(rows, look, s, false, out);
    for (int row = 1; row < cursor_row; ++row) write_row_if_changed(rows, look, s, row, out);
}

void plain_rows_leaving(PlainRows& rows, const TerminalLook& look, const ScreenState& s, bool whole_screen,
                        Bytes& out) {
    write_plain_rows(rows, look, s, out);
    if (whole_screen) {
        // Row 25 stays while the key line stands on it.
        for (int row = 1; row <= (s.key_line ? screen_rows - 1 : screen_rows); ++row) rows.written[row - 1].clear();
        if (rows.open_row) {
            if (!rows.terminal_echoes) out += "\r\n";
            rows.open_row = 0;
        }
        rows.entry_continues = false;
        return;
    }
    // Rows 1 to 24 move up one; the new row 24 is blank.
    std::move(rows.written + 1, rows.written + screen_rows - 1, rows.written);
    rows.written[screen_rows - 2].clear();
    if (rows.entry_row < screen_rows) --rows.entry_row;  // row 25 stands
    if (rows.open_row == 1) {
        if (!rows.terminal_echoes) out += "\r\n";
        rows.open_row = 0;
    } else if (rows.open_row > 1 && rows.open_row < screen_rows) {
        --rows.open_row;
    }
}

void end_plain_rows(PlainRows& rows, const TerminalLook& look, const ScreenState& s, Bytes& out) {
    write_plain_rows(rows, look, s, out);
    if (rows.open_row && !rows.terminal_echoes) out += "\r\n";
    rows.open_row = 0;
}
