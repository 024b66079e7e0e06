// The cursor position report taken out of whatever the terminal sent while
// the probe waited (typed keys, other replies, noise): the report taken is
// the first complete one, ESC [ digits ; digits R, cut out and nothing else;
// with none, not a byte changes; the column is that of the report; and taking
// reports one after another ends, each taking at least the six bytes of the
// shortest one.
#include <string>

#include "backend/cursor_reports.h"
#include "fuzz_check.h"
#include "fuzz_targets.h"

namespace {

bool digit(char c) { return c >= '0' && c <= '9'; }

// The first report, found byte by byte: where it starts and ends (one past
// its R), and the column its digits give, large ones held at six digits.
struct Report {
    bool found = false;
    std::size_t start = 0, end = 0;
    long column = 0;
};

Report first_report(const std::string& s) {
    for (std::size_t i = 0; i + 1 < s.size(); ++i) {
        if (s[i] != '\x1b' || s[i + 1] != '[') continue;
        std::size_t j = i + 2, row_digits = 0, col_digits = 0;
        while (j < s.size() && digit(s[j])) ++j, ++row_digits;
        if (row_digits == 0 || j >= s.size() || s[j] != ';') continue;
        ++j;
        long column = 0;
        while (j < s.size() && digit(s[j])) {
            if (column < 100000) column = column * 10 + (s[j] - '0');
            ++j, ++col_digits;
        }
        if (col_digits == 0 || j >= s.size() || s[j] != 'R') continue;
        return {true, i, j + 1, column};
    }
    return {};
}

}  // namespace

void fuzz_probe_reply(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    Bytes bytes = input;
    int col = -1;
    const Report expected = first_report(input);
    const bool taken = take_cursor_report(bytes, &col);
    fuzz_check(taken == expected.found, "a report is taken exactly where there is a complete one");
    if (!taken) {
        fuzz_check(bytes == input, "with no report not a byte changes");
        fuzz_check(col == -1, "with no report the column is left alone");
        return;
    }
    fuzz_check(bytes == input.substr(0, expected.start) + input.substr(expected.end),
               "the first report is cut out, and nothing else");
    fuzz_check(col == expected.column, "the column is the report's own");
    fuzz_check(col >= 0 && col <= 999999, "the column stays in range");

    std::size_t before = bytes.size();
    for (int n = 0; take_cursor_report(bytes, &col); ++n) {
        fuzz_check(bytes.size() + 6 <= before, "each report takes at least six bytes");
        fuzz_check(static_cast<std::size_t>(n) <= input.size() / 6, "taking reports ends");
        before = bytes.size();
    }
    fuzz_check(!first_report(bytes).found, "once none is taken, none is left");
}
