#pragma once
// The three-row entry report of a matching line.
#include <string_view>

#include "scan/subs_line.h"

// Writes host, type and flags, then the description, then a blank row, and
// adds 3 to the page line counter.
void report_entry(std::string_view line, float& page_line_counter);
// The same for a line whose bytes can be read quick_search_overread past its
// end (a line the report finder found): redirected, its rows are laid out
// from a few wide loads, with no bound worked out per field.
void report_found_entry(std::string_view line, float& page_line_counter);
