/*
 * Fills a 256-byte table once, during static initialization, so that translating a glyph is one
 * array lookup.
 */
#include "door/door_glyphs.h"

#include <cstdint>

#include "backend/cp437.h"

namespace {

struct Table {
    char bytes[256];
};

Table make_table() {
    Table t;
    for (int code = 0; code < 256; ++code) {
        auto c = static_cast<std::uint8_t>(code);
        t.bytes[code] = c < 0x20 || c == 0x7F ? cp437_look_alike(c) : static_cast<char>(c);
    }
    return t;
}

const Table table = make_table();

}  // namespace

// Index with 0 to 255, not a signed char; another file's static initializer may run before the
// table is filled.
const char* const door_glyph_bytes = table.bytes;
