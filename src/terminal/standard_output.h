#pragma once
// Program text for redirected standard output: buffered, and written to fd 1
// whenever the program is about to wait or end.
#include <cstddef>

#include "console/bytes.h"

void text_to_standard_output(const Bytes& bytes);

// Writes what is buffered. The first write that fails sets output_lost and
// raises failure 57, which ends the program with its fatal report; a reader
// that has gone (EPIPE) ends it quietly (ProgramEnd output_closed).
void flush_standard_output();

// Room at the end of the buffer for up to size bytes (at most the limit),
// written in place by the caller; standard_output_kept then adds the first
// size of them to the output. Text that can go nowhere is written to a room
// of its own and dropped.
constexpr std::size_t standard_output_room_limit = 256;
char* standard_output_room(std::size_t size);
void standard_output_kept(std::size_t size);

// After standard output failed: the text written since (the fatal report) to
// standard error. Called once the terminal has been given back.
void flush_lost_output_to_standard_error();
