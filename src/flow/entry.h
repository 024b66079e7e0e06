#pragma once
// The program from start to end: arms the trap, shows the title, runs the
// prompt loop, and handles every end. Returns the exit status: 0, or 1 when
// redirected standard output refused a write.

int run_kestrel();
