/*
 * Draws the thank-you screen, setting the colour before it clears, and leaves by throwing
 * ProgramEnd, so no code after a call to it runs.
 */
#include "flow/end_closing_screen.h"

#include "console/program_end.h"
#include "console/program_text.h"
#include "console/screen.h"
#include "flow/screen_texts.h"

void show_closing_screen() {
    set_colour(9, 12);  // background 12 shows as red
    clear_screen();
    move_cursor(10, 28);
    put_line("Thanks for using KESTREL!");
    move_cursor(12, 19);
    put_line(Bytes(credit_line));
    move_cursor(14, 20);
    put_line(Bytes(board_line));
    move_cursor(23, 1);
    throw ProgramEnd{EndKind::normal};
}
