/*
 * Turns the gathered clues into a depth by ruling on direct colour first and only then falling
 * back to the entry's colour count.
 */
#include "terminal/colour_depth.h"

namespace {

bool inside_gnu_screen(const ColourClues& clues) {
    // tmux may also call itself TERM=screen; its TMUX tells them apart.
    return clues.sty || (clues.term.starts_with("screen") && !clues.tmux);
}

}  // namespace

bool truecolor_wanted(const ColourClues& clues) {
    if (clues.terminfo_rgb) return true;
    bool says = clues.colorterm == "truecolor" || clues.colorterm == "24bit";
    return says && !inside_gnu_screen(clues);
}

ColourDepth colour_depth_of(const ColourClues& clues) {
    if (truecolor_wanted(clues)) return ColourDepth::direct;
    if (!clues.terminfo_found) return ColourDepth::ansi16;
    // A count of 88 gives ansi16, since indexing needs at least 256; below 8, the undeclared -1
    // included, there is no colour.
    if (clues.terminfo_colors >= 256) return ColourDepth::indexed256;
    if (clues.terminfo_colors >= 8) return ColourDepth::ansi16;
    return ColourDepth::none;
}
