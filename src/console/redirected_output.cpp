#include "console/redirected_output.h"

#include <cstdint>

#include "console/console_hooks.h"
#include "console/screen.h"

namespace {

int output_col = 1;  // 1..81, as the screen's cursor column

void send(const Bytes& bytes) {
    if (console_hooks.text_out && !bytes.empty()) console_hooks.text_out(bytes);
}

void count(std::uint8_t b) {
    if (b >= 10 && b <= 13) {
        output_col = 1;
        return;
    }
    if (output_col == pending_col) output_col = 1;
    if (b == 9) output_col = ((output_col - 1) / 8 + 1) * 8 + 1;
    else ++output_col;
}

}  // namespace

void write_redirected(const Bytes& s, bool fit_rule) {
    Bytes out;
    out.reserve(s.size() + 2);
    if (fit_rule && !s.empty() && output_col > 1 &&
        s.size() > static_cast<size_t>(pending_col - output_col)) {
        out += "\r\n";
        output_col = 1;
    }
    for (char c : s) {
        auto b = static_cast<std::uint8_t>(c);
        if (b == 0) continue;
        if (b == 10 || b == 13) out += "\r\n";
        else out += c;
        count(b);
    }
    send(out);
}

void write_redirected_line_end() {
    send("\r\n");
    output_col = 1;
}

void reset_redirected_output() { output_col = 1; }
