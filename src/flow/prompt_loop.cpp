#include "flow/prompt_loop.h"

#include "console/keyboard.h"
#include "console/line_entry.h"
#include "console/program_text.h"
#include "console/screen.h"
#include "flow/end_closing_screen.h"
#include "flow/error_trap.h"
#include "flow/file_channel.h"
#include "flow/list_file_table.h"
#include "flow/search_state.h"
#include "scan/scan.h"

namespace {

constexpr const char* subject_prompt = "What SUBJECT do you wish to search for (Enter to Quit)? ";

void write_banner(int row, const Bytes& banner, bool clear_first) {
    run_step(row, Step::banner, [&] {
        if (clear_first) clear_screen();
        set_colour(20, 1);
        put_line(banner);
    });
    run_step(row, Step::banner_colour, [] { set_colour(14, 1); });
}

void open_row(int row, const ListFile& file) {
    current_list_file_name = Bytes(file.name);
    // Only the open is retried after the recovery, not the naming before it.
    run_step(row, Step::open, [&] { open_list_file(file.name); });
}

// The first file's banner heads a cleared screen and comes before its open;
// every later banner follows its open, below what is already there.
void search_list_files() {
    for (int i = 0; i < list_file_count; ++i) {
        const ListFile& file = ListFileTable[i];
        const int row = i + 1;
        const Bytes banner(file.banner);
        if (i == 0) {
            write_banner(row, banner, true);
            open_row(row, file);
        } else {
            run_step(row, Step::close, close_list_file);
            open_row(row, file);
            write_banner(row, banner, false);
        }
        run_step(row, Step::scan, [&] {
            ListSource source = list_file_source();
            scan_list_file(source, subject, banner, page_line_counter);
        });
    }
    run_step(list_file_count, Step::close, close_list_file);
}

void report_end_of_search() {
    run_step(0, Step::report_line, [] { put_line(""); });
    run_step(0, Step::report_subject, [] { put_text("End of Search for: "); });
    run_step(0, Step::report_subject, [] { put_line(subject); });
    run_step(0, Step::report_line, [] { put_line(""); });
    run_step(0, Step::report_prompt, [] { put_line("                         Hit almost any key to continue"); });
    run_step(0, Step::report_wait, [] { wait_any_key(false); });
}

}  // namespace

void run_prompt_loop() {
    for (;;) {
        // Blue in either colour pair left behind: the title's or a search's.
        run_step(0, Step::prompt_screen, [] {
            clear_screen();
            set_colour(14, 1);
        });
        subject.clear();
        page_line_counter = 0;
        run_step(0, Step::prompt, [] { subject = read_line(subject_prompt); });
        // Only a zero-length answer quits; spaces alone are a subject.
        if (subject.empty()) run_step(0, Step::closing, show_closing_screen);
        ++searches_made;
        search_list_files();
        report_end_of_search();
    }
}
