#pragma once
// Each quick search run in its AVX2 form and as its plain twin on the same
// buffer: the same answer for every range tried, or a text that names the
// first difference. Behind the bytes given lies the overread the searches
// may make, filled with the bytes they look for, which must reach no answer.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "reference_scan.h"
#include "scan/quick_search.h"

// Sets which forms the searches take for a scope, and puts back what it was.
struct SearchForms {
    const bool before = wide_vectors_in_use;
    explicit SearchForms(bool wide) { wide_vectors_in_use = wide; }
    ~SearchForms() { wide_vectors_in_use = before; }
    SearchForms(const SearchForms&) = delete;
    SearchForms& operator=(const SearchForms&) = delete;
};

struct TwinBuffer {
    const std::string& file;
    std::vector<std::uint8_t> bytes;
    std::size_t size;  // the file's own bytes; the rest is overread
    const std::uint8_t* data() const { return bytes.data(); }
};

inline TwinBuffer twin_buffer(const std::string& file, const std::string& subject) {
    TwinBuffer b{file, std::vector<std::uint8_t>(file.begin(), file.end()), file.size()};
    const std::string lure = std::string("\r\n\0\x1a", 4) + subject;
    while (b.bytes.size() < file.size() + 2 * quick_search_overread + longest_folded_subject)
        b.bytes.insert(b.bytes.end(), lure.begin(), lure.end());
    return b;
}

// The ranges tried: from block edges near the start and from the middle, to
// the end and to block edges a little way on.
struct TwinRange {
    std::size_t from, to;
};
inline std::vector<TwinRange> twin_ranges(std::size_t size) {
    std::vector<TwinRange> ranges;
    for (std::size_t from : {std::size_t{0}, std::size_t{1}, std::size_t{33}, std::size_t{63}, std::size_t{64},
                             std::size_t{65}, size / 2, size > 70 ? size - 70 : 0}) {
        if (from > size) continue;
        ranges.push_back({from, size});
        for (std::size_t length : {0, 1, 31, 32, 33, 63, 64, 65, 127, 200})
            if (from + length < size) ranges.push_back({from, from + length});
    }
    return ranges;
}

inline std::string twin_place(const char* search, TwinRange r) {
    return std::string(search) + " over [" + std::to_string(r.from) + ", " + std::to_string(r.to) + ")";
}

// Every answer of a search that gives the first place of what it looks for,
// taken one after the other through the range.
template <class Search>
std::vector<std::size_t> every_place(Search search, const TwinBuffer& b, TwinRange r) {
    std::vector<std::size_t> places;
    for (std::size_t at = r.from; (at = search(b.data(), at, r.to)) < r.to; ++at) places.push_back(at);
    return places;
}

// Every block of hits through the range, as the report finder takes them.
template <class Hits>
std::vector<PairHits> every_block(Hits hits, const TwinBuffer& b, TwinRange r) {
    std::vector<PairHits> blocks;
    for (std::size_t from = r.from; from < r.to;) {
        const PairHits h = hits(b.data(), from, r.to);
        if (!h.mask) break;
        blocks.push_back(h);
        from = h.at + 64;
    }
    return blocks;
}

inline bool same_blocks(const std::vector<PairHits>& a, const std::vector<PairHits>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t k = 0; k < a.size(); ++k)
        if (a[k].at != b[k].at || a[k].mask != b[k].mask) return false;
    return true;
}

// The lines reported, taken by walks one after the other from the file's
// start as the report finder takes them: where a walk hands over at the
// line it began with, that line is read by the list file rules and matched
// as the reference does, and the next walk begins behind it. Whatever each
// walk leaves to the next, the lines add up to the same.
inline std::vector<std::string> walked_lines(const TwinBuffer& b, const std::string& subject, std::size_t span,
                                             std::size_t room) {
    const std::uint8_t* buf = b.data();
    const auto* s = reinterpret_cast<const std::uint8_t*>(subject.data());
    const BytePair pair = byte_pair_of(s, subject.size());
    FoldedSubject folded;
    prepare_folded_subject(folded, s, subject.size());
    const std::size_t to = b.size >= subject.size() ? b.size - subject.size() + 1 : 0;
    std::vector<std::string> lines;
    LineSpan found[64];
    for (std::size_t p = 0; p < b.size;) {
        const LineWalk walk = p < to ? walk_lines(buf, p, to, b.size, span, pair, folded, found, room)
                                     : LineWalk{WalkEnd::handed_over, p, 0};
        for (std::size_t k = 0; k < walk.found; ++k)
            lines.emplace_back(reinterpret_cast<const char*>(buf + found[k].start), found[k].end - found[k].start);
        if (walk.start > p) {
            p = walk.start;
            continue;
        }
        // Of any length: a walk does not measure the lines it finds.
        ReferenceFile rest{b.file, p};
        const std::string line = reference_read_line(rest, b.size);
        for (std::size_t k = 1; k <= line.size(); ++k)
            if (reference_matches(line, subject, k)) {
                lines.push_back(line);
                break;
            }
        if (rest.ctrl_z) break;
        p = rest.pos;
    }
    return lines;
}

