#pragma once
// The program-wide state of a search, owned by the prompt loop.
#include "console/bytes.h"

extern Bytes subject;
extern Bytes current_list_file_name;  // empty until the first search
extern float page_line_counter;       // whole values 0 to 21
