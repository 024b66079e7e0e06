#pragma once
// Program text for a terminal that takes no escape sequences (TERM dumb or
// not set), laid out by the redirected-output rules: each byte goes out as its
// glyph in the terminal's charset (look.utf8, look.glyph_bytes), CR and LF
// stay, a tab becomes the spaces to the next tab stop, and no other byte is
// a control. Pure: the column count is the caller's.
#include "console/bytes.h"
#include "backend/renderer.h"

struct PlainText {
    int column = 1;  // 1..81, counted as the redirected output counts
};

void append_plain_text(PlainText& plain, const TerminalLook& look, Bytes& out, const Bytes& text);
