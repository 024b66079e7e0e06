#include "scan/quick_search.h"

#include <algorithm>
#include <cstring>

#if defined(SCAN_AVX2_FORMS)
#include <immintrin.h>
#elif defined(SCAN_SSE2_FORMS)
#include <emmintrin.h>
#endif

namespace {

// The compare behind folded_equal_at, inline so that a walk that uses it
// calls nothing and keeps its vectors in registers.
inline bool folded_equal(const std::uint8_t* s, const FoldedSubject& folded) {
    std::size_t k = 0;
#if defined(SCAN_SSE2_FORMS)
    for (; k < folded.length; k += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + k));
        const __m128i cases = _mm_loadu_si128(reinterpret_cast<const __m128i*>(folded.cases + k));
        const __m128i want_bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(folded.bytes + k));
        const __m128i same = _mm_cmpeq_epi8(_mm_or_si128(bytes, cases), want_bytes);
        const unsigned want = folded.length - k >= 16 ? 0xFFFFu : (1u << (folded.length - k)) - 1;
        if ((static_cast<unsigned>(_mm_movemask_epi8(same)) & want) != want) return false;
    }
    return true;
#else
    for (; k < folded.length; ++k)
        if ((s[k] | folded.cases[k]) != folded.bytes[k]) return false;
    return true;
#endif
}

bool is_letter(std::uint8_t b) { return (b | 0x20) >= 'a' && (b | 0x20) <= 'z'; }

bool pair_at(const std::uint8_t* p, const BytePair& pair) {
    return (p[pair.rare_offset] | pair.rare_case) == pair.rare && (p[pair.other_offset] | pair.other_case) == pair.other &&
           (p[pair.end_offset] | pair.end_case) == pair.end;
}

// How common a byte is in list file text, higher for more common: the space,
// then the letters in the order of their use in English, then digits and
// punctuation; control bytes and bytes from 128 on least.
int commonness(std::uint8_t b) {
    static const char by_use[] = "zqxjkvbpygfwmucldrhsnioate";
    if (b == ' ') return 100;
    if (is_letter(b)) {
        for (int k = 0; by_use[k]; ++k)
            if (by_use[k] == (b | 0x20)) return 40 + k;
    }
    if (b >= '0' && b <= '9') return 30;
    if (b > 32 && b < 127) return 20;
    return 0;
}

std::size_t find_nul_or_ctrl_z_plain(const std::uint8_t* buf, std::size_t from, std::size_t to) {
    const void* nul = std::memchr(buf + from, 0, to - from);
    std::size_t stop = nul ? static_cast<const std::uint8_t*>(nul) - buf : to;
    const void* eof = std::memchr(buf + from, 26, stop - from);
    return eof ? static_cast<const std::uint8_t*>(eof) - buf : stop;
}

PairHits next_pair_hits_plain(const std::uint8_t* buf, std::size_t from, std::size_t to, const BytePair& pair) {
    for (std::size_t at = from; at < to; at += 64) {
        std::uint64_t mask = 0;
        for (std::size_t k = 0; k < 64 && at + k < to; ++k)
            if (pair_at(buf + at + k, pair) || nul_or_ctrl_z(buf[at + k])) mask |= std::uint64_t{1} << k;
        if (mask) return {at, mask};
    }
    return {to, 0};
}

PairHits next_byte_hits_plain(const std::uint8_t* buf, std::size_t from, std::size_t to, std::uint8_t byte,
                               std::uint8_t letter_case) {
    for (std::size_t at = from; at < to; at += 64) {
        std::uint64_t mask = 0;
        for (std::size_t k = 0; k < 64 && at + k < to; ++k)
            if ((buf[at + k] | letter_case) == byte || buf[at + k] == 26) mask |= std::uint64_t{1} << k;
        if (mask) return {at, mask};
    }
    return {to, 0};
}

// A line's 21st character is above the space.
bool described(const std::uint8_t* buf, std::size_t start, std::size_t end) {
    return end - start >= 21 && buf[start + 20] > 32;
}

std::size_t after_cr(const std::uint8_t* buf, std::size_t k, std::size_t data_end) {
    return (k + 1 < data_end && buf[k + 1] == 10) ? k + 2 : k + 1;
}

