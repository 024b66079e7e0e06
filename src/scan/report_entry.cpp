#include "scan/report_entry.h"

#include <algorithm>

#include "console/redirected_output.h"
#include "console/screen.h"
#include "flow/search_state.h"

namespace {

// One text for all reports, so that a long search does not allocate per report.
Bytes report_text;
const Bytes host_label = "Host: ", desc_label = "Desc: ", no_text;

const Bytes& field_then(const SubsLine& line, SubsField field, const char* label) {
    report_text.assign(line, std::min(line.size(), field.first_column - 1), field.width);
    report_text += label;
    return report_text;
}

}  // namespace

void report_entry(const SubsLine& line) {
    {
        // Redirected, the report goes out in one piece.
        OutputBatch batch;
        put_text(host_label);
        put_text(field_then(line, host_field, "  Type: "));
        put_text(field_then(line, type_field, "  Flags: "));
        put_line(field_then(line, flags_field, ""));
        put_text(desc_label);
        put_line(field_then(line, desc_field, ""));
        put_line(no_text);
    }
    // Counted as three rows whatever height the report takes on screen.
    page_line_counter += 3;
}
