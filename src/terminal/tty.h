#pragma once
// The controlling terminal: opened for the screen (and the keys, where
// standard input is the terminal), put into raw mode and given back.
#include <csignal>

#include "backend/signals.h"
#include "console/bytes.h"

extern int tty_fd;  // -1 with no terminal

// Opens /dev/tty (or a standard stream that is a terminal) and saves its
// settings. False when there is none.
bool open_tty();

// Raw mode: no echo, not canonical, no signal characters (Ctrl+C, Ctrl+Z and
// Ctrl+\ are keys), no flow control (Ctrl+S and Ctrl+Q are keys), no CR/LF
// translation either way, a BREAK marked in the input. Applied at once
// (TCSANOW), so that keys typed during start-up stay readable.
void enter_raw_mode();

// Rows and columns of the terminal; 25 x 80 when it does not say.
void tty_size(int* rows, int* cols);

// The bytes that put the terminal's cursor and colours back, sent before the
// settings are given back by restore_tty. Kept up to date after each frame.
void set_restore_bytes(const Bytes& bytes);

// In the terminal's foreground: writes the restore bytes, as far as the
// terminal takes them at once, and gives back the saved settings. Out of it:
// nothing reaches the terminal. Either way the bytes are dropped (the next
// frame sets them again) and the file status flags are put back as found.
// Safe in a signal handler: only fcntl(), write(), tcgetpgrp() and
// tcsetattr().
void restore_tty();

// Whether this process is the terminal's foreground (only then may it change
// the settings without being stopped). Safe in a signal handler.
bool tty_in_foreground();

void close_tty();

// Writes all of the bytes to fd, waiting where it must; false on an error.
// A terminal is waited for in poll(), never in a blocked write, so that a
// signal always finds the program able to act on it. While it takes nothing
// (flow control, a stuck connection) line_stalled is set; once a break
// signal has come then and the terminal has taken nothing for a second
// more, the program ends by SIGINT, since not even the break exit could be
// shown.
bool write_all(int fd, const char* p, std::size_t n);

// The controlling terminal as the signal handlers hold it: given back in the
// foreground only, taken again only there.
extern const HeldLine local_terminal;
