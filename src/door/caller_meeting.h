#pragma once
// Meeting a telnet caller's terminal at the start of the call: what its
// client answers to the door's questions (its terminal type, its window),
// and for a Unix terminal the UTF-8 check, the cursor position asked after
// one glyph of two bytes. Over the caller's line, which is open.
#include "console/bytes.h"
#include "door/caller_terminal.h"
#include "door/telnet.h"

// How long the client has to answer the door's DO TTYPE and DO NAWS (and
// to give each name asked for); one that answers nothing is taken as a
// bulletin-board terminal, as one that refuses is.
constexpr int caller_answer_ms = 500;
// How long a Unix terminal has to answer the UTF-8 check; one that does not
// gets code page 437.
constexpr int utf8_check_ms = 1000;

// What to ask the caller's client: the terminal type only where the
// character set is left to it; the window always on a port of the program's
// own, and with a board only where the terminal type is asked too (a
// board's callers are otherwise met as the board met them).
TelnetAsks caller_asks(CallerCharset charset, bool own_port);

// Waits for the answers to what open_door_line asked, then decides, making
// the UTF-8 check where the character set is left to the terminal and it
// names a Unix one. What the caller typed meanwhile goes to *typed, the
// check's answer taken out.
CallerTerminal meet_caller_terminal(CallerCharset charset, Bytes* typed);
