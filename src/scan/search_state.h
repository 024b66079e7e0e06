#pragma once
// The state one search shares between the prompt loop, which sets it at each
// prompt, and the scan, which reads the subject and counts report rows.
#include "console/bytes.h"

extern Bytes subject;
extern float page_line_counter;  // whole values 0 to 21
