#include "scan/page_pause.h"

#include <string_view>

#include "console/console_hooks.h"
#include "console/keyboard.h"
#include "console/program_text.h"
#include "console/redirected_output.h"
#include "console/screen.h"

namespace {

const Bytes pause_line = "              Hit any key to continue - CTRL + Break to Exit";

// A row of glyphs with its line end, laid out once: redirected at the start
// of a line, put_line of the text gives exactly these bytes, so they go out
// as they are. Empty where the text holds a byte that is not a glyph there.
Bytes laid_out_row(const Bytes& text) { return may_hold_control(text) ? Bytes{} : text + "\r\n"; }

const Bytes pause_row = laid_out_row(pause_line);

// The banner's row, laid out again only when the banner changes: a scan
// pauses under one banner.
Bytes banner_text, banner_row;

void put_row(const Bytes& text, const Bytes& row) {
    if (output_redirected && !row.empty() && redirected_at_line_start()) return write_redirected_rows(row);
    put_line(text);
}

}  // namespace

void page_pause(const Bytes& banner, float& page_line_counter) {
    set_colour(20, 1);
    put_row(pause_line, pause_row);
    // Ctrl+Break during this wait ends the program.
    wait_any_key(true);
    page_line_counter = 0;
    set_colour(14, 1);
    clear_screen();
    set_colour(20, 1);
    if (banner != banner_text) {
        banner_text = banner;
        banner_row = laid_out_row(banner);
    }
    put_row(banner, banner_row);
    set_colour(14, 1);
}
