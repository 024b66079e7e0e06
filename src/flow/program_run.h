#pragma once
// The program from start to end: arms the trap, shows the title, runs the
// prompt loop, and handles every end. Returns the exit status: 0, or 1 when
// redirected standard output refused a write.
#include "console/program_end.h"

int run_kestrel();

// The last resort, called from a handler, for the exception in hand that no
// step took (one from outside the trap's reach): the run ends through the
// fatal report, as after any failure the trap cannot mend. Returns the exit
// status, as run_kestrel does.
int end_by_last_resort();

// How the last run ended.
extern EndKind last_end;
