#pragma once
// UTF-8: glyphs out to the terminal, typed characters in from it.
#include <cstddef>
#include <cstdint>

#include "console/bytes.h"

void append_utf8(Bytes& out, std::uint32_t cp);

enum class Utf8Step { complete, incomplete, invalid };

// Reads one character from the start of p[0..n). complete: *cp and *used are
// set; incomplete: more bytes may finish it; invalid: the first byte starts
// no character (*used is 1).
Utf8Step read_utf8(const std::uint8_t* p, std::size_t n, std::uint32_t* cp, std::size_t* used);
