#pragma once
// The match rule: the subject at a column of the line, a to z folded only,
// and a 21st character above the space.
#include <cstddef>
#include <cstdint>

#include "scan/subs_line.h"

// Upper-cases a to z and leaves every other byte, 128-255 included, alone.
inline std::uint8_t fold_byte(std::uint8_t b) { return (b >= 'a' && b <= 'z') ? b - 32 : b; }

// The bytes at s equal the subject once both are folded.
inline bool folded_equal(const std::uint8_t* s, const Bytes& subject) {
    const auto* t = reinterpret_cast<const std::uint8_t*>(subject.data());
    for (std::size_t k = 0; k < subject.size(); ++k)
        if (fold_byte(s[k]) != fold_byte(t[k])) return false;
    return true;
}

// The line's 21st character exists and is above 32 (unsigned).
bool description_starts(const std::uint8_t* line, std::size_t length);

bool line_matches(const SubsLine& line, const Bytes& subject, std::size_t position);

// Some position of the line matches: the line yields one entry report.
bool line_reported(const SubsLine& line, const Bytes& subject);
