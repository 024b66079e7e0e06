#pragma once
// The program-wide state of a search: the subject and the page line counter,
// which the scan shares, and the name of the list file being searched.
#include "console/bytes.h"
#include "scan/search_state.h"

extern Bytes current_list_file_name;  // empty until the first search
