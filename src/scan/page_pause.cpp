#include "scan/page_pause.h"

#include "console/keyboard.h"
#include "console/program_text.h"
#include "console/screen.h"

namespace {

const Bytes pause_line = "              Hit any key to continue - CTRL + Break to Exit";

}  // namespace

void page_check(const Bytes& banner, float& page_line_counter) {
    if (page_line_counter >= page_threshold) page_pause(banner, page_line_counter);
}

void page_pause(const Bytes& banner, float& page_line_counter) {
    set_colour(20, 1);
    put_line(pause_line);
    // Ctrl+Break during this wait ends the program.
    wait_any_key(true);
    page_line_counter = 0;
    set_colour(14, 1);
    clear_screen();
    set_colour(20, 1);
    put_line(banner);
    set_colour(14, 1);
}
