#include "scan/report_finder.h"

#include <cstring>
#include <string_view>

#include "scan/lines_ahead.h"
#include "scan/matcher.h"
#include "scan/quick_search.h"

namespace {

constexpr std::uint8_t lf = 10, cr = 13;
constexpr std::size_t none = static_cast<std::size_t>(-1);
constexpr std::size_t region_span = 256 * 1024;
// A report this near the place its search began makes the lines dense; this
// far walked line by line without one makes them sparse again.
constexpr std::size_t dense_span = 512;
constexpr std::size_t sparse_span = 2048;

// The quick search handles a subject it can find byte for byte in the raw
// buffer: one that holds no NUL, line end byte or Ctrl-Z.
bool quick_subject(const Bytes& subject) {
    if (subject.empty() || subject.size() > longest_folded_subject) return false;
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
    return (k + 1 < r.end && r.data[k + 1] == lf) ? k + 2 : k + 1;
}

// The last CR in [from, to] that certainly ends a line, or none; from is
// where a line starts. A CR behind CR LF ends a line exactly when that CR
// does: its LF went with it, or both are characters of one line. So a run of
// CR LF pairs is settled by the byte before its first CR, and each byte is
// looked at once.
std::size_t last_sure_line_end(const std::uint8_t* buf, std::size_t from, std::size_t to) {
    std::size_t stop = to + 1;
    while (stop > from) {
        auto* p = static_cast<const std::uint8_t*>(memrchr(buf + from, cr, stop - from));
        if (!p) return none;
        std::size_t k = p - buf, first = crlf_run_start(buf, from, k);
        if (ends_line(buf, from, first)) return k;
        stop = first;
    }
    return none;
}

// Cuts the region [start, stop) of whole lines before its first line that is
// too long. Jumps a window of the longest line at a time: a line end near the
// far side of the window clears every line before it.
std::size_t before_long_line(const ListReader& r, std::size_t start, std::size_t stop) {
    const std::uint8_t* buf = r.data;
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
    note_progress(r);
    fill_list_buffer(r, longest_subs_line + 3);
    r.checked_end = r.pos;
    // A region at a time that the cache holds, so that the bytes its line
    // ends are looked for in are still there when the filter reads them.
    std::size_t limit = std::min(r.physical_end ? r.end + 1 : r.end, r.pos + region_span);
    if (limit < r.pos + 2) return;
    std::size_t k = last_sure_line_end(r.data, r.pos, limit - 2);
    if (k == none) return;
    r.checked_end = before_long_line(r, r.pos, after_line_end(r, k));
}

// The reader goes on from offset, a line start in the file, seen through
// windows: the next look maps the window there, unless the bytes in hand
// hold it.
void go_on_from(ListReader& r, std::uint64_t offset) {
    if (offset >= r.window_offset && offset - r.window_offset <= r.end && r.data) {
        r.pos = static_cast<std::size_t>(offset - r.window_offset);
        return;
    }
    r.window_offset = offset;
    r.data = nullptr;
    r.pos = r.end = r.checked_end = 0;
    r.physical_end = r.end_confirmed = false;
}

// A run of CR LF pairs from the file's offset at on, read in blocks rather
// than seen through the window: its bytes are looked at once, in the cache,
// and the window's pages for them are never touched. Returns where the run
// ends (the end of the file where it runs to it, or to what can be read).
std::uint64_t crlf_run_read(ListReader& r, std::uint64_t at) {
    constexpr std::size_t block = list_block_size;
    r.run_block.resize(block);
    for (;;) {
        note_progress(r);
        const std::size_t got = r.source->read_at(at, r.run_block.data(), block);
        const std::size_t k = crlf_run_end(r.run_block.data(), 0, got);
        at += k;
        if (got < block || k + 2 <= got) return at;
        // A CR last in the block: its LF is read with the next block.
    }
}

// Empty lines ended by CR LF, one after another from pos, a line start: none
// is reported and no page test runs for them, so a run of them is passed in
// one look at its bytes, a megabyte at a time, before the region behind it
// is checked. (Checking a region that such a run fills would walk it back
// to its start for every line end it looks at.) A long run in a file seen
// through windows is read instead where the source can read at an offset.
void pass_blank_crlf_lines(ListReader& r) {
    constexpr std::size_t long_run = 4096;
    for (;;) {
        note_progress(r);
        if (r.source->read_at && r.source->map && r.end - r.pos >= 2 && r.data[r.pos] == 13) {
            const std::size_t k = crlf_run_end(r.data, r.pos, std::min(r.end, r.pos + long_run));
            if (k - r.pos < long_run) {
                r.pos = k;
                if (k + 2 <= r.end || r.physical_end) return;
            } else {
                go_on_from(r, crlf_run_read(r, r.window_offset + r.pos));
                // A window to map there; its first bytes show what follows.
                if (r.pos == r.end && !fill_list_buffer(r, longest_subs_line + 3)) return;
                if (r.end - r.pos < 2 || r.data[r.pos] != 13 || r.data[r.pos + 1] != 10) return;
                continue;
            }
        } else {
            const std::size_t to = std::min(r.end, r.pos + (std::size_t{1} << 20));
            r.pos = crlf_run_end(r.data, r.pos, to);
            if (r.pos + 2 <= to) return;  // something else stands at pos
            if (to < r.end) continue;
        }
        // The bytes in hand end inside the pair at pos, if it is one.
        if (r.physical_end) return;
        fill_list_buffer(r, longest_subs_line + 3);
        if (r.end - r.pos < 2) return;
    }
}

// Where the line holding i begins, i being in the checked region: behind the
// line end before it. A CR directly behind a LF may or may not end a line, so
// when one comes first, the lines are walked from the last certain line end.
std::size_t line_start_before(const ListReader& r, std::size_t i) {
    const std::uint8_t* buf = r.data;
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

// Whether the subject stands around the byte at q, its rarest, once the NULs
// are left out: its bytes before the rarest read back from q and those after
// it on from q, every NUL passed over, within [from, to).
bool nul_free_match_at(const std::uint8_t* buf, std::size_t from, std::size_t to, std::size_t q,
                       const BytePair& pair, const FoldedSubject& folded) {
    std::size_t p = q;
    for (std::size_t k = pair.rare_offset; k-- > 0;) {
        do {
            if (p == from) return false;
        } while (buf[--p] == 0);
        if ((buf[p] | folded.cases[k]) != folded.bytes[k]) return false;
    }
    p = q;
    for (std::size_t k = pair.rare_offset + 1; k < folded.length; ++k) {
        do {
            if (++p == to) return false;
        } while (buf[p] == 0);
        if ((buf[p] | folded.cases[k]) != folded.bytes[k]) return false;
    }
    return true;
}

// The CR that ends the line from start, looked for from from on: none where a
// Ctrl-Z comes first. Notes whether a NUL is passed on the way.
std::size_t line_end_past_nuls(const std::uint8_t* buf, std::size_t start, std::size_t from, std::size_t stop,
                               bool& nul_seen) {
    for (;;) {
        from = find_cr_or_special(buf, from, stop);
        if (buf[from] == 26) return none;
        if (buf[from] == cr && ends_line(buf, start, from)) return from;
        nul_seen |= buf[from] == 0;
        ++from;
    }
}

// How a search of the checked region ends, and where it leaves pos.
enum class RegionResult {
    reported,    // a line is reported, pos behind it
    done,        // no line of the region is, pos at its end
    plain_line,  // the line at pos holds a Ctrl-Z: the line reader reads it
    nul_line,    // the line at pos holds a NUL: the rest is searched for the rarest byte
};
// How one hit of a filter ends: passed, the search goes on from pos.
enum class HitResult { passed, reported, plain_line };

// A hit of a filter at i, in a line from pos on: the subject compared there
// (with NULs passed over where the line may hold them), and where it stands,
// the line's bounds and whether it is reported. Passed, pos is behind the
// line where the subject stood in it and the search goes on from pos.
HitResult line_at_hit(ListReader& r, std::size_t i, bool nuls_possible, std::string_view& line) {
    const std::uint8_t* buf = r.data;
    const std::size_t stop = r.checked_end;
    const bool found = nuls_possible ? nul_free_match_at(buf, r.pos, stop, i, r.pair, r.folded)
                                     : folded_equal_at(buf + i, r.folded);
    if (!found) return HitResult::passed;
    const std::size_t start = line_start_before(r, i);
    // The subject holds no CR, so the line goes on past it.
    bool nul_seen = nuls_possible;
    const std::size_t past = nuls_possible ? i + 1 : i + r.folded.length;
    const std::size_t finish = line_end_past_nuls(buf, start, past, stop, nul_seen);
    if (finish == none) {
        r.pos = start;
        return HitResult::plain_line;
    }
    r.pos = after_line_end(r, finish);
    // Without a description no position of the line can match; its columns
    // are counted without its NULs.
    if (!nul_seen) {
        if (!description_starts(buf + start, finish - start)) return HitResult::passed;
        line = std::string_view(reinterpret_cast<const char*>(buf + start), finish - start);
        return HitResult::reported;
    }
    r.plain_line.clear();
    append_without_nuls(r.plain_line, buf + start, finish - start);
    if (!description_starts(reinterpret_cast<const std::uint8_t*>(r.plain_line.data()), r.plain_line.size()))
        return HitResult::passed;
    line = r.plain_line;
    return HitResult::reported;
}

// The region searched with the pair filter up to its first line that holds a
// NUL or a Ctrl-Z. The filter's hits are taken a block at a time, each tried
// in turn; those in a line already passed are skipped. The filter flags NUL
// and Ctrl-Z where the subject can begin, and one more search the last bytes
// where it cannot.
RegionResult search_by_pair(ListReader& r, std::string_view& line) {
    const std::uint8_t* buf = r.data;
    const std::size_t m = r.folded.length;
    const std::size_t stop = r.checked_end;
    const std::size_t pair_stop = stop - r.pos >= m ? stop - m + 1 : r.pos;
    const std::size_t began = r.pos;
    for (std::size_t from = r.pos; from < pair_stop;) {
        PairHits hits = next_pair_hits(buf, from, pair_stop, r.pair);
        for (; hits.mask; hits.mask &= hits.mask - 1) {
            const std::size_t i = hits.at + __builtin_ctzll(hits.mask);
            if (i < r.pos) continue;
            if (nul_or_ctrl_z(buf[i])) {
                r.pos = line_start_before(r, i);
                return buf[i] == 0 ? RegionResult::nul_line : RegionResult::plain_line;
            }
            const HitResult hit = line_at_hit(r, i, false, line);
            if (hit == HitResult::reported) {
                r.dense = r.pos - began <= dense_span;
                return RegionResult::reported;
            }
            if (hit == HitResult::plain_line) return RegionResult::plain_line;
        }
        from = std::max(hits.at + 64, r.pos);
    }
    const std::size_t k = find_nul_or_ctrl_z(buf, std::max(r.pos, pair_stop), stop);
    if (k == stop) {
        r.pos = stop;
        return RegionResult::done;
    }
    r.pos = line_start_before(r, k);
    return buf[k] == 0 ? RegionResult::nul_line : RegionResult::plain_line;
}

// The region from pos walked a line at a time while reports come thick: each
// line's end is found once, in the same loads as the pair's places before
// it, with no going back from a hit to its line's start. A line that holds a
// NUL or a Ctrl-Z, one whose CR stands behind a LF (which may not end it), and
// the last lines of the region are left to the pair filter, which is right
// from any line start.
std::string_view view_of(const ListReader& r, LineSpan span) {
    return std::string_view(reinterpret_cast<const char*>(r.data + span.start), span.end - span.start);
}

RegionResult search_line_by_line(ListReader& r, std::string_view& line) {
    const std::size_t m = r.folded.length;
    const std::size_t stop = r.checked_end;
    const std::size_t pair_stop = stop - r.pos >= m ? stop - m + 1 : r.pos;
    const LineWalk walk =
        walk_lines(r.data, r.pos, pair_stop, r.end, sparse_span, r.pair, r.folded, r.found, ListReader::lines_ahead);
    r.pos = walk.start;
    if (walk.found > 0) {
        r.found_count = walk.found;
        r.found_next = 1;
        line = view_of(r, r.found[0]);
        return RegionResult::reported;
    }
    if (walk.how == WalkEnd::passed) r.dense = false;
    return search_by_pair(r, line);
}

// The region from the line at pos, which holds a NUL, searched for the
// subject's rarest byte alone, each hit compared with NULs passed over: the
// subject may stand with NULs among its bytes, where the pair filter cannot
// see it, and lines with NULs cost no more than others unless that byte is
// in them.
RegionResult search_by_rare_byte(ListReader& r, std::string_view& line) {
    const std::uint8_t* buf = r.data;
    const std::size_t stop = r.checked_end;
    for (std::size_t from = r.pos; from < stop;) {
        PairHits hits = next_byte_hits(buf, from, stop, r.pair.rare, r.pair.rare_case);
        for (; hits.mask; hits.mask &= hits.mask - 1) {
            const std::size_t i = hits.at + __builtin_ctzll(hits.mask);
            if (i < r.pos) continue;
            if (buf[i] == 26) {
                r.pos = line_start_before(r, i);
                return RegionResult::plain_line;
            }
            const HitResult hit = line_at_hit(r, i, true, line);
            if (hit == HitResult::reported) return RegionResult::reported;
            if (hit == HitResult::plain_line) return RegionResult::plain_line;
        }
        from = std::max(hits.at + 64, r.pos);
    }
    r.pos = stop;
    return RegionResult::done;
}

// Searches the checked region for a line the subject is reported from, line
// by line where reports come thick, else with the pair filter. From the first
// line that holds a NUL on, the rarest byte is searched for instead
// of the pair. A line that holds a Ctrl-Z is left for the line reader
// (plain_line, pos at its start).
RegionResult find_in_region(ListReader& r, std::string_view& line) {
    const RegionResult result = r.dense ? search_line_by_line(r, line) : search_by_pair(r, line);
    return result == RegionResult::nul_line ? search_by_rare_byte(r, line) : result;
}

// The line reader's line, searched with the same filter: the line is kept
// with room behind it for the compare's overread.
bool plain_line_reported(const ListReader& r, const SubsLine& line, const Bytes& subject) {
    const auto* s = reinterpret_cast<const std::uint8_t*>(line.data());
    const std::size_t m = subject.size();
    if (!r.quick || line.capacity() < line.size() + quick_search_overread) return line_reported(line, subject);
    if (line.size() < m || !description_starts(s, line.size())) return false;
    const std::size_t to = line.size() - m + 1;
    for (PairHits hits{0, 0}; hits.at < to; hits.at += 64) {
        hits = next_pair_hits(s, hits.at, to, r.pair);
        for (; hits.mask; hits.mask &= hits.mask - 1)
            if (folded_equal_at(s + hits.at + __builtin_ctzll(hits.mask), r.folded)) return true;
    }
    return false;
}

// The lines the helpers found, where they search this file: the next batch,
// or false once they are done, the reader then at the end of the file or
// where it goes on by itself.
bool ahead_reported_view(ListReader& r, std::string_view& line) {
    std::uint64_t resume_at = 0;
    const AheadTaken taken = take_lines_ahead(*r.ahead, r.ahead_line, r.ahead_end, resume_at);
    if (taken == AheadTaken::lines) {
        line = *r.ahead_line++;
        check_list_source(r);
        return true;
    }
    // The helpers stop and their windows empty before the reader maps its own.
    r.ahead.reset();
    r.ahead_line = r.ahead_end = nullptr;
    if (taken == AheadTaken::ctrl_z) {
        r.ctrl_z = true;
    } else {
        go_on_from(r, resume_at);
        r.busy_mark = resume_at;
    }
    return false;
}

}  // namespace

bool search_reported_view(ListReader& r, const Bytes& subject, std::string_view& line) {
    // Helpers search a file from its start only: a scan that began with a
    // full page read its first lines by itself.
    if (!r.ahead_asked) {
        r.ahead_asked = true;
        if (r.source->map && r.window_offset == 0 && r.end == 0 && !r.ctrl_z)
            r.ahead = start_lines_ahead(*r.source, subject, next_reported_view);
    }
    if (r.ahead && ahead_reported_view(r, line)) return true;
    if (r.ctrl_z) return false;
    // One scan searches for one subject: its filter is worked out once.
    if (!r.filter_ready) {
        r.quick = quick_subject(subject);
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(subject.data());
        if (r.quick) {
            r.pair = byte_pair_of(bytes, subject.size());
            prepare_folded_subject(r.folded, bytes, subject.size());
        }
        // Room behind the longest line for the overread of the compare and
        // of the report's loads.
        r.plain_line.reserve(longest_subs_line + quick_search_overread);
        r.filter_ready = true;
    }
    while (!list_at_end(r)) {
        if (r.quick && r.checked_end <= r.pos) {
            pass_blank_crlf_lines(r);
            check_region(r);
        }
        if (r.quick && r.checked_end > r.pos) {
            RegionResult result = find_in_region(r, line);
            if (result == RegionResult::reported) {
                check_list_source(r);
                return true;
            }
            if (result == RegionResult::done) continue;
            // The line at pos is read plainly; the lines behind it are still
            // checked.
            if (list_at_end(r)) return false;
        }
        read_list_line_into(r, r.plain_line);
        if (plain_line_reported(r, r.plain_line, subject)) {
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