// The subject can be searched for in the raw buffer, as the report finder
// asks: no NUL, line end byte or Ctrl-Z, and not too long.
inline bool twin_subject(const std::string& subject) {
    if (subject.empty() || subject.size() > longest_folded_subject) return false;
    for (char c : subject)
        if (c == 0 || c == 10 || c == 13 || c == 26) return false;
    return true;
}

// Empty where every search gives the same answers both ways.
inline std::string twins_differ(const std::string& file, const std::string& subject) {
    const TwinBuffer b = twin_buffer(file, subject);
    auto both = [](auto search) {
        std::pair<decltype(search()), decltype(search())> answers;
        {
            SearchForms wide(true);
            answers.first = search();
        }
        SearchForms plain(false);
        answers.second = search();
        return answers;
    };
    for (const TwinRange r : twin_ranges(b.size)) {
        if (auto a = both([&] { return every_place(find_nul_or_ctrl_z, b, r); }); a.first != a.second)
            return twin_place("find_nul_or_ctrl_z", r);
        if (auto a = both([&] { return every_place(find_cr_or_special, b, r); }); a.first != a.second)
            return twin_place("find_cr_or_special", r);
        if (auto a = both([&] { return every_place(find_cr_or_ctrl_z, b, r); }); a.first != a.second)
            return twin_place("find_cr_or_ctrl_z", r);
        if (subject.empty()) continue;
        const BytePair pair = byte_pair_of(reinterpret_cast<const std::uint8_t*>(subject.data()), subject.size());
        auto pair_hits = [&](const std::uint8_t* buf, std::size_t from, std::size_t to) {
            return next_pair_hits(buf, from, to, pair);
        };
        if (auto a = both([&] { return every_block(pair_hits, b, r); }); !same_blocks(a.first, a.second))
            return twin_place("next_pair_hits", r);
        const std::pair<std::uint8_t, std::uint8_t> bytes[] = {{pair.rare, pair.rare_case},
                                                               {pair.other, pair.other_case}};
        for (const auto& sought : bytes) {
            auto byte_hits = [&](const std::uint8_t* buf, std::size_t from, std::size_t to) {
                return next_byte_hits(buf, from, to, sought.first, sought.second);
            };
            if (auto a = both([&] { return every_block(byte_hits, b, r); }); !same_blocks(a.first, a.second))
                return twin_place("next_byte_hits", r);
        }
    }
    // The CR LF runs that end at every CR, and that go on from it, a little
    // way or as far as they go: inside a long run only a little way, so
    // that the run is not gone through once for each of its lines.
    const std::uint8_t* buf = b.data();
    auto pair_at = [&](std::size_t k) { return k + 1 < b.size && buf[k] == 13 && buf[k + 1] == 10; };
    for (std::size_t k = 0; k < b.size; ++k) {
        if (buf[k] != 13) continue;
        const bool inside_run = k >= 2 && pair_at(k - 2) && pair_at(k) && pair_at(k + 2);
        const std::size_t near_back = k > 200 ? k - 200 : 0, near_on = std::min(b.size, k + 200);
        for (std::size_t from : {inside_run ? near_back : 0, near_back, k > 3 ? k - 3 : 0}) {
            if (auto a = both([&] { return crlf_run_start(buf, from, k); }); a.first != a.second)
                return twin_place("crlf_run_start", {from, k});
        }
        for (std::size_t to : {inside_run ? near_on : b.size, near_on, std::min(b.size, k + 3)}) {
            if (auto a = both([&] { return crlf_run_end(buf, k, to); }); a.first != a.second)
                return twin_place("crlf_run_end", {k, to});
        }
    }
    if (twin_subject(subject)) {
        // Spans and rooms that end walks at every kind of stop.
        struct Walks {
            std::size_t span, room;
        };
        for (const Walks w : {Walks{2048, 64}, Walks{0, 1}, Walks{300, 3}}) {
            if (auto a = both([&] { return walked_lines(b, subject, w.span, w.room); }); a.first != a.second)
                return "walk_lines, span " + std::to_string(w.span) + ", room " + std::to_string(w.room);
        }
    }
    return {};
}