LineWalk walk_lines_plain(const std::uint8_t* buf, std::size_t p, std::size_t to, std::size_t data_end,
                          std::size_t span, const BytePair& pair, const FoldedSubject& folded, LineSpan* lines,
                          std::size_t room) {
    std::size_t start = p, limit = p + span, n = 0;
    bool found = false;
    for (std::size_t i = p; i < to; ++i) {
        if (buf[i] != 13 && !nul_or_ctrl_z(buf[i])) {
            found = found || (pair_at(buf + i, pair) && folded_equal_at(buf + i, folded));
            continue;
        }
        if (buf[i] != 13 || (i > start && buf[i - 1] == 10)) return {WalkEnd::handed_over, start, n};
        const bool reported = found && described(buf, start, i);
        if (reported) lines[n++] = {start, i};
        found = false;
        start = after_cr(buf, i, data_end);
        if (reported) {
            if (n == room) return {WalkEnd::full, start, n};
            limit = start + span;
        } else if (start > limit) {
            return {WalkEnd::passed, start, n};
        }
        i = start - 1;
    }
    return {WalkEnd::handed_over, start, n};
}

std::size_t find_cr_or_special_plain(const std::uint8_t* buf, std::size_t from, std::size_t to) {
    for (std::size_t i = from; i < to; ++i)
        if (buf[i] == 13 || nul_or_ctrl_z(buf[i])) return i;
    return to;
}

std::size_t find_cr_or_ctrl_z_plain(const std::uint8_t* buf, std::size_t from, std::size_t to) {
    for (std::size_t i = from; i < to; ++i)
        if (buf[i] == 13 || buf[i] == 26) return i;
    return to;
}

#if defined(SCAN_AVX2_FORMS)

__attribute__((target("avx2"))) std::size_t find_nul_or_ctrl_z_avx2(const std::uint8_t* buf, std::size_t from,
                                                                    std::size_t to) {
    const __m256i zero = _mm256_setzero_si256(), eof = _mm256_set1_epi8(26);
    std::size_t i = from;
    for (; i + 64 <= to; i += 64) {
        __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(buf + i));
        __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(buf + i + 32));
        __m256i hit = _mm256_or_si256(_mm256_or_si256(_mm256_cmpeq_epi8(a, zero), _mm256_cmpeq_epi8(a, eof)),
                                      _mm256_or_si256(_mm256_cmpeq_epi8(b, zero), _mm256_cmpeq_epi8(b, eof)));
        if (!_mm256_testz_si256(hit, hit)) break;
    }
    for (; i < to; ++i)
        if (buf[i] == 0 || buf[i] == 26) return i;
    return to;
}

// A byte's low four bits index a table that gives the byte back only for the
// bytes sought (and 0 for any byte from 128 on, which is never sought); the
// other entries hold 0xF0 and up, which no byte below 128 equals.
__attribute__((target("avx2"))) inline __m256i marked_bytes(__m256i table, __m256i bytes) {
    return _mm256_cmpeq_epi8(_mm256_shuffle_epi8(table, bytes), bytes);
}

__attribute__((target("avx2"))) __m256i nibble_table(bool with_cr, bool with_nul = true) {
    const char cr = with_cr ? 13 : -3, nul = with_nul ? 0 : -16;
    return _mm256_setr_epi8(nul, -15, -14, -13, -12, -11, -10, -9, -8, -7, 26, -5, -4, cr, -2, -1,  //
                            nul, -15, -14, -13, -12, -11, -10, -9, -8, -7, 26, -5, -4, cr, -2, -1);
}

__attribute__((target("avx2"))) std::size_t find_cr_or_special_avx2(const std::uint8_t* buf, std::size_t from,
                                                                    std::size_t to, bool with_nul = true) {
    const __m256i table = nibble_table(true, with_nul);
    for (std::size_t i = from; i < to; i += 32) {
        __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(buf + i));
        if (unsigned mask = static_cast<unsigned>(_mm256_movemask_epi8(marked_bytes(table, v))))
            return std::min(i + __builtin_ctz(mask), to);
    }
    return to;
}

struct PairVectors {
    __m256i rare, rare_case, other, other_case, end, end_case, special_table, ends_table;
};

