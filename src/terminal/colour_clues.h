#pragma once
// What the environment says about the terminal's colours: the variables and
// TERM's compiled terminfo entry.
#include "terminal/colour_depth.h"

ColourClues colour_clues_from_environment();
