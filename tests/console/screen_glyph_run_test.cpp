// Texts of glyphs only go onto the screen a row at a time; against the same
// texts written a glyph at a time (put_glyphs) after the fit rule, from every
// kind of start: any row, column 1 to 80, the pending column, row 25.
#include <random>

#include "console_fixture.h"
#include "console/program_text.h"

namespace {

Bytes random_glyphs(std::mt19937& rng) {
    static const std::size_t lengths[] = {0, 1, 15, 16, 17, 33, 59, 79, 80, 81, 160, 200};
    Bytes s(lengths[rng() % std::size(lengths)], ' ');
    for (char& c : s) c = static_cast<char>(32 + rng() % 224);
    return s;
}

void start_at(std::mt19937& rng) {
    int row = 1 + static_cast<int>(rng() % screen_rows);
    move_cursor(row, 1 + static_cast<int>(rng() % screen_cols));
    if (rng() % 4 == 0) put_glyphs(Bytes(static_cast<std::size_t>(pending_col - screen.col), 'p'));
}

TEST_F(ConsoleTest, GlyphTextsLandAsWrittenAGlyphAtATime) {
    std::mt19937 rng(25);
    for (int round = 0; round < 2000; ++round) {
        reset_program_text();
        for (int row = 1; row <= screen_rows; ++row) {
            move_cursor(row, 1);
            put_glyphs(Bytes(80, static_cast<char>('A' + row)));
        }
        start_at(rng);
        set_colour(static_cast<int>(rng() % 32), static_cast<int>(rng() % 16));
        const Bytes s = random_glyphs(rng);
        const bool line = rng() % 2;
        const ScreenState before = screen;

        if (line) put_line(s);
        else put_text(s);
        const ScreenState quick = screen;

        screen = before;
        if (!s.empty() && screen.col > 1 && s.size() > static_cast<std::size_t>(pending_col - screen.col))
            echo_line_end();
        put_glyphs(s);
        if (line) echo_line_end();

        ASSERT_EQ(quick.row, screen.row) << "round " << round;
        ASSERT_EQ(quick.col, screen.col) << "round " << round;
        for (int row = 1; row <= screen_rows; ++row)
            ASSERT_EQ(row_text(row, quick), row_text(row)) << "round " << round << " row " << row;
        ASSERT_TRUE(std::equal(&quick.cells[0][0], &quick.cells[0][0] + screen_rows * screen_cols, &screen.cells[0][0]))
            << "round " << round;
    }
}

}  // namespace
