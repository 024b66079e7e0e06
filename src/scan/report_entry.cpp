#include "scan/report_entry.h"

#include <algorithm>

#include "console/screen.h"
#include "flow/search_state.h"

namespace {

// One text for all reports, so that a long search does not allocate per report.
Bytes report_text;

const Bytes& field_then(const SubsLine& line, SubsField field, const char* label) {
    report_text.assign(line, std::min(line.size(), field.first_column - 1), field.width);
    report_text += label;
    return report_text;
}

}  // namespace

void report_entry(const SubsLine& line) {
    put_text("Host: ");
    put_text(field_then(line, host_field, "  Type: "));
    put_text(field_then(line, type_field, "  Flags: "));
    put_line(field_then(line, flags_field, ""));
    put_text("Desc: ");
    put_line(field_then(line, desc_field, ""));
    put_line("");
    // Counted as three rows whatever height the report takes on screen.
    page_line_counter += 3;
}
