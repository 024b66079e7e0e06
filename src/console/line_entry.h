#pragma once
// Line entry of up to 255 bytes after the prompt, echoed on the screen.
#include <cstddef>

#include "console/bytes.h"

// Ctrl+C or Ctrl+Break throws BreakKey (with the cursor after the entry);
// raises failure 62 when no key can come.
Bytes read_line(const Bytes& prompt);

// The entry as it stands and its cursor index, while read_line waits and
// after it ends (until the next read_line): for checks, and for a display
// that must know how much of a row the terminal showed as typed.
const Bytes& line_entry_text();
std::size_t line_entry_cursor();
