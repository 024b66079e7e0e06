#pragma once
// The three-row entry report of a matching line.
#include <string_view>

#include "scan/subs_line.h"

// Writes host, type and flags, then the description, then a blank row, and
// adds 3 to the page line counter.
void report_entry(std::string_view line, float& page_line_counter);
