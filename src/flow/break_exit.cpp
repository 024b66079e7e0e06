#include "console/keyboard.h"
#include "console/program_end.h"

void break_exit() { throw ProgramEnd{EndKind::break_exit}; }
