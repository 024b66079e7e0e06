#pragma once
// One key press of the PC keyboard: a character code 1-255, or code 0 with a
// scan code, or Ctrl+Break, which delivers neither. With standard input
// redirected every input byte b arrives as char_key(b), b = 0 included.
#include <cstdint>

struct PcKey {
    std::uint8_t code = 0;
    std::uint8_t scan = 0;
    bool ctrl_break = false;
    bool operator==(const PcKey&) const = default;
};

inline PcKey char_key(std::uint8_t code) { return PcKey{code, 0, false}; }
inline PcKey scan_key(std::uint8_t scan) { return PcKey{0, scan, false}; }
inline PcKey ctrl_break_key() { return PcKey{0, 0, true}; }
