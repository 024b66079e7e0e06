#pragma once
// Invented compiled terminfo entries, byte for byte as tic -x writes them.
#include <string>

namespace terminfo_fixtures {

using namespace std::string_literals;

// An invented entry in the 16-bit format, as tic -x writes it for
//     kt|invented test terminal, am, cols#80, bel=^G, Tc, Xy@, RGB#8, Zz=ab,
inline const std::string short_numbers =
    "\x1a\x01"  "\x1a\x00" "\x02\x00" "\x01\x00" "\x02\x00" "\x02\x00"  // magic 0432; section sizes
    "kt|invented test terminal\0"s                                      // names (26 bytes)
    "\x00\x01"s                                                         // booleans: bw false, am true
    "\x50\x00"                                                          // numbers: cols 80
    "\xff\xff" "\x00\x00"s                                              // strings: cbt absent, bel at 0
    "\x07\x00"s                                                         // string table: ^G
    "\x01\x00" "\x01\x00" "\x02\x00" "\x05\x00" "\x10\x00"s             // extended: 1, 1, 2; 5 items, 16 bytes
    "\x01\x00"s                                                         // Tc true; padding
    "\x08\x00"s                                                         // RGB 8
    "\xfe\xff" "\x00\x00"s                                              // Xy cancelled, Zz at 0
    "\x00\x00" "\x03\x00" "\x07\x00" "\x0a\x00"s                        // names of Tc, RGB, Xy, Zz
    "ab\0Tc\0RGB\0Xy\0Zz\0"s;                                           // Zz's value, then the names

// The 32-bit number format (magic 01036), for
//     kt2|invented wide-number terminal, cols#70000, RGB,
inline const std::string long_numbers =
    "\x1e\x02" "\x22\x00" "\x00\x00" "\x01\x00" "\x00\x00" "\x00\x00"s
    "kt2|invented wide-number terminal\0"s
    "\x70\x11\x01\x00"s                                   // cols 70000
    "\x01\x00" "\x00\x00" "\x00\x00" "\x01\x00" "\x04\x00"s
    "\x01\x00"s                                           // RGB true; padding
    "\x00\x00"s
    "RGB\0"s;

}  // namespace terminfo_fixtures
