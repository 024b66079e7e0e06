#pragma once
// TERM's compiled terminfo entry, read through libtinfo (setupterm finds it
// where every curses program does: $TERMINFO, ~/.terminfo, $TERMINFO_DIRS
// and the system's places).
#include "terminal/terminal_profile.h"

// What the entry of `term` declares; found false where there is none.
TerminfoEntry read_terminfo(const char* term);
