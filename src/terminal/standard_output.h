#pragma once
// Program text for redirected standard output: buffered, and written to fd 1
// whenever a buffer is full (by a writer thread while the next one fills,
// where the program may run on more than one core) and, all of it, whenever
// the program is about to wait or end.
#include <cstddef>

#include "console/bytes.h"

void text_to_standard_output(const Bytes& bytes);

// Writes what is buffered, the writer thread's part first, and returns once
// it is all written. The first write that fails (the writer thread's found
// here or at the next full buffer) sets output_lost and
// raises failure 57, which ends the program with its fatal report; a reader
// that has gone (EPIPE) ends it quietly (ProgramEnd output_closed).
void flush_standard_output();

// The hooks' room at the end of the buffer (console_hooks text_at to
// text_end) made to hold at least size bytes (at most the limit), written in
// place by the caller and kept by moving text_at past it; standard_output_kept
// makes that move. Whatever else comes here first takes in what was kept.
// Text that can go nowhere is written to a room of its own and dropped.
constexpr std::size_t standard_output_room_limit = 256;
char* standard_output_room(std::size_t size);
void standard_output_kept(std::size_t size);

// After standard output failed: the text written since (the fatal report) to
// standard error. Called once the terminal has been given back.
void flush_lost_output_to_standard_error();
