#pragma once
// The seam between the pure console and the world around it. The terminal
// layer (or a test) fills these in; every one may be left empty, and then the
// model works alone and nothing is drawn.
#include <cstddef>

#include "console/bytes.h"

struct ConsoleHooks {
    // The model changed; the display may send a frame now if enough time has
    // passed since the last one.
    void (*changed)() = nullptr;
    // The program is about to wait (a key, the tone player, a timed pause) or
    // to end: send a frame now.
    void (*present)() = nullptr;
    // The program is busy for a while without changing the model (a scan, a
    // step of a megabyte or less at a time): send the changes held back by
    // the frame limiter once their frame is due, so none stays unseen. A
    // break key that has come meanwhile throws BreakKey from here: a scan
    // ends on the break at once, whatever the file holds.
    void (*busy)() = nullptr;
    // The screen is about to lose rows: row 1 to a scroll of rows 1 to 24,
    // or the whole screen to a clear (whole_screen). A display that writes
    // rows as they stand (a dumb terminal) writes them first.
    void (*rows_leaving)(bool whole_screen) = nullptr;
    // The console bell.
    void (*bell)() = nullptr;
    // Block until the type-ahead holds at least one more key. Returns false
    // when no key can ever come again (redirected input at its end, a test's
    // script used up).
    bool (*wait_for_keys)() = nullptr;
    // Without waiting, bring the keys typed so far into the type-ahead, as the
    // PC's keyboard interrupt would have, so that a poll or a discard sees them.
    void (*collect_keys)() = nullptr;
    // A short pause in milliseconds (before the final key prompt).
    void (*pause_ms)(int ms) = nullptr;
    // Standard output is not the screen: program text goes here as raw bytes.
    void (*text_out)(const Bytes& bytes) = nullptr;
    // Where set beside text_out: a room at the end of its output, from text_at
    // to text_end, that text is written into in place and kept by moving
    // text_at past it, so that it goes out as text_out would send it: text
    // with no copy and no call on its way, so a long run of reports costs a
    // call only when the room runs out. text_room(size) makes the room hold
    // at least size bytes (at most 256) and returns text_at; text_kept(size)
    // moves text_at on by size, for a writer that keeps no pointer. Any other
    // hook call may move or end the room (it is empty when text_at ==
    // text_end, and both start empty): look at the room again after one.
    char* (*text_room)(std::size_t size) = nullptr;
    void (*text_kept)(std::size_t size) = nullptr;
    char* text_at = nullptr;
    char* text_end = nullptr;
};

extern ConsoleHooks console_hooks;

// Which sides are redirected away from the console.
extern bool input_redirected;
extern bool output_redirected;

// Redirected standard output refused a write (a full disk, /dev/full): the
// program ends with the fatal report of 57, sent to standard error, and exits
// with status 1.
extern bool output_lost;
