// The renderer into a real terminal emulator, for screens made by any
// sequence of the console's operations, in terminals of several sizes. After
// every frame each visible cell of the window onto the model shows the
// model's glyph (through the code page 437 table) in the model's colours, with
// SGR blink or with the glyphs renderer.shown and hidden by the renderer itself, the
// terminal has not scrolled, the cursor shows exactly where the model shows
// it, and the output holds no
// control byte but the Esc of the renderer's own control sequences: nothing
// from the content acts on the terminal.
#include <algorithm>

#include "backend/cp437.h"
#include "backend/renderer.h"
#include "backend/utf8.h"
#include "fuzz_targets.h"
#include "screen_steps.h"
#include "support/vterm_screen.h"

namespace {

Renderer renderer;  // the renderer's state, fresh for each case

void check_controls(const Bytes& out) {
    const auto* p = reinterpret_cast<const std::uint8_t*>(out.data());
    const std::size_t n = out.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (p[i] == 0x1b) {
            fuzz_check(i + 1 < n && p[i + 1] == '[', "an Esc starts a control sequence");
            i += 2;
            while (i < n && p[i] >= 0x30 && p[i] <= 0x3F) ++i;
            while (i < n && p[i] >= 0x20 && p[i] <= 0x2F) ++i;
            fuzz_check(i < n && p[i] >= 0x40 && p[i] <= 0x7E, "a control sequence ends in its final byte");
            continue;
        }
        fuzz_check(p[i] >= 0x20 && p[i] != 0x7F, "no C0 control or DEL from the content");
        if (p[i] < 0x80) continue;
        std::uint32_t cp = 0;
        std::size_t len = 1;
        fuzz_check(read_utf8(p + i, n - i, &cp, &len) == Utf8Step::complete, "glyphs go out as UTF-8");
        fuzz_check(cp < 0x80 || cp > 0x9F, "no C1 control from the content");
        i += len - 1;
    }
}

bool blank_glyph(std::uint8_t code) { return code == 0 || code == 32 || code == 255; }

void frame(VtermScreen& vt) {
    Bytes out;
    render_frame(renderer, screen, out);
    check_controls(out);
    vt.feed(out);
    // A terminal smaller than the model shows the window the renderer chose;
    // the model's cell under terminal cell (r, c) is (r + top, c + left).
    const int top = renderer.shown.top, left = renderer.shown.left;
    fuzz_check(top >= 0 && left >= 0 && top + std::min(vt.rows(), screen_rows) <= screen_rows &&
                   left + std::min(vt.cols(), screen_cols) <= screen_cols,
               "the window lies within the model");
    const int rows = std::min(vt.rows(), screen_rows), cols = std::min(vt.cols(), screen_cols);
    for (int r = 1; r <= rows; ++r)
        for (int c = 1; c <= cols; ++c) {
            const Cell& want = screen.cells[model_row_at(renderer, screen, r) - 1][left + c - 1];
            // A blank looks the same blinking or not, so it is never sent blinking;
            // under software blink the glyphs themselves come and go.
            const bool blinks = (want.attr & 0x80) && !blank_glyph(want.code);
            const bool hidden = blinks && renderer.look.software_blink && renderer.blinking_glyphs_hidden;
            const std::uint32_t glyph = want.code == 0 || hidden ? 32u : cp437_unicode[want.code];
            fuzz_check(vt.glyph(r, c) == glyph, "each cell shows its glyph");
            const bool blink_shown = vt.blink(r, c) == (blinks && !renderer.look.software_blink);
            if (renderer.look.colours == ColourDepth::none) {
                const int bg = (want.attr >> 4) & 7;
                fuzz_check(vt.pc_fg(r, c) == -1 && vt.pc_bg(r, c) == -1 && blink_shown &&
                               vt.bold(r, c) == ((want.attr & 8) != 0) &&
                               vt.reverse(r, c) == (bg == 2 || bg == 3 || bg == 6 || bg == 7),
                           "each cell shows the monochrome rule");
            } else {
                fuzz_check(vt.pc_fg(r, c) == (want.attr & 15) && vt.pc_bg(r, c) == ((want.attr >> 4) & 7) &&
                               blink_shown && !vt.bold(r, c),
                           "each cell shows its colours");
            }
        }
    fuzz_check(vt.lines_scrolled_off() == 0, "the terminal never scrolls");
    // The window follows the cursor, so a renderer.shown cursor is always in
    // sight; so is a key line that is on, on the terminal's last row.
    const int col = std::min(screen.col, screen_cols);
    const bool visible = screen.shape != CursorShape::hidden;
    fuzz_check(vt.cursor_visible() == visible, "the cursor shows where the model shows it");
    if (visible)
        fuzz_check(vt.cursor_row() == terminal_row_of(renderer, screen, screen.row) && vt.cursor_col() == col - left,
                   "the cursor stands at the model's");
    if (screen.key_line && rows >= 2)
        fuzz_check(model_row_at(renderer, screen, rows) == screen_rows, "the key line stays in sight");
}

}  // namespace

void fuzz_renderer(const std::uint8_t* data, std::size_t size) {
    FuzzInput in{data, size};
    const std::uint8_t flags = in.byte();
    static const int sizes[][2] = {{25, 80}, {24, 80}, {30, 100}, {10, 40}, {25, 79}, {1, 1}};
    const int rows = sizes[flags % 6][0], cols = sizes[flags % 6][1];
    screen_steps::start();
    renderer = Renderer{};
    renderer.look.rows = rows, renderer.look.cols = cols, renderer.look.software_blink = flags & 16;
    renderer.look.colours = flags & 8     ? ColourDepth::direct
                            : flags & 64  ? ColourDepth::indexed256
                            : flags & 128 ? ColourDepth::none
                                          : ColourDepth::ansi16;
    renderer.blinking_glyphs_hidden = flags & 32;
    forget_shown(renderer);
    VtermScreen vt(rows, cols);
    // A frame after some of the steps, so that one diff covers several.
    while (!in.empty()) {
        screen_steps::step(in);
        if (in.byte() & 1) frame(vt);
    }
    frame(vt);
    screen_steps::finish();
}
