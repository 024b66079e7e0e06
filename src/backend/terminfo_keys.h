#pragma once
// The key strings a terminfo entry declares, as PC keys: the table the key
// decoder tries before its own. Pure: the caller reads the entry.
#include <string>
#include <utility>
#include <vector>

#include "console/pc_key.h"

struct TerminfoKey {
    std::string bytes;  // what the terminal sends
    PcKey key;
    bool operator==(const TerminfoKey&) const = default;
};

// A capability name and its string, as the entry has them.
using TerminfoStrings = std::vector<std::pair<std::string, std::string>>;

// The capability names looked up: the editing and cursor keys plain, shifted
// and with Ctrl, kbs, and kf1 to kf36.
const std::vector<std::string>& terminfo_key_names();

// The keys of the strings given. rxvt: its numbering, where kf13 to kf20 are
// Shift+F3 to F10 (Shift+F1 and F2 send F11 and F12) and kf21, kf22 Shift+F11
// and F12; elsewhere kf13 to kf24 are Shift+F1 to F12 and kf25 to kf36 Ctrl
// with them. Left out: strings that are empty, longer than a key sends, a
// lone Esc, or that begin with a byte a typed character could begin with.
std::vector<TerminfoKey> terminfo_keys_of(const TerminfoStrings& strings, bool rxvt);

// No key string is longer.
constexpr std::size_t terminfo_key_longest = 16;
