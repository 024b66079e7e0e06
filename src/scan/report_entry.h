#pragma once
// The three-row entry report of a matching line.
#include <cstddef>
#include <string_view>

#include "console/console_hooks.h"
#include "console/redirected_output.h"
#include "scan/quick_search.h"
#include "scan/subs_line.h"

// Writes host, type and flags, then the description, then a blank row, and
// adds 3 to the page line counter.
void report_entry(std::string_view line, float& page_line_counter);
// Redirected, the rows of a line of at least 21 bytes laid out from a few wide
// loads, with no bound worked out per field, into out, which has room for
// found_rows_room bytes: the line's bytes must be readable
// quick_search_overread past its end (a line the report finder found).
// Returns the size of the rows, or 0, with nothing kept, for a line with a
// byte below 14 in its shown part. Only where wide_vectors_in_use is set:
// its plain twin is report_entry.
// The rows' first 48 bytes and the description's 64 from one store each.
constexpr std::size_t found_rows_room = 48 + 64;
std::size_t found_rows_laid_out(const char* line, std::size_t size, char* out);

// Whether the wide layout serves the reports of this run: output redirected,
// on a processor it runs on. A scan asks once.
inline bool found_rows_serve() { return output_redirected && wide_vectors_in_use; }

// The report of a line the report finder found, wide where found_rows_serve()
// said so. The room is asked for before the wide layout runs, which then
// calls nothing and keeps its loads in registers.
inline void report_found_entry(std::string_view line, float& page_line_counter, bool wide) {
    if (wide && line.size() >= desc_field.first_column) {
        if (char* room = rows_room_at_once(found_rows_room)) {
            if (const std::size_t size = found_rows_laid_out(line.data(), line.size(), room)) {
                redirected_rows_written(size);
                page_line_counter += 3;
                return;
            }
        }
    }
    report_entry(line, page_line_counter);
}
