#pragma once
// What every end of the program does on its way out to main.
#include "console/program_end.h"

// Closes the file, stops the tune, takes the key line down; after the fatal
// report or the break exit, with both sides on the console, asks for the
// final key.
void end_program(EndKind kind);
