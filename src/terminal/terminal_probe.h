#pragma once
// Asking the terminal itself whether it takes UTF-8, where the locale does not
// say: the question of the cursor reports, sent and answered over the tty.
#include "console/bytes.h"

// Sends the question to fd (a terminal in raw mode) and waits for the
// report. Whatever else arrives meanwhile is typed keys: it goes to *typed,
// in order, with the report taken out.
bool terminal_takes_utf8(int fd, Bytes* typed);
