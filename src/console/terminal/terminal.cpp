#include "console/terminal/terminal.h"

void open_terminal() {}
void close_terminal() {}