__attribute__((target("avx2"))) inline __m256i load_at(const std::uint8_t* p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

__attribute__((target("avx2"))) inline __m256i byte_hits(__m256i bytes, __m256i value, __m256i letter_case) {
    return _mm256_cmpeq_epi8(_mm256_or_si256(bytes, letter_case), value);
}

// The 32 bytes from i0 where both bytes of the pair stand.
__attribute__((target("avx2"))) inline __m256i pair_hits(const std::uint8_t* buf, std::size_t i0, const BytePair& pair,
                                                         const PairVectors& v) {
    return _mm256_and_si256(_mm256_and_si256(byte_hits(load_at(buf + i0 + pair.rare_offset), v.rare, v.rare_case),
                                             byte_hits(load_at(buf + i0 + pair.other_offset), v.other, v.other_case)),
                            byte_hits(load_at(buf + i0 + pair.end_offset), v.end, v.end_case));
}

__attribute__((target("avx2"))) inline std::uint64_t hits_mask(const std::uint8_t* buf, std::size_t i,
                                                                const BytePair& pair, const PairVectors& v) {
    __m256i h0 = _mm256_or_si256(pair_hits(buf, i, pair, v), marked_bytes(v.special_table, load_at(buf + i)));
    __m256i h1 = _mm256_or_si256(pair_hits(buf, i + 32, pair, v), marked_bytes(v.special_table, load_at(buf + i + 32)));
    // Two masks and an or test faster here than a vector test.
    return static_cast<std::uint32_t>(_mm256_movemask_epi8(h0)) |
           static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm256_movemask_epi8(h1))) << 32;
}

__attribute__((target("avx2"))) PairVectors pair_vectors(const BytePair& pair) {
    return PairVectors{_mm256_set1_epi8(static_cast<char>(pair.rare)), _mm256_set1_epi8(static_cast<char>(pair.rare_case)),
                       _mm256_set1_epi8(static_cast<char>(pair.other)),
                       _mm256_set1_epi8(static_cast<char>(pair.other_case)),
                       _mm256_set1_epi8(static_cast<char>(pair.end)), _mm256_set1_epi8(static_cast<char>(pair.end_case)),
                       nibble_table(false), nibble_table(true)};
}

__attribute__((target("avx2"))) inline std::uint64_t two_masks(__m256i low, __m256i high) {
    return static_cast<std::uint32_t>(_mm256_movemask_epi8(low)) |
           static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm256_movemask_epi8(high))) << 32;
}

// Bytes this far ahead are asked into the cache while the filter works on
// the block in hand: the hardware's own prefetch stops at page ends.
constexpr std::size_t prefetch_distance = 4096;

// The places in a block of 64 from i where the subject may begin: for a
// subject of one byte, where that byte is, which is the whole compare.
template <bool one_byte>
__attribute__((target("avx2"))) inline std::uint64_t subject_places(const std::uint8_t* buf, std::size_t i,
                                                                     const BytePair& pair, const PairVectors& v) {
    if constexpr (one_byte)
        return two_masks(byte_hits(load_at(buf + i), v.rare, v.rare_case),
                         byte_hits(load_at(buf + i + 32), v.rare, v.rare_case));
    return two_masks(pair_hits(buf, i, pair, v), pair_hits(buf, i + 32, pair, v));
}

// Whether the subject stands at one of the places (bits of the block from
// i); where the pair is exact, a place is the whole compare.
template <bool exact>
__attribute__((target("avx2"))) inline bool subject_at_some(const std::uint8_t* buf, std::size_t i,
                                                            std::uint64_t places, const FoldedSubject& folded) {
    if constexpr (exact) return places != 0;
    for (; places; places &= places - 1)
        if (folded_equal(buf + i + __builtin_ctzll(places), folded)) return true;
    return false;
}

// The bits of a block's positions below k, and from k on.
inline std::uint64_t below(std::size_t k) { return k >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << k) - 1; }
inline std::uint64_t from_on(std::size_t block, std::size_t k) { return k > block ? ~below(k - block) : ~std::uint64_t{0}; }

