#pragma once
// The three-row entry report of a matching line.
#include <cstddef>
#include <string_view>

#include "console/console_hooks.h"
#include "scan/subs_line.h"

// Writes host, type and flags, then the description, then a blank row, and
// adds 3 to the page line counter.
void report_entry(std::string_view line, float& page_line_counter);
// Redirected, the rows of a line of at least 21 bytes laid out from a few wide
// loads, with no bound worked out per field, and written in place where the
// output offers room: the line's bytes must be readable quick_search_overread
// past its end (a line the report finder found). False, with nothing written,
// for a line with a byte below 14 in its shown part. Only where
// found_rows_wide is set.
extern const bool found_rows_wide;
bool found_rows_written(const char* line, std::size_t size);

// The report of a line the report finder found.
inline void report_found_entry(std::string_view line, float& page_line_counter) {
    if (output_redirected && found_rows_wide && line.size() >= desc_field.first_column &&
        found_rows_written(line.data(), line.size()))
        page_line_counter += 3;
    else
        report_entry(line, page_line_counter);
}
