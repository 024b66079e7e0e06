#include "flow/error_trap.h"

#include <new>

#include "console/break_key.h"
#include "console/console_hooks.h"
#include "flow/end_break_exit.h"
#include "flow/end_fatal_report.h"
#include "flow/file_channel.h"
#include "flow/search_state.h"

namespace {

bool armed = false;
int failing_row = 0;  // the failing place, for the fatal report
Step failing_step = Step::title;

// Creates the missing list file the failure was about, or fails itself.
void recover() {
    if (current_list_file_name.empty()) raise_failure(52);
    if (list_file_open()) raise_failure(55);  // left open and untouched
    open_list_file_for_writing(current_list_file_name);
    close_list_file();
}

// A failure inside the recovery is not trapped again: it is reported.
void trap() {
    try {
        recover();
    } catch (const Failure& inside) {
        fatal_report(inside);
    } catch (const std::bad_alloc&) {
        fatal_report(Failure{14, failure_message(14)});
    }
}

// The break key leaves the console as BreakKey; the break exit is part of the
// step it ended, so that a failure while "*Break*" goes out is the step's own.
void run_breakable(const std::function<void()>& body) {
    try {
        body();
    } catch (const BreakKey&) {
        break_exit();
    }
}

}  // namespace

void install_error_trap() { armed = true; }

void reset_error_trap() {
    armed = false;
    failing_row = 0;
    failing_step = Step::title;
}

void run_step(int row, Step step, const std::function<void()>& body) {
    bool recovered = false;
    for (;;) {
        Failure failure{};
        try {
            run_breakable(body);
            return;
        } catch (const Failure& raised) {
            failure = raised;
        } catch (const std::bad_alloc&) {
            failure = Failure{14, failure_message(14)};  // the store for texts is used up
        }
        if (!armed) throw failure;
        failing_row = row;
        failing_step = step;
        // Straight back after a recovery that worked: retrying would never end.
        if (recovered || output_lost) fatal_report(failure);
        trap();
        recovered = true;
    }
}

void fatal_report(const Failure& failure) {
    write_fatal_report(failure, failing_row, static_cast<std::uint16_t>(failing_step));
}
