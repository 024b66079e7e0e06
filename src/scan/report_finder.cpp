#include "scan/report_finder.h"

#include <cstring>

#include "scan/matcher.h"
#include "scan/quick_search.h"

namespace {

constexpr std::uint8_t lf = 10, cr = 13;
constexpr std::size_t none = static_cast<std::size_t>(-1);

// The quick search handles a subject it can find byte for byte in the raw
// buffer: one that holds no NUL, line end byte or Ctrl-Z.
bool quick_subject(const Bytes& subject) {
    if (subject.empty()) return false;
    for (char c : subject)
        if (c == 0 || c == 10 || c == 13 || c == 26) return false;
    return true;
}

// Within a line that starts at start, a CR ends it unless a LF of the line
// stands directly before it. A CR with no LF before it ends a line wherever
// the line began.
bool ends_line(const std::uint8_t* buf, std::size_t start, std::size_t k) {
    return k == start || buf[k - 1] != lf;
}

// The CR that ends the line starting at start, searching from from. The
// checked region guarantees there is one before its end.
std::size_t line_end_of(const std::uint8_t* buf, std::size_t start, std::size_t from, std::size_t to) {
    for (;;) {
        auto* p = static_cast<const std::uint8_t*>(std::memchr(buf + from, cr, to - from));
        if (!p) return none;
        std::size_t k = p - buf;
        if (ends_line(buf, start, k)) return k;
        from = k + 1;
    }
}

// Where the next line starts after the line-ending CR at k: one LF behind it
// goes with it.
std::size_t after_line_end(const ListReader& r, std::size_t k) {
    return (k + 1 < r.end && r.buf[k + 1] == lf) ? k + 2 : k + 1;
}

// The last CR in [from, to] that certainly ends a line, or none.
std::size_t last_sure_line_end(const std::uint8_t* buf, std::size_t from, std::size_t to) {
    std::size_t stop = to + 1;
    while (stop > from) {
        auto* p = static_cast<const std::uint8_t*>(memrchr(buf + from, cr, stop - from));
        if (!p) return none;
        std::size_t k = p - buf;
        if (ends_line(buf, from, k)) return k;
        stop = k;
    }
    return none;
}

// Cuts the region [start, stop) of whole lines before its first line that is
// too long. Jumps a window of the longest line at a time: a line end near the
// far side of the window clears every line before it.
std::size_t before_long_line(const ListReader& r, std::size_t start, std::size_t stop) {
    const std::uint8_t* buf = r.buf.data();
    std::size_t x = start;
    while (stop - x > longest_subs_line + 1) {
        std::size_t k = last_sure_line_end(buf, x, x + longest_subs_line);
        if (k == none) {
            k = line_end_of(buf, x, x, stop);
            if (k - x > longest_subs_line) return x;
        }
        x = after_line_end(r, k);
    }
    return stop;
}

// Works out [pos, checked_end): the whole lines from pos that lie before the
// first NUL or Ctrl-Z, end in a plain CR or CR LF whose LF is known, and are
// none of them too long. Empty when the line at pos is none such.
void check_region(ListReader& r) {
    fill_list_buffer(r, longest_subs_line + 3);
    refresh_special(r);
    r.checked_end = r.pos;
    // A CR's LF must be in the buffer, or the file known to end behind it.
    std::size_t limit = r.special;
    if (limit == r.end && r.physical_end) ++limit;
    if (limit < r.pos + 2) return;
    std::size_t k = last_sure_line_end(r.buf.data(), r.pos, limit - 2);
    if (k == none) return;
    r.checked_end = before_long_line(r, r.pos, after_line_end(r, k));
}

// Searches the checked region for a line the subject is reported from.
bool find_in_region(ListReader& r, const Bytes& subject, const BytePair& pair, SubsLine& line) {
    const std::uint8_t* buf = r.buf.data();
    const std::size_t m = subject.size();
    const std::size_t stop = r.checked_end;
    std::size_t i = r.pos;
    while (stop - i >= m) {
        i = find_byte_pair(buf, i, stop - m + 1, pair);
        if (i > stop - m) break;
        if (!folded_equal(buf + i, subject)) {
            ++i;
            continue;
        }
        // The line holding i begins behind the last line end before it. A CR
        // directly behind a LF may or may not end a line, so from the last
        // certain line end on, the lines are walked.
        std::size_t k = i > r.pos ? last_sure_line_end(buf, r.pos, i - 1) : none;
        std::size_t start = k == none ? r.pos : after_line_end(r, k);
        for (std::size_t e; (e = line_end_of(buf, start, start, i)) != none;) start = after_line_end(r, e);
        // The subject holds no CR, so the line goes on past it.
        std::size_t finish = line_end_of(buf, start, i + m, stop);
        i = r.pos = after_line_end(r, finish);
        // Without a description no position of the line can match.
        if (description_starts(buf + start, finish - start)) {
            line.assign(reinterpret_cast<const char*>(buf + start), finish - start);
            return true;
        }
    }
    r.pos = stop;
    return false;
}

}  // namespace

bool next_reported_line(ListReader& r, const Bytes& subject, SubsLine& line) {
    const bool quick = quick_subject(subject);
    BytePair pair{};
    if (quick) pair = byte_pair_of(reinterpret_cast<const std::uint8_t*>(subject.data()), subject.size());
    while (!list_at_end(r)) {
        if (quick && r.checked_end <= r.pos) check_region(r);
        if (quick && r.checked_end > r.pos) {
            if (find_in_region(r, subject, pair, line)) return true;
            continue;
        }
        line = read_list_line(r);
        if (line_reported(line, subject)) return true;
    }
    return false;
}
