#pragma once
// Code page 437: the PC character set, as Unicode for UTF-8 terminals and back
// again for typed characters, and as ASCII look-alikes.
#include <cstdint>

// The Unicode character of each of the 256 codes (0 is U+0000, drawn as a space).
extern const std::uint16_t cp437_unicode[256];

// The code of a typed Unicode character, or -1 where code page 437 has none.
int cp437_from_unicode(std::uint32_t cp);

// A printable ASCII character that looks like the glyph of a code, for
// terminals that have no better: letters without their accents, + - | = for
// the box lines, # for shades and blocks. Code 0 is a space.
char cp437_look_alike(std::uint8_t code);
