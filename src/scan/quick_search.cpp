#include "scan/quick_search.h"

#include <algorithm>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

bool is_letter(std::uint8_t b) { return (b | 0x20) >= 'a' && (b | 0x20) <= 'z'; }

bool pair_at(const std::uint8_t* p, const BytePair& pair) {
    return (p[pair.rare_offset] | pair.rare_case) == pair.rare && (p[pair.other_offset] | pair.other_case) == pair.other;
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
    __m256i rare, rare_case, other, other_case, special_table;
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
    return _mm256_and_si256(byte_hits(load_at(buf + i0 + pair.rare_offset), v.rare, v.rare_case),
                            byte_hits(load_at(buf + i0 + pair.other_offset), v.other, v.other_case));
}

// 64 positions a round.
__attribute__((target("avx2"))) std::size_t find_pair_or_special_avx2(const std::uint8_t* buf, std::size_t from,
                                                                      std::size_t to, const BytePair& pair) {
    const PairVectors v{_mm256_set1_epi8(static_cast<char>(pair.rare)),
                        _mm256_set1_epi8(static_cast<char>(pair.rare_case)),
                        _mm256_set1_epi8(static_cast<char>(pair.other)),
                        _mm256_set1_epi8(static_cast<char>(pair.other_case)), nibble_table(false)};
    std::size_t i = from;
    for (; i + 64 <= to; i += 64) {
        __m256i h0 = _mm256_or_si256(pair_hits(buf, i, pair, v), marked_bytes(v.special_table, load_at(buf + i)));
        __m256i h1 = _mm256_or_si256(pair_hits(buf, i + 32, pair, v), marked_bytes(v.special_table, load_at(buf + i + 32)));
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
