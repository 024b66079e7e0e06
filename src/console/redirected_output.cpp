#include "console/redirected_output.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <exception>

#include "console/console_hooks.h"
#include "console/control_bytes.h"
#include "console/screen_size.h"

int redirected_col = 1;  // 1..81, as the screen's cursor column
int redirected_batches = 0;

namespace {

// Bytes waiting to be sent: the text of one call, or of a whole batch.
Bytes held;

void send_held() {
    if (redirected_batches > 0 || held.empty()) return;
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
        redirected_col = 1;
        return;
    }
    if (redirected_col == pending_col) redirected_col = 1;
    if (b == 9) redirected_col = tab_stop_after(redirected_col);
    else ++redirected_col;
}

void append_exactly(std::string_view s) {
    for (char c : s) {
        auto b = static_cast<std::uint8_t>(c);
        if (b == 0) continue;
        if (b == 10 || b == 13) held += "\r\n";
        else held += c;
        count(b);
    }
}

void append_piece(std::string_view s) {
    if (s.empty()) return;
    if (may_hold_control(s)) return append_exactly(s);
    // Only glyphs: each takes a column, and from the pending column the
    // next one is column 1 again, so the count runs round 80 columns.
    held.append(s);
    redirected_col = static_cast<int>((redirected_col - 2 + s.size()) % screen_cols) + 2;
}

// A text that does not fit into the rest of the row starts on the next one.
void fit(std::size_t n) {
    if (n > 0 && redirected_col > 1 && n > static_cast<std::size_t>(pending_col - redirected_col)) {
        held += "\r\n";
        redirected_col = 1;
    }
}

void append_line_end() {
    held += "\r\n";
    redirected_col = 1;
}

}  // namespace

void write_redirected(const Bytes& s, bool fit_rule) {
    if (fit_rule) fit(s.size());
    append_piece(s);
    send_held();
}

void write_redirected_line(const Bytes& s) {
    fit(s.size());
    append_piece(s);
    append_line_end();
    send_held();
}

void write_redirected_joined(std::string_view first, std::string_view second, bool then_line_end) {
    fit(first.size() + second.size());
    append_piece(first);
    append_piece(second);
    if (then_line_end) append_line_end();
    send_held();
}

bool redirected_at_line_start() { return redirected_col == 1; }

void write_redirected_rows_held(std::string_view rows) {
    held.append(rows);
    redirected_col = 1;
    send_held();
}

char* redirected_rows_room(std::size_t size) {
    if (redirected_col != 1 || !held.empty() || redirected_batches > 0) return nullptr;
    // Mostly the room offered before still holds the rows: no call then.
    if (console_hooks.text_end - console_hooks.text_at >= static_cast<std::ptrdiff_t>(size))
        return console_hooks.text_at;
    if (!console_hooks.text_room || !console_hooks.text_out) return nullptr;
    return console_hooks.text_room(size);
}

void reset_redirected_output() {
    redirected_col = 1;
    held.clear();
    redirected_batches = 0;
}

OutputBatch::OutputBatch() { ++redirected_batches; }

OutputBatch::~OutputBatch() noexcept(false) {
    --redirected_batches;
    // While unwinding, what is held goes out with the next text.
    if (std::uncaught_exceptions() == 0) send_held();
}
