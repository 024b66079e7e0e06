#include "scan/quick_search.h"

#include <algorithm>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

bool is_letter(std::uint8_t b) { return (b | 0x20) >= 'a' && (b | 0x20) <= 'z'; }

bool pair_at(const std::uint8_t* p, const BytePair& pair) {
    return (p[0] | pair.first_case) == pair.first && (p[pair.gap] | pair.last_case) == pair.last;
}

std::size_t find_nul_or_ctrl_z_plain(const std::uint8_t* buf, std::size_t from, std::size_t to) {
    const void* nul = std::memchr(buf + from, 0, to - from);
    std::size_t stop = nul ? static_cast<const std::uint8_t*>(nul) - buf : to;
    const void* eof = std::memchr(buf + from, 26, stop - from);
    return eof ? static_cast<const std::uint8_t*>(eof) - buf : stop;
}

std::size_t find_pair_or_special_plain(const std::uint8_t* buf, std::size_t from, std::size_t to,
                                       const BytePair& pair) {
    for (std::size_t i = from; i < to; ++i)
        if (pair_at(buf + i, pair) || nul_or_ctrl_z(buf[i])) return i;
    return to;
}

std::size_t find_cr_or_special_plain(const std::uint8_t* buf, std::size_t from, std::size_t to) {
    for (std::size_t i = from; i < to; ++i)
        if (buf[i] == 13 || nul_or_ctrl_z(buf[i])) return i;
    return to;
}

#if defined(__x86_64__)

bool have_avx2() {
    static const bool avx2 = __builtin_cpu_supports("avx2");
    return avx2;
}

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

__attribute__((target("avx2"))) __m256i nibble_table(bool with_cr) {
    const char cr = with_cr ? 13 : -3;
    return _mm256_setr_epi8(0, -15, -14, -13, -12, -11, -10, -9, -8, -7, 26, -5, -4, cr, -2, -1,  //
                            0, -15, -14, -13, -12, -11, -10, -9, -8, -7, 26, -5, -4, cr, -2, -1);
}

__attribute__((target("avx2"))) std::size_t find_cr_or_special_avx2(const std::uint8_t* buf, std::size_t from,
                                                                    std::size_t to) {
    const __m256i table = nibble_table(true);
    for (std::size_t i = from; i < to; i += 32) {
        __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(buf + i));
        if (unsigned mask = static_cast<unsigned>(_mm256_movemask_epi8(marked_bytes(table, v))))
            return std::min(i + __builtin_ctz(mask), to);
    }
    return to;
}

struct PairVectors {
    __m256i first, first_case, last, last_case, special_table;
};

// Marks each of the 32 bytes from i0 where both bytes of the pair stand, or
// which is a NUL or Ctrl-Z.
__attribute__((target("avx2"))) inline __m256i pair_or_special_hits(const std::uint8_t* buf, std::size_t i0,
                                                                    std::size_t gap, const PairVectors& v) {
    __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(buf + i0));
    __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(buf + i0 + gap));
    __m256i pair = _mm256_and_si256(_mm256_cmpeq_epi8(_mm256_or_si256(a, v.first_case), v.first),
                                    _mm256_cmpeq_epi8(_mm256_or_si256(b, v.last_case), v.last));
    return _mm256_or_si256(pair, marked_bytes(v.special_table, a));
}

__attribute__((target("avx2"))) std::size_t find_pair_or_special_avx2(const std::uint8_t* buf, std::size_t from,
                                                                      std::size_t to, const BytePair& pair) {
    const __m256i table = nibble_table(false);
    const PairVectors v{_mm256_set1_epi8(static_cast<char>(pair.first)),
                        _mm256_set1_epi8(static_cast<char>(pair.first_case)),
                        _mm256_set1_epi8(static_cast<char>(pair.last)),
                        _mm256_set1_epi8(static_cast<char>(pair.last_case)), table};
    std::size_t i = from;
    for (; i + 64 <= to; i += 64) {
        __m256i h0 = pair_or_special_hits(buf, i, pair.gap, v), h1 = pair_or_special_hits(buf, i + 32, pair.gap, v);
        // Two masks and an or test faster here than a vector test.
        std::uint64_t mask = static_cast<std::uint32_t>(_mm256_movemask_epi8(h0)) |
                             static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm256_movemask_epi8(h1))) << 32;
        if (mask) return i + __builtin_ctzll(mask);
    }
    return find_pair_or_special_plain(buf, i, to, pair);
}

#endif

}  // namespace

BytePair byte_pair_of(const std::uint8_t* subject, std::size_t length) {
    BytePair pair{};
    pair.gap = length - 1;
    pair.first_case = is_letter(subject[0]) ? 0x20 : 0;
    pair.first = subject[0] | pair.first_case;
    pair.last_case = is_letter(subject[pair.gap]) ? 0x20 : 0;
    pair.last = subject[pair.gap] | pair.last_case;
    return pair;
}

std::size_t find_nul_or_ctrl_z(const std::uint8_t* buf, std::size_t from, std::size_t to) {
#if defined(__x86_64__)
    if (have_avx2()) return find_nul_or_ctrl_z_avx2(buf, from, to);
#endif
    return find_nul_or_ctrl_z_plain(buf, from, to);
}

std::size_t find_pair_or_special(const std::uint8_t* buf, std::size_t from, std::size_t to, const BytePair& pair) {
#if defined(__x86_64__)
    if (have_avx2()) return find_pair_or_special_avx2(buf, from, to, pair);
#endif
    return find_pair_or_special_plain(buf, from, to, pair);
}

std::size_t find_cr_or_special(const std::uint8_t* buf, std::size_t from, std::size_t to) {
#if defined(__x86_64__)
    if (have_avx2()) return find_cr_or_special_avx2(buf, from, to);
#endif
    return find_cr_or_special_plain(buf, from, to);
}
