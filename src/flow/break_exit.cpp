#include "console/keyboard.h"
#include "console/program_end.h"
#include "console/screen.h"

void break_exit() {
    discard_type_ahead();
    put_text("*Break*");  // no line end: the key prompt's own follows
    throw ProgramEnd{EndKind::break_exit};
}
