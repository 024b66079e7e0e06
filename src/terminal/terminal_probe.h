#pragma once
// Asking the terminal itself whether it takes UTF-8, where the locale does not
// say: a two-byte UTF-8 glyph at the top-left cell (which the first frame
// draws over), then a cursor position request. A UTF-8 terminal moves one
// column, others two (or none).
#include "console/bytes.h"

// How long the terminal has to answer; one that never does is taken as ASCII.
constexpr int probe_timeout_ms = 200;

// Sends the probe to fd (a terminal in raw mode) and waits for the report.
// Whatever else arrives meanwhile is typed keys: it goes to *typed, in order,
// with the report taken out.
bool terminal_takes_utf8(int fd, Bytes* typed);

// Takes the first cursor position report (ESC [ row ; col R) out of bytes and
// gives its column. False, and bytes unchanged, when there is none.
bool take_cursor_report(Bytes& bytes, int* col);
