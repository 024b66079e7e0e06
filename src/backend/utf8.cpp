/*
 * Turns code points into UTF-8 bytes and back, one character a call, with no state kept between
 * calls. The reader looks only at the front of its buffer, so a caller steps through by *used.
 */
#include "backend/utf8.h"

void append_utf8(Bytes& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        // U+2592 goes out as E2 96 92: the top 4 bits, then two groups of 6.
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

Utf8Step read_utf8(const std::uint8_t* p, std::size_t n, std::uint32_t* cp, std::size_t* used) {
    *used = 1;
    // Read before n is looked at, so n must be at least 1.
    std::uint8_t lead = p[0];
    std::size_t len;
    std::uint32_t value, least;
    if (lead < 0x80) {
        *cp = lead;
        return Utf8Step::complete;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        // C0 and C1 are left out above because they could only start overlong forms of values
        // below 0x80.
        len = 2, value = lead & 0x1F, least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        len = 3, value = lead & 0x0F, least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        len = 4, value = lead & 0x07, least = 0x10000;
    } else {
        return Utf8Step::invalid;
    }
    for (std::size_t i = 1; i < len; ++i) {
        // Tested byte by byte: E2 96 alone is incomplete, but E2 41 is invalid at once.
        if (i >= n) return Utf8Step::incomplete;
        if ((p[i] & 0xC0) != 0x80) return Utf8Step::invalid;
        value = (value << 6) | (p[i] & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are no characters.
    if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return Utf8Step::invalid;
    *cp = value;
    *used = len;
    return Utf8Step::complete;
}