// A LF directly before the CR at k is a character of its line unless a CR
// before it ends a line: one with no LF before it, or at p, where the walk
// began with a line.
inline bool cr_may_not_end(const std::uint8_t* buf, std::size_t p, std::size_t k) {
    return k > p && buf[k - 1] == 10 && !(k >= p + 2 && buf[k - 2] == 13 && !(k >= p + 3 && buf[k - 3] == 10));
}

inline std::size_t found_count(const LineSpan* lines, const LineSpan* out) {
    return static_cast<std::size_t>(out - lines);
}

// The line ends and the places of a block come from one set of loads. A
// block with no place in it, no NUL and no Ctrl-Z is passed over whole but
// for its last CR, behind which the next line starts; the lines of any other
// block are taken one by one. Of the CRs passed over, only that last one is
// looked at closer, when its line start is needed: one behind a LF that may
// be a character of its line hands the walk over at the last certain line
// start, as does a line that holds a NUL or a Ctrl-Z or a CR behind a LF.
// A subject of one byte, which most lines of text hold, passes over no block.
template <bool one_byte, bool exact>
__attribute__((target("avx2"))) LineWalk walk_lines_avx2(const std::uint8_t* buf, std::size_t p, std::size_t to,
                                                         std::size_t data_end, std::size_t span,
                                                         const BytePair& pair_given, const FoldedSubject& folded,
                                                         LineSpan* lines, std::size_t room) {
    // A copy the stores of found lines cannot touch: its offsets stay in
    // registers.
    const BytePair pair = pair_given;
    const PairVectors v = pair_vectors(pair);
    const __m256i cr = _mm256_set1_epi8(13);
    std::size_t start = p, limit = p + span;
    LineSpan* out = lines;  // where the next line found goes
    LineSpan* const full = lines + room;
    bool found = false;  // the subject stands in the line from start
    // The last CR passed over since start, if any: the next line starts
    // behind it.
    constexpr std::size_t no_cr = static_cast<std::size_t>(-1);
    std::size_t last_cr = no_cr;
    for (std::size_t i = p; i < to; i += 64) {
        _mm_prefetch(reinterpret_cast<const char*>(buf + i + prefetch_distance), _MM_HINT_T0);
        const __m256i a = load_at(buf + i), b = load_at(buf + i + 32);
        const std::uint64_t inside =
            i + 64 <= to && start <= i ? ~std::uint64_t{0} : below(to - i) & from_on(i, start);
        std::uint64_t stops = 0;
        if constexpr (!one_byte) stops = two_masks(_mm256_cmpeq_epi8(a, cr), _mm256_cmpeq_epi8(b, cr));
        std::uint64_t places = subject_places<one_byte>(buf, i, pair, v) & inside;
        bool no_special = false;
        if constexpr (one_byte) {
            // A byte of text is in most lines: no block is passed over, and
            // the line ends take NUL and Ctrl-Z along, to be told apart
            // where they end a line.
            stops = two_masks(marked_bytes(v.ends_table, a), marked_bytes(v.ends_table, b));
        } else {
            const __m256i special_a = marked_bytes(v.special_table, a), special_b = marked_bytes(v.special_table, b);
            const __m256i special = _mm256_or_si256(special_a, special_b);
            no_special = _mm256_testz_si256(special, special);
            if (!no_special) stops |= two_masks(special_a, special_b);
        }
        stops &= inside;
        if (!found && !places && no_special) {
            // No line of the block but one going on past it can hold the subject.
            if (stops) {
                last_cr = i + 63 - __builtin_clzll(stops);
                if (last_cr > limit) {
                    if (cr_may_not_end(buf, p, last_cr))
                        return {WalkEnd::handed_over, start, found_count(lines, out)};
                    return {WalkEnd::passed, after_cr(buf, last_cr, data_end), found_count(lines, out)};
                }
            }
            continue;
        }
        if (last_cr != no_cr) {
            if (cr_may_not_end(buf, p, last_cr)) return {WalkEnd::handed_over, start, found_count(lines, out)};
            start = after_cr(buf, last_cr, data_end);
            last_cr = no_cr;
            const std::uint64_t from_start = from_on(i, start);
            stops &= from_start;
            places &= from_start;
        }
        while (stops) {
            // The bits up to the line's end and the end itself: the places
            // before it are the line's; both masks lose them after it.
            const std::uint64_t upto = stops ^ (stops - 1);
            const std::size_t end = i + __builtin_ctzll(stops);
            if (!found) found = subject_at_some<exact>(buf, i, places & (upto >> 1), folded);
            if (buf[end] != 13 || (end > start && buf[end - 1] == 10))
                return {WalkEnd::handed_over, start, found_count(lines, out)};
            const bool reported = found && described(buf, start, end);
            if (reported) *out++ = {start, end};
            found = false;
            start = after_cr(buf, end, data_end);
            if (reported) {
                if (out == full) return {WalkEnd::full, start, found_count(lines, out)};
                limit = start + span;
            } else if (start > limit) {
                return {WalkEnd::passed, start, found_count(lines, out)};
            }
            // The next line starts behind the CR or its LF, neither of which
            // is a stop or a place where the subject can begin.
            stops &= stops - 1;
            places &= ~upto;
        }
        if (!found) found = subject_at_some<exact>(buf, i, places, folded);
    }
    if (last_cr != no_cr) {
        if (cr_may_not_end(buf, p, last_cr)) return {WalkEnd::handed_over, start, found_count(lines, out)};
        start = after_cr(buf, last_cr, data_end);
    }
    return {WalkEnd::handed_over, start, found_count(lines, out)};
}

