#include "scan/scan.h"

#include "scan/list_reader.h"
#include "scan/matcher.h"
#include "scan/page_pause.h"
#include "scan/report_entry.h"
#include "scan/report_finder.h"

namespace {

// Every position of one line in turn, with the page test after each.
void scan_line_positions(const SubsLine& line, const Bytes& subject, const Bytes& banner,
                         float& page_line_counter) {
    for (std::size_t p = 1; p <= line.size(); ++p) {
        bool matched = line_matches(line, subject, p);
        if (matched) report_entry(line, page_line_counter);
        page_check(banner, page_line_counter);
        if (matched) return;
    }
}

}  // namespace

void scan_list_file(ListSource& file, const Bytes& subject, const Bytes& banner, float& page_line_counter) {
    ListReader reader;
    open_list_reader(reader, file);
    // The page test can act only after a report, unless the page is already
    // full when the scan starts: then it acts at the first position tried.
    while (page_line_counter >= page_threshold) {
        if (list_at_end(reader)) return;
        scan_line_positions(read_list_line(reader), subject, banner, page_line_counter);
    }
    const bool wide = found_rows_serve();
    std::string_view line;
    while (next_reported_view(reader, subject, line)) {
        report_found_entry(line, page_line_counter, wide);
        page_check(banner, page_line_counter);
    }
}
