#include "flow/program_run.h"

#include <new>

#include "console/console_hooks.h"
#include "console/failure.h"
#include "console/program_end.h"
#include "flow/error_trap.h"
#include "flow/file_channel.h"
#include "flow/end_steps.h"
#include "flow/prompt_loop.h"
#include "flow/search_state.h"
#include "flow/title.h"

namespace {

// A fresh run: nothing searched yet, no file open, the trap not yet armed.
void reset_flow() {
    close_list_file();
    reset_error_trap();
    subject.clear();
    current_list_file_name.clear();
    page_line_counter = 0;
    searches_made = 0;
}

EndKind run_until_end() {
    try {
        install_error_trap();
        run_step(0, Step::title, show_title_screen);
        run_prompt_loop();
    } catch (const ProgramEnd& end) {
        return end.kind;
    } catch (const Failure& failure) {
        // Every step runs under the trap, so this is a last resort.
        try {
            fatal_report(failure);
        } catch (const ProgramEnd& end) {
            return end.kind;
        }
    }
}

}  // namespace

EndKind last_end = EndKind::normal;

int run_kestrel() {
    reset_flow();
    last_end = run_until_end();
    end_program(last_end);
    return output_lost ? 1 : 0;
}

int end_by_last_resort() {
    // Out of memory is what the trap makes of it too; anything else has no
    // message of its own.
    constexpr int unknown_failure = 51;
    Failure failure{unknown_failure, failure_message(unknown_failure)};
    try {
        throw;
    } catch (const Failure& raised) {
        failure = raised;
    } catch (const std::bad_alloc&) {
        failure = Failure{14, failure_message(14)};
    } catch (...) {
    }
    EndKind kind = EndKind::fatal_report;
    try {
        fatal_report(failure);
    } catch (const ProgramEnd& end) {
        kind = end.kind;
    } catch (...) {
    }
    try {
        end_program(kind);
    } catch (...) {
    }
    return output_lost ? 1 : 0;
}
