#include "scan/report_finder.h"

#include <cstring>
#include <string_view>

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

// Works out [pos, checked_end): the whole lines from pos whose line ends are
// certain (a CR's LF in the buffer, or the file known to end behind it) and
// none of which is too long. Empty when the line at pos is none such.
void check_region(ListReader& r) {
    fill_list_buffer(r, longest_subs_line + 3);
    r.checked_end = r.pos;
    std::size_t limit = r.physical_end ? r.end + 1 : r.end;
    if (limit < r.pos + 2) return;
    std::size_t k = last_sure_line_end(r.buf.data(), r.pos, limit - 2);
    if (k == none) return;
    r.checked_end = before_long_line(r, r.pos, after_line_end(r, k));
}

// Where the line holding i begins, i being in the checked region: behind the
// line end before it. A CR directly behind a LF may or may not end a line, so
// when one comes first, the lines are walked from the last certain line end.
std::size_t line_start_before(const ListReader& r, std::size_t i) {
    const std::uint8_t* buf = r.buf.data();
    if (i == r.pos) return i;
    auto* p = static_cast<const std::uint8_t*>(memrchr(buf + r.pos, cr, i - r.pos));
    if (!p) return r.pos;
    std::size_t k = p - buf;
    if (ends_line(buf, r.pos, k)) return after_line_end(r, k);
    k = last_sure_line_end(buf, r.pos, k);
    std::size_t start = k == none ? r.pos : after_line_end(r, k);
    for (std::size_t e; (e = line_end_of(buf, start, start, i)) != none;) start = after_line_end(r, e);
    return start;
}

enum class RegionResult { reported, done, plain_line };

// Searches the checked region for a line the subject is reported from. A line
// that holds a NUL or Ctrl-Z is left for the line reader (plain_line, pos at
// its start).
RegionResult find_in_region(ListReader& r, const Bytes& subject, const BytePair& pair, std::string_view& line) {
    const std::uint8_t* buf = r.buf.data();
    const std::size_t m = subject.size();
    const std::size_t stop = r.checked_end;
    // Where the subject can still begin; the last m - 1 bytes are looked at for
    // NUL and Ctrl-Z only.
    const std::size_t pair_stop = stop - r.pos >= m ? stop - m + 1 : r.pos;
    std::size_t i = r.pos;
    for (;;) {
        // Everything in [pos, i) is free of NUL and Ctrl-Z.
        i = i < pair_stop ? find_pair_or_special(buf, i, pair_stop, pair) : i;
        if (i >= pair_stop) i = find_nul_or_ctrl_z(buf, i, stop);
        if (i == stop) break;
        if (nul_or_ctrl_z(buf[i])) {
            // Lines before it are done; the CR directly before a NUL may take a
            // LF behind the NUL along, so that line goes to the reader too.
            std::size_t k = i >= r.pos + 2 ? last_sure_line_end(buf, r.pos, i - 2) : none;
            if (k != none) r.pos = after_line_end(r, k);
            r.checked_end = r.pos;
            return RegionResult::plain_line;
        }
        if (!folded_equal(buf + i, subject)) {
            ++i;
            continue;
        }
        std::size_t start = line_start_before(r, i);
        // The subject holds no CR, so the line goes on past it; a NUL or
        // Ctrl-Z in the rest of it leaves it to the line reader.
        std::size_t finish = i + m;
        for (;;) {
            finish = find_cr_or_special(buf, finish, stop);
            if (buf[finish] == cr && ends_line(buf, start, finish)) break;
            if (buf[finish] != cr) {
                r.pos = start;
                return RegionResult::plain_line;
            }
            ++finish;
        }
        i = r.pos = after_line_end(r, finish);
        // Without a description no position of the line can match.
        if (description_starts(buf + start, finish - start)) {
            line = std::string_view(reinterpret_cast<const char*>(buf + start), finish - start);
            return RegionResult::reported;
        }
    }
    r.pos = stop;
    return RegionResult::done;
}

}  // namespace

bool next_reported_view(ListReader& r, const Bytes& subject, std::string_view& line) {
    // One scan searches for one subject: its filter is worked out once.
    if (!r.filter_ready) {
        r.quick = quick_subject(subject);
        if (r.quick) r.pair = byte_pair_of(reinterpret_cast<const std::uint8_t*>(subject.data()), subject.size());
        r.filter_ready = true;
    }
    const bool quick = r.quick;
    const BytePair& pair = r.pair;
    while (!list_at_end(r)) {
        if (quick && r.checked_end <= r.pos) check_region(r);
        if (quick && r.checked_end > r.pos) {
            RegionResult result = find_in_region(r, subject, pair, line);
            if (result == RegionResult::reported) return true;
            if (result == RegionResult::done) continue;
            r.checked_end = r.pos;
            if (list_at_end(r)) return false;
        }
        r.plain_line = read_list_line(r);
        if (line_reported(r.plain_line, subject)) {
            line = r.plain_line;
            return true;
        }
    }
    return false;
}

bool next_reported_line(ListReader& r, const Bytes& subject, SubsLine& line) {
    std::string_view found;
    if (!next_reported_view(r, subject, found)) return false;
    line.assign(found);
    return true;
}
