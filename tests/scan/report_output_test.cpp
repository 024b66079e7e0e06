// The entry report with standard output redirected, laid out at once where it
// can be, against the report written text by text through put_text and
// put_line: the same bytes from every starting column, for lines of every
// length with and without control bytes in their fields, and a found line
// read past its end.
#include <gtest/gtest.h>

#include <random>
#include <string_view>

#include "console/console_hooks.h"
#include "console/program_text.h"
#include "console/screen.h"
#include "scan/report_entry.h"
#include "scan/subs_line.h"
#include "room_output.h"

namespace {

float page_line_counter = 0;

// A room that holds a few reports, so that some run into its end.
using Output = RoomOutput<300>;
Bytes& output = Output::text;

void report_text_by_text(std::string_view view, float&) {
    const SubsLine line(view);
    put_text("Host: ");
    put_text(subs_field(line, host_field) + "  Type: ");
    put_text(subs_field(line, type_field) + "  Flags: ");
    put_line(subs_field(line, flags_field));
    put_text("Desc: ");
    put_line(subs_field(line, desc_field));
    put_line("");
}

SubsLine random_line(std::mt19937& rng) {
    // Descriptions of every length class the report copies by: below, at and
    // just above sixteen bytes, and across the later sixteens.
    static const std::size_t lengths[] = {0, 5, 13, 20, 21, 22, 35, 36, 37, 40, 52, 53, 68, 78, 79, 80, 100};
    SubsLine line(lengths[rng() % std::size(lengths)], ' ');
    for (char& c : line) c = static_cast<char>(32 + rng() % 224);
    if (!line.empty() && rng() % 3 == 0) line[rng() % line.size()] = "\0\t\n\r\x0b\x0c\x07\x01"[rng() % 8];
    return line;
}

// Before the report, text that leaves the count anywhere from column 1 to 81.
Bytes random_lead(std::mt19937& rng) {
    if (rng() % 3 == 0) return {};
    Bytes lead(rng() % 82, 'x');
    if (!lead.empty() && rng() % 4 == 0) lead[rng() % lead.size()] = '\t';
    return lead;
}

Bytes output_of(const Bytes& lead, void (*report)(std::string_view, float&), const SubsLine& line) {
    reset_program_text();
    output.clear();
    put_text(lead);
    report(line, page_line_counter);
    put_text("after");
    Output::take_room();
    return output;
}

// A found line is read past its end: here the bytes behind it are line
// ends, NULs and glyphs, which must not reach the report.
void report_found_in_buffer(std::string_view line, float& counter) {
    static std::mt19937 junk(5);
    std::string buffer(line);
    for (std::size_t k = 0; k < 64; ++k) buffer.push_back("\r\n\0\tx"[junk() % 5]);
    report_found_entry(std::string_view(buffer.data(), line.size()), counter, found_rows_serve());
}

TEST(ReportOutput, RedirectedReportEqualsItsTextsOneByOne) {
    for (bool in_place : {false, true}) {
        console_hooks = ConsoleHooks{};
        Output::use(in_place);
        output_redirected = true;
        std::mt19937 rng(21);
        for (int round = 0; round < 3000; ++round) {
            const SubsLine line = random_line(rng);
            const Bytes lead = random_lead(rng);
            const Bytes expected = output_of(lead, report_text_by_text, line);
            for (auto report : {report_entry, report_found_in_buffer}) {
                page_line_counter = 0;
                ASSERT_EQ(output_of(lead, report, line), expected)
                    << "round " << round << ", in place " << in_place << ", found " << (report != report_entry);
                EXPECT_EQ(page_line_counter, 3);
            }
        }
    }
    output_redirected = false;
    console_hooks = ConsoleHooks{};
}

}  // namespace
