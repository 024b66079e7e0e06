#pragma once
// Everything KESTREL takes from its environment, read once at start and in
// this one place: the variables, what the locale says of the character type
// (the program's own locale stays as it was) and TERM's terminfo entry.
// decide_profile makes of it what the rest of the terminal layer needs.
#include "terminal/terminal_profile.h"

ProfileInputs read_environment();
