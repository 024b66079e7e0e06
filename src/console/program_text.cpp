/*
 * Routes each text to the redirected output or the screen, never both, by testing
 * output_redirected on every call; each side keeps its own column count for the fit rule.
 */
#include "console/program_text.h"

#include "console/console_hooks.h"
#include "console/redirected_output.h"
#include "console/screen.h"

void put_text(const Bytes& s) {
    if (output_redirected) return write_redirected(s, true);
    write_screen_text(s, true, false);
}

void put_line(const Bytes& s) {
    if (output_redirected) return write_redirected_line(s);
    write_screen_text(s, true, true);
}

// The fit rule passes over an empty text, so exactly one line end results, even from column 81.
void line_end() { put_line({}); }

void put_prompt(const Bytes& s) {
    if (output_redirected) return write_redirected(s, false);
    write_screen_text(s, false, false);
}

void reset_program_text() {
    reset_screen();
    reset_redirected_output();
}
