#pragma once
// For terminals that take one byte per glyph: the byte each of the 256 codes
// goes out as. No table holds a control byte (C0, DEL or C1), so nothing from
// a list file or from typed input can act on the terminal.
#include <cstdint>

// The PC's own bytes, with look-alikes for the codes that are controls in a
// terminal (0 to 31, 127, and 128 to 159, which 8-bit terminals take as C1).
extern const char* const cp437_glyph_bytes;
// ASCII look-alikes for everything beyond printable ASCII.
extern const char* const ascii_glyph_bytes;

// A table for an 8-bit codeset, converted by iconv: each glyph that the
// codeset holds as one printable byte, a look-alike for the rest. nullptr
// when iconv does not know the codeset. The table lives until the next call.
const char* codeset_glyph_bytes(const char* codeset);

// Typed bytes 128 to 255 of the codeset a glyph table was made for, as PC
// codes: the code whose glyph goes out as that byte, 0 where none does.
void codes_typed_as(const char* glyph_bytes, std::uint8_t codes[128]);

// C0, DEL and C1: bytes an 8-bit terminal acts on.
inline bool is_control_byte(std::uint8_t b) { return b < 0x20 || (b >= 0x7F && b <= 0x9F); }
