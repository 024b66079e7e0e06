// Line entry under any keys, typed ahead in batches. Whenever it waits for a
// key: the entry holds at most 255 bytes and the cursor index lies within it;
// the screen cursor shows on the cursor's cell, never in the pending column;
// and rows 1 to 24 show the prompt and the entry where they were written,
// moved up only by whole rows as the echo scrolls, with blanks everywhere
// else. Enter gives back the entry.
#include "console/break_key.h"
#include "console/failure.h"
#include "console/line_entry.h"
#include "console/pc_key.h"
#include "console/type_ahead.h"
#include "fuzz_check.h"
#include "fuzz_targets.h"
#include "support/console_reset.h"

namespace {

FuzzInput* keys_left;
long prompt_cell;  // where the prompt was written, counted from row 1, column 1
long prompt_size;
std::uint8_t attr;

long cell_of(int row, int col) { return (row - 1) * screen_cols + (col - 1); }

void check_shown() {
    const Bytes& entry = line_entry_text();
    const long size = static_cast<long>(entry.size()), cursor = static_cast<long>(line_entry_cursor());
    fuzz_check(size <= 255, "the entry holds at most 255 bytes");
    fuzz_check(cursor <= size, "the cursor lies within the entry");
    fuzz_check(screen.col != pending_col && screen.row < screen_rows, "the cursor stands on a cell of rows 1 to 24");
    fuzz_check(screen.shape != CursorShape::hidden, "the cursor shows while line entry waits");
    const long entry_at = cell_of(screen.row, screen.col) - cursor;
    const long moved = prompt_cell + prompt_size - entry_at;
    fuzz_check(moved >= 0 && moved % screen_cols == 0, "the echo moves only by whole rows");
    const long prompt_at = prompt_cell - moved;
    for (long at = 0; at < cell_of(screen_rows, 1); ++at) {
        std::uint8_t want = ' ';
        if (at >= prompt_at && at < prompt_at + prompt_size) want = 'P';
        else if (at >= entry_at && at < entry_at + size) want = static_cast<std::uint8_t>(entry[at - entry_at]);
        const Cell& cell = screen.cells[at / screen_cols][at % screen_cols];
        fuzz_check(cell.code == want && cell.attr == attr, "rows 1 to 24 show the prompt and the entry, blanks elsewhere");
    }
}

// Each wait sees the screen checked, then gets a batch of keys: a byte 1 to
// 255 is that character; 0 and a scan code an extended key, 0 0 Ctrl+Break.
bool type_batch() {
    check_shown();
    if (keys_left->empty()) return false;
    for (int n = 1 + keys_left->byte() % 24; n > 0 && !keys_left->empty(); --n) {
        std::uint8_t b = keys_left->byte();
        if (b != 0) {
            type_key(char_key(b));
            continue;
        }
        std::uint8_t scan = keys_left->byte();
        type_key(scan ? scan_key(scan) : ctrl_break_key());
    }
    return true;
}

}  // namespace

void fuzz_line_entry(const std::uint8_t* data, std::size_t size) {
    FuzzInput in{data, size};
    reset_console_state();
    const int row = 1 + in.byte() % 24, col = 1 + in.byte() % 80;
    set_colour(in.byte() % 32, in.byte() % 8);
    attr = screen.attr;
    clear_screen();
    move_cursor(row, col);
    prompt_cell = cell_of(row, col);
    prompt_size = in.byte() % 4;
    keys_left = &in;
    console_hooks.wait_for_keys = type_batch;
    try {
        Bytes got = read_line(Bytes(static_cast<std::size_t>(prompt_size), 'P'));
        fuzz_check(got == line_entry_text() && got.size() <= 255, "Enter gives back the entry");
        fuzz_check(screen.col == 1 && screen.shape == CursorShape::hidden, "after Enter a line end, the cursor hidden");
    } catch (const BreakKey&) {
        // Only the break keys end line entry early.
    } catch (const Failure& f) {
        fuzz_check(f.number == 62, "keys run out: failure 62");
    }
    reset_console_state();
}
