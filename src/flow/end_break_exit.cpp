#include "flow/end_break_exit.h"

#include "console/program_end.h"
#include "console/program_text.h"
#include "console/screen.h"
#include "console/type_ahead.h"

void break_exit() {
    discard_type_ahead();
    put_text("*Break*");  // no line end: the key prompt's own follows
    throw ProgramEnd{EndKind::break_exit};
}
