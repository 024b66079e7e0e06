#pragma once
// What a telnet caller's terminal is taken for: a bulletin-board terminal,
// which gets code page 437 and the board's ANSI as always, or an ordinary
// terminal of a Unix system, which gets UTF-8 where it answers the check
// and the bright colours as SGR 90-97. Pure: from the names its client gave,
// the answer to the check and the window it reported.
#include <string>
#include <vector>

#include "backend/renderer.h"

// --charset: code page 437, UTF-8, or what the caller's terminal says.
enum class CallerCharset { automatic, cp437, utf8 };

enum class TerminalFamily { bbs, unix_like };

// The family of the first name that tells; a client that named none that
// does (or none at all) is a bulletin-board terminal.
TerminalFamily terminal_family(const std::vector<std::string>& names);

// The renderer's look for a caller of the family: the board's ANSI and code
// page 437 for a bulletin-board terminal; the 16 ANSI colours (bright
// foregrounds as SGR 90-97) for a Unix one, in UTF-8 or, where it is not,
// code page 437 without the bytes an 8-bit terminal takes as controls.
// `name` is the terminal's name ("" where none came): the Linux console has
// cursor shapes of its own.
void set_caller_look(TerminalLook& look, TerminalFamily family, bool utf8, const std::string& name);

// The caller's window, as its client reported it: 80 x 25 where it did not
// (either number 0). Fewer than 25 rows get the key line on the last row and
// a window onto the screen that follows the cursor; more, the screen at the
// top left. At most 1000 of either is taken.
void set_caller_window(TerminalLook& look, int cols, int rows);

// What the door learnt of a telnet caller's terminal at the start.
struct CallerTerminal {
    bool asked = false;         // whether the terminal type was asked
    std::string terminal_type;  // the first name the client gave, "" for none
    TerminalFamily family = TerminalFamily::bbs;
    bool utf8 = false;
    int cols = 0, rows = 0;  // the window as reported; 0 where it was not
};

// Where the character set was given, it decides: utf-8 a Unix terminal in
// UTF-8, cp437 a bulletin-board terminal; false, with *caller as it was,
// where it is left to the caller's terminal.
bool charset_decides(CallerCharset charset, CallerTerminal* caller);

// For the sysop's log: "terminal xterm-256color, UTF-8, window 80x24", with
// "terminal unnamed" where the client gave no name, "terminal not asked"
// where the character set was given, and "window not reported".
std::string caller_terminal_summary(const CallerTerminal& caller);
