#pragma once
// Keys for the scripts of in-process tests: a batch of PC keys typed at one wait.
#include <cstdint>
#include <string_view>
#include <vector>

#include "console/pc_key.h"

using Keys = std::vector<PcKey>;

// Character keys for each byte of text.
inline Keys chars(std::string_view text) {
    Keys keys;
    for (char c : text) keys.push_back(char_key(static_cast<std::uint8_t>(c)));
    return keys;
}

inline Keys operator+(Keys a, const Keys& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
