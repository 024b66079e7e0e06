#include "terminal/plain_text.h"

#include <cstdint>

#include "console/screen.h"
#include "terminal/renderer.h"

namespace {

int column = 1;  // 1..81, counted as the redirected output counts

}  // namespace

void append_plain_text(Bytes& out, const Bytes& text) {
    for (char ch : text) {
        auto b = static_cast<std::uint8_t>(ch);
        if (b >= 10 && b <= 13) {
            // Vertical tab and form feed end the line as the count says.
            if (b == 11 || b == 12) out += "\r\n";
            else out += ch;
            column = 1;
            continue;
        }
        if (column == pending_col) column = 1;
        if (b == 9) {
            int next = ((column - 1) / 8 + 1) * 8 + 1;
            out.append(static_cast<std::size_t>(next - column), ' ');
            column = next;
            continue;
        }
        append_glyph(out, b);
        ++column;
    }
}

void reset_plain_text() { column = 1; }
