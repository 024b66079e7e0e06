#pragma once
// Line entry of up to 255 bytes after the prompt, echoed on the screen.
#include <cstddef>

#include "console/bytes.h"

// Ctrl+C or Ctrl+Break throws BreakKey (with the cursor after the entry);
// raises failure 62 when no key can come.
Bytes read_line(const Bytes& prompt);

// Test seam: the entry as it stands and its cursor index, for checks while
// read_line waits.
const Bytes& line_entry_text();
std::size_t line_entry_cursor();
