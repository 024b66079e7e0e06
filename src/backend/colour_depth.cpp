#include "backend/colour_depth.h"

#include <algorithm>

namespace {

bool inside_gnu_screen(const ColourClues& clues) {
    // tmux may also call itself TERM=screen; its TMUX tells them apart.
    return clues.sty || (clues.term.starts_with("screen") && !clues.tmux);
}

// tmux and GNU screen, one inside the other: the inner one's colours reach
// the terminal through the outer one, and GNU screen has 8 colours unless
// told otherwise. tmux there brings a 256-colour light blue down to blue
// (unreadable on the blue screens), but shows a bright ANSI colour as bold.
bool nested_multiplexers(const ColourClues& clues) { return clues.sty && clues.tmux; }

ColourDepth entry_depth(const ColourClues& clues) {
    if (truecolor_wanted(clues)) return ColourDepth::direct;
    if (!clues.terminfo_found) return ColourDepth::ansi16;
    if (clues.terminfo_colors >= 256) return ColourDepth::indexed256;
    if (clues.terminfo_colors >= 8) return ColourDepth::ansi16;
    return ColourDepth::none;
}

}  // namespace

bool truecolor_wanted(const ColourClues& clues) {
    if (clues.terminfo_rgb) return true;
    bool says = clues.colorterm == "truecolor" || clues.colorterm == "24bit";
    return says && !inside_gnu_screen(clues);
}

ColourDepth colour_depth_of(const ColourClues& clues) {
    ColourDepth depth = entry_depth(clues);
    return nested_multiplexers(clues) ? std::min(depth, ColourDepth::ansi16) : depth;
}
