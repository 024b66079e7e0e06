#pragma once
// A real terminal emulator (libvterm) for tests: feed it the bytes a program
// sends to its terminal, then read back what a user would see, cell by cell.
// Rows and columns are 1-based, as on the PC screen.
#include <cstdint>
#include <string>

struct VTerm;
struct VTermScreen;

class VtermScreen {
public:
    // utf8 false: an 8-bit terminal, which takes 0x80 to 0x9F as C1 controls.
    VtermScreen(int rows, int cols, bool utf8 = true);
    ~VtermScreen();
    VtermScreen(const VtermScreen&) = delete;
    VtermScreen& operator=(const VtermScreen&) = delete;

    int rows() const { return rows_; }
    int cols() const { return cols_; }

    // A new size, as when the user resizes the window.
    void resize(int rows, int cols);

    // Bytes as the terminal receives them.
    void feed(const std::string& bytes);
    // What the terminal would answer (replies to queries), taken away.
    std::string take_replies();

    // The Unicode character of a cell (a blank cell is U+0020).
    std::uint32_t glyph(int row, int col) const;
    // That character as its code page 437 code (-1 where there is none).
    int pc_code(int row, int col) const;
    // The colours as PC colour numbers (0-15), from ANSI indexes, the exact
    // VGA colours or their nearest 256-colour entries; -1 for the terminal's
    // default colour or any other.
    int pc_fg(int row, int col) const;
    int pc_bg(int row, int col) const;
    bool blink(int row, int col) const;
    bool bold(int row, int col) const;
    bool reverse(int row, int col) const;
    // Whether both colours came as entries 16 to 255 of a 256-colour palette.
    bool indexed_256_colours(int row, int col) const;
    // Whether the cell's colours came as 24-bit values.
    bool rgb_colours(int row, int col) const;

    // One row as UTF-8 text, blank cells as spaces; the whole screen as rows
    // joined by newlines (for failure messages).
    std::string row_text(int row) const;
    std::string text() const;
    bool shows(const std::string& utf8) const;

    int cursor_row() const;
    int cursor_col() const;
    bool cursor_visible() const { return cursor_visible_; }
    int cursor_shape() const { return cursor_shape_; }  // libvterm's VTERM_PROP_CURSORSHAPE_*
    bool cursor_blinks() const { return cursor_blink_; }
    int bells() const { return bells_; }
    int lines_scrolled_off() const { return scrolled_; }  // rows pushed off the top
    bool alternate_screen_used() const { return altscreen_; }

private:
    friend struct VtermCallbacks;
    int rows_, cols_;
    VTerm* vt_;
    VTermScreen* screen_;
    std::string replies_;
    bool cursor_visible_ = true;
    bool cursor_blink_ = true;
    int cursor_shape_ = 1;
    int bells_ = 0;
    int scrolled_ = 0;
    bool altscreen_ = false;
};
