#pragma once
// The program-wide state of a search: the subject, the name of the list file
// being searched and the page line counter. The prompt loop sets them at each
// prompt; the scan is handed the subject and the counter.
#include "console/bytes.h"

extern Bytes subject;
extern Bytes current_list_file_name;  // empty until the first search
extern float page_line_counter;       // whole values 0 to 21
extern int searches_made;             // subjects searched for in this run