__attribute__((target("avx2"))) PairHits next_pair_hits_avx2(const std::uint8_t* buf, std::size_t from,
                                                             std::size_t to, const BytePair& pair) {
    const PairVectors v = pair_vectors(pair);
    std::size_t i = from;
    for (; i + 64 <= to; i += 64) {
        _mm_prefetch(reinterpret_cast<const char*>(buf + i + prefetch_distance), _MM_HINT_T0);
        if (std::uint64_t mask = hits_mask(buf, i, pair, v)) return {i, mask};
    }
    // The last part block in one round too; the positions from to on drop out.
    if (i < to) {
        if (std::uint64_t mask = hits_mask(buf, i, pair, v) & ((std::uint64_t{1} << (to - i)) - 1)) return {i, mask};
    }
    return {to, 0};
}

__attribute__((target("avx2"))) inline std::uint64_t byte_mask(const std::uint8_t* buf, std::size_t i, __m256i byte,
                                                                __m256i letter_case, __m256i eof) {
    const __m256i a = load_at(buf + i), b = load_at(buf + i + 32);
    const __m256i h0 = _mm256_or_si256(byte_hits(a, byte, letter_case), _mm256_cmpeq_epi8(a, eof));
    const __m256i h1 = _mm256_or_si256(byte_hits(b, byte, letter_case), _mm256_cmpeq_epi8(b, eof));
    return static_cast<std::uint32_t>(_mm256_movemask_epi8(h0)) |
           static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm256_movemask_epi8(h1))) << 32;
}

__attribute__((target("avx2"))) PairHits next_byte_hits_avx2(const std::uint8_t* buf, std::size_t from,
                                                             std::size_t to, std::uint8_t value,
                                                             std::uint8_t letter_case) {
    const __m256i byte = _mm256_set1_epi8(static_cast<char>(value));
    const __m256i cases = _mm256_set1_epi8(static_cast<char>(letter_case)), eof = _mm256_set1_epi8(26);
    std::size_t i = from;
    for (; i + 64 <= to; i += 64) {
        _mm_prefetch(reinterpret_cast<const char*>(buf + i + prefetch_distance), _MM_HINT_T0);
        if (std::uint64_t mask = byte_mask(buf, i, byte, cases, eof)) return {i, mask};
    }
    if (i < to) {
        if (std::uint64_t mask = byte_mask(buf, i, byte, cases, eof) & ((std::uint64_t{1} << (to - i)) - 1))
            return {i, mask};
    }
    return {to, 0};
}

// Sixteen pairs at a time, back from k while all are CR LF.
__attribute__((target("avx2"))) std::size_t crlf_run_start_avx2(const std::uint8_t* buf, std::size_t from,
                                                                std::size_t k) {
    const __m256i pairs = _mm256_set1_epi16(0x0A0D);
    while (k >= from + 32) {
        const __m256i v = load_at(buf + k - 32);
        if (static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(v, pairs))) != 0xFFFFFFFFu) break;
        k -= 32;
    }
    return k;
}

