#pragma once
// How many colours the terminal shows: none, the 16 ANSI ones, the 256 of an
// indexed palette, or 24-bit (the exact VGA palette). Pure: the caller
// gathers the clues.
#include <string>

enum class ColourDepth {
    none,        // no colour at all: the PC's monochrome rule instead
    ansi16,      // the 16 ANSI colours, whatever the terminal's palette makes of them
    indexed256,  // the nearest entries of the 256-colour cube and grey ramp
    direct,      // 24-bit values
};

struct ColourClues {
    std::string colorterm;      // $COLORTERM
    std::string term;           // $TERM
    bool sty = false;           // $STY set: inside GNU screen
    bool tmux = false;          // $TMUX set: inside tmux
    bool terminfo_found = false;  // TERM has a terminfo entry here
    bool terminfo_rgb = false;  // ... which declares RGB or Tc
    int terminfo_colors = -1;   // ... and its colors number (-1: none declared)
};

// COLORTERM is passed on by GNU screen, which does not understand 24-bit
// colours itself, so it counts only outside screen; an entry that declares
// direct colour counts anywhere.
bool truecolor_wanted(const ColourClues& clues);

// Direct colour where it is wanted; otherwise as deep as the entry declares.
// Without an entry nothing is known, and the 16 ANSI colours are the guess
// that almost every terminal takes. With tmux and GNU screen one inside the
// other (STY beside TMUX), the 16 ANSI colours at most.
ColourDepth colour_depth_of(const ColourClues& clues);
