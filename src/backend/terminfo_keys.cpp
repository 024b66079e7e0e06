#include "backend/terminfo_keys.h"

#include <cstdint>

namespace {

struct NamedScan {
    const char* name;
    std::uint8_t scan;  // 0: the character 8 (Backspace)
};

// The PC's scan codes: Shift with an editing or cursor key is the key itself.
constexpr NamedScan named_scans[] = {
    {"kcuu1", 72}, {"kcud1", 80}, {"kcub1", 75}, {"kcuf1", 77}, {"khome", 71}, {"kend", 79},
    {"kpp", 73},   {"knp", 81},   {"kich1", 82}, {"kdch1", 83}, {"kbs", 0},    {"kcbt", 15},
    {"kUP", 72},   {"kDN", 80},   {"kLFT", 75},  {"kRIT", 77},  {"kHOM", 71},  {"kEND", 79},
    {"kPRV", 73},  {"kNXT", 81},  {"kIC", 82},   {"kDC", 83},
    {"kUP5", 141}, {"kDN5", 145}, {"kLFT5", 115}, {"kRIT5", 116}, {"kHOM5", 119}, {"kEND5", 117},
    {"kPRV5", 132}, {"kNXT5", 118}, {"kIC5", 146}, {"kDC5", 147},
};

// F1 to F12 plain, with Shift and with Ctrl.
constexpr std::uint8_t f_plain[12] = {59, 60, 61, 62, 63, 64, 65, 66, 67, 68, 133, 134};
constexpr std::uint8_t f_shift[12] = {84, 85, 86, 87, 88, 89, 90, 91, 92, 93, 135, 136};
constexpr std::uint8_t f_ctrl[12] = {94, 95, 96, 97, 98, 99, 100, 101, 102, 103, 137, 138};

// The scan code of kf<n>; 0 where the numbering gives it no PC key.
std::uint8_t function_scan(int n, bool rxvt) {
    if (n >= 1 && n <= 12) return f_plain[n - 1];
    if (rxvt) return n >= 13 && n <= 22 ? f_shift[n - 11] : 0;
    if (n >= 13 && n <= 24) return f_shift[n - 13];
    if (n >= 25 && n <= 36) return f_ctrl[n - 25];
    return 0;
}

// A key string begins with a control byte other than the ones that are keys
// by themselves in line entry (Tab, Enter...), or is DEL: never with what a
// typed character could begin with.
bool usable(const std::string& s) {
    if (s.empty() || s.size() > terminfo_key_longest || s == "\x1b") return false;
    auto first = static_cast<std::uint8_t>(s[0]);
    if (s.size() == 1) return first == 8 || first == 127;
    return first == 27;
}

}  // namespace

const std::vector<std::string>& terminfo_key_names() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> out;
        for (const NamedScan& k : named_scans) out.push_back(k.name);
        for (int n = 1; n <= 36; ++n) out.push_back("kf" + std::to_string(n));
        return out;
    }();
    return names;
}

std::vector<TerminfoKey> terminfo_keys_of(const TerminfoStrings& strings, bool rxvt) {
    std::vector<TerminfoKey> keys;
    for (const auto& [name, bytes] : strings) {
        if (!usable(bytes)) continue;
        PcKey key;
        bool known = false;
        for (const NamedScan& k : named_scans)
            if (name == k.name) {
                key = k.scan ? scan_key(k.scan) : char_key(8);
                known = true;
            }
        if (!known && name.size() > 2 && name.starts_with("kf") &&
            name.find_first_not_of("0123456789", 2) == std::string::npos && name.size() <= 4) {
            std::uint8_t scan = function_scan(std::stoi(name.substr(2)), rxvt);
            if (scan) key = scan_key(scan), known = true;
        }
        if (!known) continue;
        // The first declaration of a string stands (an entry may give one
        // string two names).
        bool taken = false;
        for (const TerminfoKey& k : keys) taken = taken || k.bytes == bytes;
        if (!taken) keys.push_back({bytes, key});
    }
    return keys;
}
