#include "scan/report_entry.h"

#include "console/screen.h"
#include "flow/search_state.h"

void report_entry(const SubsLine& line) {
    put_text("Host: ");
    put_text(subs_field(line, host_field) + "  Type: ");
    put_text(subs_field(line, type_field) + "  Flags: ");
    put_line(subs_field(line, flags_field));
    put_text("Desc: ");
    put_line(subs_field(line, desc_field));
    put_line("");
    // Counted as three rows whatever height the report takes on screen.
    page_line_counter += 3;
}
