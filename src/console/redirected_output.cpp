#include "console/redirected_output.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <exception>

#include "console/console_hooks.h"
#include "console/control_bytes.h"
#include "console/screen_size.h"

bool redirected_rows_ready = false;

namespace {

int output_col = 1;  // 1..81, as the screen's cursor column

// Bytes waiting to be sent: the text of one call, or of a whole batch.
Bytes held;
int batch_depth = 0;

// The one rule of the rows' quick path, decided here alone after every
// change of what it stands on.
void decide_rows_ready() { redirected_rows_ready = output_col == 1 && held.empty() && batch_depth == 0; }

// Every writer here ends here, and so decides the quick path anew, a writer
// that throws on the way out too.
void send_held() {
    if (batch_depth == 0 && !held.empty()) {
        try {
            if (console_hooks.text_out) console_hooks.text_out(held);
        } catch (...) {
            held.clear();
            decide_rows_ready();
            throw;
        }
        held.clear();
    }
    decide_rows_ready();
}

void count(std::uint8_t b) {
    if (b >= 10 && b <= 13) {
        output_col = 1;
        return;
    }
    if (output_col == pending_col) output_col = 1;
    if (b == 9) output_col = tab_stop_after(output_col);
    else ++output_col;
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
    output_col = static_cast<int>((output_col - 2 + s.size()) % screen_cols) + 2;
}

// A text that does not fit into the rest of the row starts on the next one.
void fit(std::size_t n) {
    if (n > 0 && output_col > 1 && n > static_cast<std::size_t>(pending_col - output_col)) {
        held += "\r\n";
        output_col = 1;
    }
}

void append_line_end() {
    held += "\r\n";
    output_col = 1;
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

bool redirected_at_line_start() { return output_col == 1; }

void write_redirected_rows_held(std::string_view rows) {
    held.append(rows);
    output_col = 1;
    send_held();
}

char* redirected_rows_room(std::size_t size) {
    decide_rows_ready();
    if (!redirected_rows_ready) return nullptr;
    // Mostly the room offered before still holds the rows: no call then.
    if (console_hooks.text_end - console_hooks.text_at >= static_cast<std::ptrdiff_t>(size))
        return console_hooks.text_at;
    if (!console_hooks.text_room || !console_hooks.text_out) return nullptr;
    return console_hooks.text_room(size);
}

void reset_redirected_output() {
    output_col = 1;
    held.clear();
    batch_depth = 0;
    decide_rows_ready();
}

OutputBatch::OutputBatch() {
    ++batch_depth;
    decide_rows_ready();
}

OutputBatch::~OutputBatch() noexcept(false) {
    --batch_depth;
    // While unwinding, what is held goes out with the next text.
    if (std::uncaught_exceptions() == 0) send_held();
}
