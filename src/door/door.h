#pragma once
// The door: KESTREL for a bulletin board's caller. The board writes a drop
// file and hands the caller's connection down; the door checks the file,
// takes the connection as the console's back end (in place of the terminal),
// draws the same screens there and takes the caller's keys, and ends when
// the caller's minutes run out, the caller leaves the keys alone too long,
// or hangs up.
#include <fcntl.h>
#include <string>

#include "door/caller_terminal.h"

struct DoorSettings {
    std::string drop_file;  // for open_door
    // Where a relative drop file's name is taken from: the directory the
    // program was started in (a descriptor, or AT_FDCWD).
    int start_directory = AT_FDCWD;
    int idle_minutes = 5;
    // The caller's glyphs: automatic asks a telnet caller's terminal; utf-8
    // gives it UTF-8 and the colours of a Unix terminal; cp437 the board's
    // ANSI as always.
    CallerCharset charset = CallerCharset::cp437;
    // What the program's normal end shows (the closing screen) and how it
    // ends: called when the caller's time is up. It does not return.
    void (*time_up)() = nullptr;
};

// Reads and checks the drop file and takes over the connection it names.
// False when the file or the handle it names is refused: the reason is on
// standard error, naming the file, the line and the field, and nothing else
// has been touched. A caller who has already hung up (the connection reset,
// or gone as the first bytes go out) throws ProgramEnd output_closed: the end
// is quiet, and close_door gives back whatever was taken.
bool open_door(const DoorSettings& settings);

// A caller served straight on a port, with no drop file: the connection is
// standard input and output (a connected stream socket, checked before),
// with telnet and ANSI; the time limit is `minutes`.
void open_telnet_door(const DoorSettings& settings, int minutes);

// What ended the caller's session, as far as the door saw it; the first
// cause counts (a hang-up at the closing screen the time limit brought is
// the time limit). none: the program's own end (the closing screen the
// caller asked for, the break exit).
enum class DoorEnd { none, time_limit, idle_limit, hang_up, refused_write };
DoorEnd door_end();

// What the caller's terminal was taken for, for the log (see
// caller_terminal_summary).
std::string caller_summary();

// Sends the last frame and gives the connection back to the board, open.
void close_door();

// The last resort for an exception nothing else took: the
// line given back as found, one line on standard error naming what failed
// (nothing where standard error is the caller's line itself). Returns the
// exit status, 1.
int end_door_by_last_resort(const char* what);
