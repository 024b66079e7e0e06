#pragma once
// What the fuzz targets share: the input taken apart a piece at a time, and
// the report of a finding.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

struct FuzzInput {
    const std::uint8_t* p;
    std::size_t n;

    bool empty() const { return n == 0; }
    // 0 once the input is used up, so that every input means something.
    std::uint8_t byte() {
        if (n == 0) return 0;
        --n;
        return *p++;
    }
    std::string bytes(std::size_t count) {
        count = std::min(count, n);
        std::string out(reinterpret_cast<const char*>(p), count);
        p += count;
        n -= count;
        return out;
    }
    std::string rest() { return bytes(n); }
};

// A rule broken. Under libFuzzer an abort, which keeps the input; the replay
// test puts in its own, which names the input and goes on with the next.
inline void (*fuzz_finding)(const char* what) = [](const char* what) {
    std::fprintf(stderr, "fuzz finding: %s\n", what);
    std::abort();
};

inline void fuzz_check(bool holds, const char* what) {
    if (!holds) fuzz_finding(what);
}
