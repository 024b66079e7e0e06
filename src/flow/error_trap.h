#pragma once
// The one error trap. Every step of the flow runs under it: a failure inside a
// step goes to the recovery, which creates a missing list file empty and
// starts the step again, or ends the program with the fatal report.
#include <cstdint>
#include <functional>

#include "console/failure.h"

// The steps of the flow. Together with the list file's row (0 outside the
// file sequence) a step names the failing place in the fatal report.
enum class Step : std::uint16_t {
    title = 0x0010,
    prompt_screen = 0x0020,
    prompt = 0x0024,
    closing = 0x0028,
    banner = 0x0030,
    banner_colour = 0x0034,
    open = 0x0038,
    scan = 0x003C,
    close = 0x0040,
    report_line = 0x0050,
    report_subject = 0x0054,
    report_prompt = 0x0058,
    report_wait = 0x005C,
    ending = 0x0060,  // the last of the text going out as the program ends
};

// Arms the trap; the first thing the program does.
void install_error_trap();

// Back to the state before the trap was armed (a fresh run).
void reset_error_trap();

// Runs body as one step. After a recovery the step is started again from its
// beginning; a failure that comes straight back after a recovery that
// succeeded would cycle for ever, so it ends with its fatal report. So does
// a failed write to standard output: no list file can mend it.
void run_step(int row, Step step, const std::function<void()>& body);

// Writes the fatal report for failure at the failing place and ends the
// program (throws ProgramEnd).
[[noreturn]] void fatal_report(const Failure& failure);
