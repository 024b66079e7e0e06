#pragma once
// Code page 437: the PC character set, as Unicode for UTF-8 terminals and back
// again for typed characters.
#include <cstdint>

// The Unicode character of each of the 256 codes (0 is U+0000, drawn as a space).
extern const std::uint16_t cp437_unicode[256];

// The code of a typed Unicode character, or -1 where code page 437 has none.
int cp437_from_unicode(std::uint32_t cp);
