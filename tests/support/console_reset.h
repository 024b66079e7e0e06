#pragma once
// Back to the console as the program finds it at start: a blank screen, an
// empty type-ahead, no hooks, neither side redirected. Tests that drive the
// console in-process start and end with it.
#include "console/console_hooks.h"
#include "console/program_text.h"
#include "console/type_ahead.h"
#include "console/screen.h"

inline void reset_console_state() {
    reset_program_text();
    reset_keyboard();
    console_hooks = {};
    input_redirected = false;
    output_redirected = false;
    output_lost = false;
}
