#pragma once
// The program from start to end: arms the trap, shows the title, runs the
// prompt loop, and handles every end. Returns the exit status (always 0).

int run_kestrel();
