#pragma once
// Program text for redirected standard output: buffered, and written to fd 1
// whenever the program is about to wait or end.
#include <cstddef>

#include "console/bytes.h"

void text_to_standard_output(const Bytes& bytes);
void flush_standard_output();

// Room at the end of the buffer for up to size bytes (at most the limit),
// written in place by the caller; standard_output_kept then adds the first
// size of them to the output. Text meant for a failed output goes nowhere.
constexpr std::size_t standard_output_room_limit = 256;
char* standard_output_room(std::size_t size);
void standard_output_kept(std::size_t size);
