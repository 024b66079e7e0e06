/*
 * Writes the key line straight into the last row of the screen model; only the toggle calls the
 * changed hook.
 */
#include "console/key_line.h"

#include <string>

#include "console/console_hooks.h"
#include "console/screen.h"

namespace {

constexpr int field_width = 8;

void blank_last_row() {
    screen.blank_in = -1;
    for (Cell& cell : screen.cells[screen_rows - 1]) cell = Cell{32, screen.attr};
}

}  // namespace

void draw_key_line() {
    // The loop sets character codes alone, so this supplies the attribute and clears old text.
    blank_last_row();
    for (int key = 1; key <= 10; ++key) {
        std::string number = std::to_string(key);
        // Key 1 starts at column 0, key 10 at 72.
        Cell* field = &screen.cells[screen_rows - 1][(key - 1) * field_width];
        for (size_t i = 0; i < number.size(); ++i)
            field[i].code = static_cast<std::uint8_t>(number[i]);
    }
}

void toggle_key_line() {
    screen.key_line = !screen.key_line;
    if (screen.key_line) draw_key_line();
    else blank_last_row();
    if (console_hooks.changed) console_hooks.changed();
}

void end_key_line() {
    if (screen.key_line) toggle_key_line();
}
