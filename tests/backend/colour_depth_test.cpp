/*
 * Checks truecolor_wanted against a table of terminal clues: each row is copied into a
 * ColourClues, and the verdict must match the one the row expects.
 */
#include <gtest/gtest.h>

#include "backend/colour_depth.h"

namespace {

// Rows are filled by position and the four flags are all bool, so reordering them would still
// compile but change what every row means.
struct DepthCase {
    const char* colorterm;
    const char* term;
    bool sty, tmux, terminfo_rgb;
    bool truecolor;
    const char* why;
};

// The rows pin the precedence: terminfo_rgb wins wherever it is set; otherwise sty refuses
// COLORTERM even beside tmux, and a screen TERM refuses it unless tmux is set.
const DepthCase depth_cases[] = {
    {"", "xterm-256color", false, false, false, false, "nothing says so"},
    {"truecolor", "xterm-256color", false, false, false, true, "COLORTERM in a plain terminal"},
    {"24bit", "xterm", false, false, false, true, "the other spelling"},
    {"TrueColor", "xterm", false, false, false, false, "only the exact words"},
    {"yes", "xterm", false, false, false, false, "other values"},
    {"truecolor", "screen", false, false, false, false, "GNU screen by its TERM"},
    {"truecolor", "screen.xterm-256color", false, false, false, false, "any screen* TERM"},
    {"truecolor", "xterm-256color", true, false, false, false, "GNU screen by STY, whatever TERM says"},
    {"truecolor", "screen", false, true, false, true, "tmux calling itself screen"},
    {"truecolor", "tmux-256color", false, true, false, true, "tmux"},
    {"truecolor", "tmux-256color", true, true, false, false, "tmux started inside GNU screen"},
    {"", "xterm-direct", false, false, true, true, "the terminfo entry declares direct colour"},
    {"", "screen-direct", true, false, true, true, "the entry counts inside GNU screen too"},
    {"truecolor", "screen", false, false, true, true, "COLORTERM refused, the entry taken"},
};

TEST(ColourDepth, TruecolorOnlyWhereTheTerminalTakesIt) {
    for (const DepthCase& c : depth_cases) {
        ColourClues clues;
        clues.colorterm = c.colorterm;
        clues.term = c.term;
        clues.sty = c.sty, clues.tmux = c.tmux, clues.terminfo_rgb = c.terminfo_rgb;
        // EXPECT rather than ASSERT, so one failing row does not hide those after it; why tells
        // which row failed.
        EXPECT_EQ(truecolor_wanted(clues), c.truecolor) << c.why;
    }
}

}  // namespace
