/*
 * Turns program text into glyphs, line ends and spaces byte by byte, keeping the column in the
 * caller's PlainText so that tabs still line up when a line arrives over several calls.
 */
#include "backend/plain_text.h"

#include <cstdint>

#include "console/screen.h"

void append_plain_text(PlainText& plain, const TerminalLook& look, Bytes& out, const Bytes& text) {
    int& column = plain.column;
    for (char ch : text) {
        auto b = static_cast<std::uint8_t>(ch);
        if (b >= 10 && b <= 13) {
            // Vertical tab and form feed end the line as the count says.
            if (b == 11 || b == 12) out += "\r\n";
            else out += ch;
            column = 1;
            continue;
        }
        // The wrap happens in the count alone, with no line end sent; it comes before the tab test
        // so that a tab here measures from column 1.
        if (column == pending_col) column = 1;
        if (b == 9) {
            int next = tab_stop_after(column);
            out.append(static_cast<std::size_t>(next - column), ' ');
            column = next;
            continue;
        }
        append_glyph(look, out, b);
        ++column;
    }
}
