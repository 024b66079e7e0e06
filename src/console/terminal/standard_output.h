#pragma once
// Program text for redirected standard output: buffered, and written to fd 1
// whenever the program is about to wait or end.
#include "console/bytes.h"

void text_to_standard_output(const Bytes& bytes);
void flush_standard_output();
