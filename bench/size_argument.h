#pragma once
// A size given to a list file generator: bytes, with an optional K, M or G.
#include <cstdint>
#include <cstdlib>

inline std::uint64_t parse_size(const char* text) {
    char* rest = nullptr;
    std::uint64_t n = std::strtoull(text, &rest, 10);
    if (*rest == 'K' || *rest == 'k') n <<= 10;
    if (*rest == 'M' || *rest == 'm') n <<= 20;
    if (*rest == 'G' || *rest == 'g') n <<= 30;
    return n;
}
