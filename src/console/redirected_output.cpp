#include "console/redirected_output.h"

#include <cstdint>
#include <cstring>
#include <exception>

#include "console/console_hooks.h"
#include "console/screen.h"

namespace {

int output_col = 1;  // 1..81, as the screen's cursor column

// Bytes waiting to be sent: the text of one call, or of a whole batch.
Bytes held;
int batch_depth = 0;

void send_held() {
    if (batch_depth > 0 || held.empty()) return;
    if (!console_hooks.text_out) return held.clear();
    try {
        console_hooks.text_out(held);
    } catch (...) {
        held.clear();
        throw;
    }
    held.clear();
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

// Some byte below 14 is in s: it may be one that is dropped, turned into a
// line end or counted unlike a glyph. Eight bytes at a time.
bool may_hold_control(const char* s, std::size_t n) {
    constexpr std::uint64_t ones = 0x0101010101010101ull, highs = 0x8080808080808080ull;
    std::size_t k = 0;
    for (; k + 8 <= n; k += 8) {
        std::uint64_t w;
        std::memcpy(&w, s + k, 8);
        if ((w - 14 * ones) & ~w & highs) return true;
    }
    for (; k < n; ++k)
        if (static_cast<std::uint8_t>(s[k]) < 14) return true;
    return false;
}

void append_exactly(const char* s, std::size_t n) {
    for (std::size_t k = 0; k < n; ++k) {
        auto b = static_cast<std::uint8_t>(s[k]);
        if (b == 0) continue;
        if (b == 10 || b == 13) held += "\r\n";
        else held += s[k];
        count(b);
    }
}

void append(const Bytes& s, bool fit_rule) {
    const std::size_t n = s.size();
    if (fit_rule && n > 0 && output_col > 1 && n > static_cast<std::size_t>(pending_col - output_col)) {
        held += "\r\n";
        output_col = 1;
    }
    if (n == 0) return;
    if (may_hold_control(s.data(), n)) return append_exactly(s.data(), n);
    // Only glyphs: each takes a column, and from the pending column the
    // next one is column 1 again, so the count runs round 80 columns.
    held += s;
    output_col = static_cast<int>((output_col - 2 + n) % screen_cols) + 2;
}

}  // namespace

void write_redirected(const Bytes& s, bool fit_rule) {
    append(s, fit_rule);
    send_held();
}

void write_redirected_line(const Bytes& s) {
    append(s, true);
    held += "\r\n";
    output_col = 1;
    send_held();
}

void reset_redirected_output() {
    output_col = 1;
    held.clear();
    batch_depth = 0;
}

OutputBatch::OutputBatch() { ++batch_depth; }

OutputBatch::~OutputBatch() noexcept(false) {
    --batch_depth;
    // While unwinding, what is held goes out with the next text.
    if (std::uncaught_exceptions() == 0) send_held();
}