// Thirty-two pairs at a time, on from i while all are CR LF.
__attribute__((target("avx2"))) std::size_t crlf_run_end_avx2(const std::uint8_t* buf, std::size_t i, std::size_t to) {
    const __m256i pairs = _mm256_set1_epi16(0x0A0D);
    for (; i + 64 <= to; i += 64) {
        _mm_prefetch(reinterpret_cast<const char*>(buf + i + prefetch_distance), _MM_HINT_T0);
        const __m256i same = _mm256_and_si256(_mm256_cmpeq_epi8(load_at(buf + i), pairs),
                                              _mm256_cmpeq_epi8(load_at(buf + i + 32), pairs));
        if (static_cast<unsigned>(_mm256_movemask_epi8(same)) != 0xFFFFFFFFu) break;
    }
    return i;
}

#endif

}  // namespace

#if defined(SCAN_AVX2_FORMS)
bool wide_vectors_in_use = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
}();
#else
bool wide_vectors_in_use = false;
#endif

BytePair byte_pair_of(const std::uint8_t* subject, std::size_t length) {
    std::size_t rare = 0, other = length - 1;
    for (std::size_t k = 0; k < length; ++k)
        if (commonness(subject[k]) < commonness(subject[rare])) rare = k;
    // The other is the rarest byte of a different value, if there is one.
    for (std::size_t k = 0; k < length; ++k) {
        bool differs = (subject[k] | 0x20) != (subject[rare] | 0x20);
        bool was_same = (subject[other] | 0x20) == (subject[rare] | 0x20);
        if (k != rare && differs && (was_same || commonness(subject[k]) < commonness(subject[other]))) other = k;
    }
    BytePair pair{};
    pair.rare_offset = rare;
    pair.rare_case = is_letter(subject[rare]) ? 0x20 : 0;
    pair.rare = subject[rare] | pair.rare_case;
    pair.other_offset = other;
    pair.other_case = is_letter(subject[other]) ? 0x20 : 0;
    pair.other = subject[other] | pair.other_case;
    std::size_t end = length - 1;
    if (end == rare || end == other) end = 0;
    if (end == rare || end == other) end = rare;
    pair.end_offset = end;
    pair.end_case = is_letter(subject[end]) ? 0x20 : 0;
    pair.end = subject[end] | pair.end_case;
    pair.exact = length <= 3;
    for (std::size_t k = 0; k < length; ++k)
        if (k != rare && k != other && k != end) pair.exact = false;
    return pair;
}

std::size_t find_nul_or_ctrl_z(const std::uint8_t* buf, std::size_t from, std::size_t to) {
#if defined(SCAN_AVX2_FORMS)
    if (wide_vectors_in_use) return find_nul_or_ctrl_z_avx2(buf, from, to);
#endif
    return find_nul_or_ctrl_z_plain(buf, from, to);
}

PairHits next_pair_hits(const std::uint8_t* buf, std::size_t from, std::size_t to, const BytePair& pair) {
#if defined(SCAN_AVX2_FORMS)
    if (wide_vectors_in_use) return next_pair_hits_avx2(buf, from, to, pair);
#endif
    return next_pair_hits_plain(buf, from, to, pair);
}

PairHits next_byte_hits(const std::uint8_t* buf, std::size_t from, std::size_t to, std::uint8_t byte,
                        std::uint8_t letter_case) {
#if defined(SCAN_AVX2_FORMS)
    if (wide_vectors_in_use) return next_byte_hits_avx2(buf, from, to, byte, letter_case);
#endif
    return next_byte_hits_plain(buf, from, to, byte, letter_case);
}

void prepare_folded_subject(FoldedSubject& folded, const std::uint8_t* subject, std::size_t length) {
    folded.length = length;
    folded.bytes = folded.storage;
    folded.cases = folded.storage + longest_folded_subject;
    std::memset(folded.storage, 0, sizeof folded.storage);
    for (std::size_t k = 0; k < length; ++k) {
        folded.cases[k] = is_letter(subject[k]) ? 0x20 : 0;
        folded.bytes[k] = subject[k] | folded.cases[k];
    }
}

bool folded_equal_at(const std::uint8_t* s, const FoldedSubject& folded) { return folded_equal(s, folded); }

