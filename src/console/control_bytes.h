#pragma once
// A quick look for bytes below a limit: texts of glyphs only take the quick
// ways of the screen and the redirected output. Inline: it runs on every text
// and every report, mostly on short ones, where a call costs as much as the look.
#include <cstdint>
#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Some byte of s is below limit (1 to 128).
inline bool holds_byte_below(std::string_view s, unsigned limit) {
    const std::size_t n = s.size();
    std::size_t k = 0;
#if defined(__SSE2__)
    // Sixteen bytes at a time, the last sixteen overlapping the ones before.
    if (n >= 16) {
        const __m128i highest = _mm_set1_epi8(static_cast<char>(limit - 1));
        __m128i low = _mm_setzero_si128();
        auto add = [&](std::size_t at) {
            __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s.data() + at));
            low = _mm_or_si128(low, _mm_cmpeq_epi8(_mm_min_epu8(v, highest), v));
        };
        for (; k + 16 <= n; k += 16) add(k);
        if (k < n) add(n - 16);
        return _mm_movemask_epi8(low) != 0;
    }
#endif
    // Eight at a time: a byte below the limit leaves a high bit after the
    // subtraction that no byte at or above it leaves.
    constexpr std::uint64_t ones = 0x0101010101010101ull, highs = 0x8080808080808080ull;
    for (; k + 8 <= n; k += 8) {
        std::uint64_t w;
        std::memcpy(&w, s.data() + k, 8);
        if ((w - limit * ones) & ~w & highs) return true;
    }
    for (; k < n; ++k)
        if (static_cast<std::uint8_t>(s[k]) < limit) return true;
    return false;
}
