#include "scan/report_entry.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "console/console_hooks.h"
#include "console/redirected_output.h"
#include "console/screen.h"
#include "flow/search_state.h"

namespace {

// One text for all reports, so that a long search does not allocate per report.
Bytes report_text;

std::string_view field_of(const SubsLine& line, SubsField field) {
    return std::string_view(line).substr(std::min(line.size(), field.first_column - 1), field.width);
}

// As put_text (or put_line) of the two texts joined.
void report_text_of(std::string_view first, std::string_view second, bool then_line_end) {
    // Redirected, the joined text is never built.
    if (output_redirected) return write_redirected_joined(first, second, then_line_end);
    report_text.assign(first);
    report_text.append(second);
    if (then_line_end) put_line(report_text);
    else put_text(report_text);
}

void copy_in(char*& out, std::string_view s) {
    std::memcpy(out, s.data(), s.size());
    out += s.size();
}

// Redirected from column 1 with fields of glyphs only, no text of the report
// meets the fit rule (its rows are 40 and at most 65 columns long) and every
// byte goes out as it is: the report is its three rows, laid out at once.
bool report_rows_at_once(const SubsLine& line) {
    if (!output_redirected || !redirected_at_line_start()) return false;
    const std::string_view shown = std::string_view(line).substr(0, desc_field.first_column - 1 + desc_field.width);
    if (may_hold_control(shown)) return false;
    char rows[128];
    char* out = rows;
    copy_in(out, "Host: ");
    copy_in(out, field_of(line, host_field));
    copy_in(out, "  Type: ");
    copy_in(out, field_of(line, type_field));
    copy_in(out, "  Flags: ");
    copy_in(out, field_of(line, flags_field));
    copy_in(out, "\r\nDesc: ");
    copy_in(out, field_of(line, desc_field));
    copy_in(out, "\r\n\r\n");
    write_redirected_rows(std::string_view(rows, out - rows));
    return true;
}

}  // namespace

void report_entry(const SubsLine& line) {
    if (!report_rows_at_once(line)) {
        // Redirected, the report goes out in one piece.
        OutputBatch batch;
        report_text_of("Host: ", {}, false);
        report_text_of(field_of(line, host_field), "  Type: ", false);
        report_text_of(field_of(line, type_field), "  Flags: ", false);
        report_text_of(field_of(line, flags_field), {}, true);
        report_text_of("Desc: ", {}, false);
        report_text_of(field_of(line, desc_field), {}, true);
        report_text_of({}, {}, true);
    }
    // Counted as three rows whatever height the report takes on screen.
    page_line_counter += 3;
}