LineWalk walk_lines(const std::uint8_t* buf, std::size_t p, std::size_t to, std::size_t data_end, std::size_t span,
                    const BytePair& pair, const FoldedSubject& folded, LineSpan* lines, std::size_t room) {
#if defined(SCAN_AVX2_FORMS)
    if (wide_vectors_in_use) {
        if (folded.length == 1)
            return walk_lines_avx2<true, true>(buf, p, to, data_end, span, pair, folded, lines, room);
        if (pair.exact) return walk_lines_avx2<false, true>(buf, p, to, data_end, span, pair, folded, lines, room);
        return walk_lines_avx2<false, false>(buf, p, to, data_end, span, pair, folded, lines, room);
    }
#endif
    return walk_lines_plain(buf, p, to, data_end, span, pair, folded, lines, room);
}

std::size_t crlf_run_start(const std::uint8_t* buf, std::size_t from, std::size_t k) {
#if defined(SCAN_AVX2_FORMS)
    if (wide_vectors_in_use) k = crlf_run_start_avx2(buf, from, k);
#endif
    // Four pairs at a time; the compare is one load of eight bytes.
    while (k >= from + 8 && std::memcmp(buf + k - 8, "\r\n\r\n\r\n\r\n", 8) == 0) k -= 8;
    while (k >= from + 2 && buf[k - 1] == 10 && buf[k - 2] == 13) k -= 2;
    return k;
}

std::size_t crlf_run_end(const std::uint8_t* buf, std::size_t from, std::size_t to) {
    std::size_t i = from;
#if defined(SCAN_AVX2_FORMS)
    if (wide_vectors_in_use) i = crlf_run_end_avx2(buf, i, to);
#endif
    while (i + 8 <= to && std::memcmp(buf + i, "\r\n\r\n\r\n\r\n", 8) == 0) i += 8;
    while (i + 2 <= to && buf[i] == 13 && buf[i + 1] == 10) i += 2;
    return i;
}

std::size_t find_cr_or_special(const std::uint8_t* buf, std::size_t from, std::size_t to) {
#if defined(SCAN_AVX2_FORMS)
    if (wide_vectors_in_use) return find_cr_or_special_avx2(buf, from, to);
#endif
    return find_cr_or_special_plain(buf, from, to);
}

std::size_t find_cr_or_ctrl_z(const std::uint8_t* buf, std::size_t from, std::size_t to) {
#if defined(SCAN_AVX2_FORMS)
    if (wide_vectors_in_use) return find_cr_or_special_avx2(buf, from, to, false);
#endif
    return find_cr_or_ctrl_z_plain(buf, from, to);
}

namespace {

// The first byte from p on that is not a NUL, or end: 32 bytes a round while
// they are all NULs.
const std::uint8_t* past_nuls(const std::uint8_t* p, const std::uint8_t* end) {
    for (; end - p >= 32; p += 32) {
        std::uint64_t w[4];
        std::memcpy(w, p, sizeof w);
        if ((w[0] | w[1] | w[2] | w[3]) != 0) break;
    }
    while (p < end && *p == 0) ++p;
    return p;
}

}  // namespace

void append_without_nuls(std::string& line, const std::uint8_t* from, std::size_t size) {
    const std::uint8_t* p = from;
    const std::uint8_t* const end = from + size;
    while ((p = past_nuls(p, end)) < end) {
        const auto* nul = static_cast<const std::uint8_t*>(std::memchr(p, 0, end - p));
        const std::uint8_t* piece_end = nul ? nul : end;
        if (!nul || piece_end - p >= 16) {
            line.append(reinterpret_cast<const char*>(p), piece_end - p);
            p = piece_end;
            continue;
        }
        // Short pieces between NULs: a block byte by byte, every byte stored
        // and the place moved on past the non-NULs only.
        const std::uint8_t* block_end = p + std::min<std::size_t>(end - p, 64);
        const std::size_t before = line.size();
        line.resize(before + (block_end - p));
        char* __restrict out = line.data() + before;
        std::size_t n = 0;
        for (const std::uint8_t* q = p; q < block_end; ++q) {
            out[n] = static_cast<char>(*q);
            n += *q != 0;
        }
        line.resize(before + n);
        p = block_end;
    }
}
