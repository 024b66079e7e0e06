#pragma once
// Whether the terminal takes 24-bit colours (the exact VGA palette) or only
// the 16 ANSI colours. Pure: the caller gathers the clues.
#include <string>

struct ColourClues {
    std::string colorterm;      // $COLORTERM
    std::string term;           // $TERM
    bool sty = false;           // $STY set: inside GNU screen
    bool tmux = false;          // $TMUX set: inside tmux
    bool terminfo_rgb = false;  // TERM's terminfo entry declares RGB or Tc
};

// COLORTERM is passed on by GNU screen, which does not understand 24-bit
// colours itself, so it counts only outside screen; an entry that declares
// direct colour counts anywhere.
bool truecolor_wanted(const ColourClues& clues);
