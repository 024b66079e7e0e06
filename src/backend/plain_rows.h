#pragma once
// The screen for a dumb terminal (TERM=dumb, an editor's shell buffer), which
// takes no escape sequences: written as the rows a reader would see. At each
// wait, each row that is not blank and differs from what was written of it on
// this screen goes out as a line, top to bottom; a row that a later write
// changes goes out again; a blank row never does. The row where line entry
// waits is left open, without its line end, so that the typing follows the
// prompt; the program echoes the typed entry there unless the terminal shows
// it itself. Pure: it fills the bytes the caller writes.
#include <string>

#include "console/bytes.h"
#include "console/screen.h"
#include "backend/renderer.h"

struct PlainRows {
    std::string written[screen_rows];  // each row's codes as last written, blanks cut off the end
    int open_row = 0;                  // the row left without its line end (1-25), 0: none
    bool terminal_echoes = false;      // the terminal shows what is typed (Emacs)
    // The open row was line entry's and the terminal showed it: a row that
    // opens next, before anything else is written, continues the entry.
    bool entry_continues = false;
    // For a terminal that shows what is typed: the length of line entry's
    // text as it stands (the caller sets it before each call), and the row
    // and column it began at (the row counts up from the screen's top as it
    // scrolls, so it may be 0 or less). What the open row holds beyond the
    // entry is the program's own, such as the break's text, and goes out.
    std::size_t entry_size = 0;
    int entry_row = 0, entry_col = 0;
};

// At a wait or the end: the rows that changed.
void write_plain_rows(PlainRows& rows, const TerminalLook& look, const ScreenState& s, Bytes& out);

// While the program is busy: the rows above the cursor's, which it is done
// with (the open row among them), as the next wait would write them; the
// cursor's row and those below wait for it. What goes out here and at the
// next wait is what that wait alone would have written.
void write_finished_plain_rows(PlainRows& rows, const TerminalLook& look, const ScreenState& s, Bytes& out);

// Before the screen loses rows (a scroll: row 1; a clear: all): what they
// show goes out first, and the record follows the rows.
void plain_rows_leaving(PlainRows& rows, const TerminalLook& look, const ScreenState& s, bool whole_screen,
                        Bytes& out);

// At the program's end: the rows, and a line end after an open row.
void end_plain_rows(PlainRows& rows, const TerminalLook& look, const ScreenState& s, Bytes& out);
