#pragma once
// Checks of a screen read back from a terminal (libvterm fed with what the
// program drew, directly or through a multiplexer).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "e2e_network.h"
#include "flow/screen_texts.h"
#include "support/vterm_screen.h"

namespace e2e {

constexpr std::uint32_t infinity_sign = 0x221E;  // code page 437's 236, the border

inline std::string trimmed(const VtermScreen& s, int row) {
    std::string text = s.row_text(row);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

// Rows from row 1 down as listed; every row below them up to row 24 blank.
inline void expect_rows(const VtermScreen& s, const std::vector<std::string>& rows) {
    for (int r = 1; r <= 24; ++r) {
        std::size_t i = static_cast<std::size_t>(r - 1);
        EXPECT_EQ(trimmed(s, r), i < rows.size() ? rows[i] : "") << "row " << r << "\n" << s.text();
    }
}

inline void expect_colours(const VtermScreen& s, int row, int col, int fg, int bg, bool blink, const char* what) {
    EXPECT_EQ(s.pc_fg(row, col), fg) << what;
    EXPECT_EQ(s.pc_bg(row, col), bg) << what;
    EXPECT_EQ(s.blink(row, col), blink) << what;
}

inline bool border_complete(const VtermScreen& s) {
    for (int c = 1; c <= 80; ++c)
        if (s.glyph(1, c) != infinity_sign || s.glyph(23, c) != infinity_sign) return false;
    for (int r = 1; r <= 23; ++r)
        if (s.glyph(r, 1) != infinity_sign || s.glyph(r, 80) != infinity_sign) return false;
    return true;
}

// The search for "kite" at its page pause: the pause line's line end on row
// 24 has scrolled the first banner away.
inline void expect_kite_page_pause(const VtermScreen& s) {
    std::vector<std::string> page = kite_first_page();
    page.erase(page.begin());
    expect_rows(s, page);
    expect_colours(s, 23, 20, 4, 1, true, "pause line: blinking red on blue");
    expect_colours(s, 13, 1, 4, 1, true, "banner: blinking red on blue");
    expect_colours(s, 14, 1, 14, 1, false, "report: yellow on blue");
}

// The closing screen's texts, light blue on a screen that is red all over.
inline void expect_closing_screen(const VtermScreen& s) {
    std::vector<std::string> closing(14);
    closing[9] = std::string(27, ' ') + thanks;
    closing[11] = std::string(18, ' ') + std::string(credit_line);
    closing[13] = std::string(19, ' ') + std::string(board_line);
    expect_rows(s, closing);
    for (int r = 1; r <= 25; ++r)
        for (int c = 1; c <= 80; ++c) ASSERT_EQ(s.pc_bg(r, c), 4) << "red at row " << r << " column " << c;
    expect_colours(s, 10, 28, 9, 4, false, "thanks: light blue on red");
    expect_colours(s, 14, 20, 9, 4, false, "board: light blue on red");
}

}  // namespace e2e
