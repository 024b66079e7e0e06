#pragma once
// One list file scanned from its first line to its end: the match rule, the
// entry report and the page test after every position tried. The page line
// counter is the search's, going on from one list file to the next.
#include "console/bytes.h"
#include "scan/list_source.h"

void scan_list_file(ListSource& file, const Bytes& subject, const Bytes& banner, float& page_line_counter);
