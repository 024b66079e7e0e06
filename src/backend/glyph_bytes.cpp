/*
 * Builds 256-entry tables from PC codes to single output bytes, with an ASCII look-alike where the
 * wanted byte is missing or a control. Two are fixed at start-up; the third is refilled for each
 * codeset, and codes_typed_as turns a table round for typed input.
 */
#include "backend/glyph_bytes.h"

#include <iconv.h>

#include "backend/cp437.h"

namespace {

struct Table {
    char bytes[256];
};

Table make_table(bool raw) {
    Table t;
    for (int code = 0; code < 256; ++code) {
        auto c = static_cast<std::uint8_t>(code);
        t.bytes[code] = raw && !is_control_byte(c) ? static_cast<char>(c) : cp437_look_alike(c);
    }
    return t;
}

const Table cp437_table = make_table(true);
const Table ascii_table = make_table(false);
Table codeset_table;

}  // namespace

const char* const cp437_glyph_bytes = cp437_table.bytes;
const char* const ascii_glyph_bytes = ascii_table.bytes;

const char* codeset_glyph_bytes(const char* codeset) {
    iconv_t cd = iconv_open(codeset, "UTF-32LE");
    // Returns before the shared table is touched, so an earlier result still holds.
    if (cd == reinterpret_cast<iconv_t>(-1)) return nullptr;
    for (int code = 0; code < 256; ++code) {
        std::uint32_t cp = code == 0 ? ' ' : cp437_unicode[code];
        // Split by hand, low byte first, to match UTF-32LE whatever the host's byte order.
        char in[4] = {static_cast<char>(cp), static_cast<char>(cp >> 8), static_cast<char>(cp >> 16), 0};
        char out[8];
        char* inp = in;
        char* outp = out;
        std::size_t in_left = sizeof in, out_left = sizeof out;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);  // a fresh shift state for each glyph
        bool one_byte = iconv(cd, &inp, &in_left, &outp, &out_left) != static_cast<std::size_t>(-1) &&
                        in_left == 0 && outp == out + 1;
        bool printable = one_byte && !is_control_byte(static_cast<std::uint8_t>(out[0]));
        codeset_table.bytes[code] = printable ? out[0] : cp437_look_alike(static_cast<std::uint8_t>(code));
    }
    iconv_close(cd);
    return codeset_table.bytes;
}

// Where several codes share a byte, the highest wins, since later ones overwrite. With
// cp437_glyph_bytes, code 160 goes out as 0xA0 and so fills codes[32].
void codes_typed_as(const char* glyph_bytes, std::uint8_t codes[128]) {
    for (int b = 0; b < 128; ++b) codes[b] = 0;
    // Look-alikes are ASCII, so a byte beyond it is the glyph's own.
    for (int code = 1; code < 256; ++code) {
        auto b = static_cast<std::uint8_t>(glyph_bytes[code]);
        if (b >= 0x80) codes[b - 0x80] = static_cast<std::uint8_t>(code);
    }
}
