#pragma once
// The page test after every position tried: at the threshold the pause line,
// a key wait (Ctrl+Break there throws BreakKey), and a fresh page headed by
// the banner of the list file being searched. The page line counter is the
// search's, handed down from the scan.
#include "console/bytes.h"

// The page line counter at which the page test pauses.
constexpr int page_threshold = 19;

void page_pause(const Bytes& banner, float& page_line_counter);
inline void page_check(const Bytes& banner, float& page_line_counter) {
    if (page_line_counter >= page_threshold) page_pause(banner, page_line_counter);
}
