#pragma once
// Program text for a terminal that takes no escape sequences (TERM dumb or
// not set), laid out by the redirected-output rules: each byte goes out as its
// glyph in the terminal's charset (look.utf8, look.glyph_bytes), CR and LF
// stay, a tab becomes the spaces to the next tab stop, and no other byte is
// a control. Pure.
#include "console/bytes.h"

void append_plain_text(Bytes& out, const Bytes& text);

// The column count back to the start of a line.
void reset_plain_text();
