#include <gtest/gtest.h>

#include <string>

#include "backend/plain_text.h"
#include "backend/renderer.h"

namespace {

Renderer renderer;  // the renderer's state, fresh for each case

// Program text for a terminal without escape sequences, each case from the
// start of a line: tabs as spaces to the columns 9, 17, ..., controls as
// renderer.look-alikes, the glyphs in the terminal's charset.
TEST(PlainText, GlyphsAndLineEndsForATerminalWithoutEscapes) {
    struct Case {
        bool utf8;
        std::string text, out;
    };
    const Case cases[] = {
        {true, "Host: KT001\r\n", "Host: KT001\r\n"},
        {true, "a\tb", "a       b"},
        {true, "12345678\tx", "12345678        x"},
        {true, std::string(79, '-') + "\t|", std::string(79, '-') + " |"},      // the tab ends in column 80
        {true, std::string(80, '-') + "\t|", std::string(80, '-') + "        |"}, // from the next row's column 1
        {true, "\x1b[2J\x07\x7f", "\xe2\x86\x90[2J\xe2\x80\xa2\xe2\x8c\x82"},
        {true, "Caf\x82 \xcd\xcd", "Caf\xc3\xa9 \xe2\x95\x90\xe2\x95\x90"},
        {false, "\x1b[2J\x07\x7f", "<[2Jo^"},
        {false, "Caf\x82 \xcd\xcd \x9d", "Cafe == Y"},
        {false, "one\x0btwo\x0cthree", "one\r\ntwo\r\nthree"},  // vertical tab and form feed end the line
    };
    for (const Case& k : cases) {
        renderer.look = TerminalLook{};
        renderer.look.utf8 = k.utf8;
        renderer.look.glyph_bytes = ascii_glyph_bytes;
        PlainText plain;
        Bytes out;
        append_plain_text(plain, renderer.look, out, k.text);
        EXPECT_EQ(out, k.out) << k.text;
    }
}

}  // namespace
