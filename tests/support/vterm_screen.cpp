/*
 * Runs terminal output through a libvterm instance and reads the resulting grid back as
 * characters, PC colours and attributes. While feed parses bytes, libvterm calls back into the
 * VtermScreen registered at construction, which keeps cursor properties, bells, scrolled rows and
 * replies. Cell queries go through cell_at, which turns 1-based positions into libvterm's 0-based
 * ones, and colours pass on through pc_colour. Replies gather until take_replies hands them over.
 */
#include "vterm_screen.h"

#include <vterm.h>

#include "backend/cp437.h"
#include "backend/utf8.h"

namespace {

// ANSI numbers carry red in bit 0 and blue in bit 2, the PC the reverse, so 1 and 4 swap, as do 3
// and 6.
constexpr int ansi_of_pc[8] = {0, 4, 2, 6, 1, 5, 3, 7};
constexpr unsigned vga_rgb[16] = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

// The 256-colour entries nearest to the PC's 16 colours, worked out by hand
// from the colour cube (0, 95, 135, 175, 215, 255) and the grey ramp (8 + 10 n).
constexpr int nearest_256[16] = {16, 19, 34, 37, 124, 127, 130, 248, 240, 63, 83, 87, 203, 207, 227, 231};

int pc_colour(const VTermColor& c) {
    // A default colour still holds an ordinary value beneath its flag, so it is ruled out before
    // that value can match a table entry.
    if (VTERM_COLOR_IS_DEFAULT_FG(&c) || VTERM_COLOR_IS_DEFAULT_BG(&c)) return -1;
    if (VTERM_COLOR_IS_INDEXED(&c)) {
        int idx = c.indexed.idx;
        for (int pc = 0; pc < 16 && idx >= 16; ++pc)
            if (nearest_256[pc] == idx) return pc;
        if (idx >= 16) return -1;
        // Indexes 8 to 15 are the bright half: ANSI 9 matches at pc 12, since 8 + ansi_of_pc[4] is
        // 9.
        for (int pc = 0; pc < 16; ++pc)
            if ((pc < 8 ? ansi_of_pc[pc] : 8 + ansi_of_pc[pc - 8]) == idx) return pc;
        return -1;
    }
    unsigned rgb = (unsigned{c.rgb.red} << 16) | (unsigned{c.rgb.green} << 8) | c.rgb.blue;
    for (int pc = 0; pc < 16; ++pc)
        if (vga_rgb[pc] == rgb) return pc;
    return -1;
}

// The cell starts zeroed, so a position outside the grid, which libvterm does not fill in, reads
// as a blank through glyph.
VTermScreenCell cell_at(VTermScreen* screen, int row, int col) {
    VTermScreenCell cell{};
    vterm_screen_get_cell(screen, VTermPos{row - 1, col - 1}, &cell);
    return cell;
}

}  // namespace

struct VtermCallbacks {
    static int settermprop(VTermProp prop, VTermValue* val, void* user) {
        auto* self = static_cast<VtermScreen*>(user);
        switch (prop) {
            case VTERM_PROP_CURSORVISIBLE: self->cursor_visible_ = val->boolean; break;
            case VTERM_PROP_CURSORBLINK: self->cursor_blink_ = val->boolean; break;
            case VTERM_PROP_CURSORSHAPE: self->cursor_shape_ = val->number; break;
            // Only ever set, so the use of the alternate screen is still known after the program
            // has left it.
            case VTERM_PROP_ALTSCREEN: if (val->boolean) self->altscreen_ = true; break;
            default: break;
        }
        return 1;
    }
    static int bell(void* user) {
        ++static_cast<VtermScreen*>(user)->bells_;
        return 1;
    }
    static int sb_pushline(int, const VTermScreenCell*, void* user) {
        ++static_cast<VtermScreen*>(user)->scrolled_;
        return 1;
    }
    static void output(const char* s, size_t len, void* user) {
        static_cast<VtermScreen*>(user)->replies_.append(s, len);
    }
};

namespace {
const VTermScreenCallbacks screen_callbacks = {
    nullptr, nullptr, nullptr, VtermCallbacks::settermprop, VtermCallbacks::bell,
    nullptr, VtermCallbacks::sb_pushline, nullptr,
};
}  // namespace

// The callbacks are registered before the reset, so the cursor properties it announces reach this
// object. libvterm keeps the this pointer, so the object must stay where it is. Without the
// alternate screen enabled, libvterm would ignore a program's switch to it.
VtermScreen::VtermScreen(int rows, int cols, bool utf8) : rows_(rows), cols_(cols) {
    vt_ = vterm_new(rows, cols);
    vterm_set_utf8(vt_, utf8 ? 1 : 0);
    vterm_output_set_callback(vt_, VtermCallbacks::output, this);
    screen_ = vterm_obtain_screen(vt_);
    vterm_screen_set_callbacks(screen_, &screen_callbacks, this);
    vterm_screen_enable_altscreen(screen_, 1);
    vterm_screen_reset(screen_, 1);
}

VtermScreen::~VtermScreen() { vterm_free(vt_); }

void VtermScreen::resize(int rows, int cols) {
    rows_ = rows;
    cols_ = cols;
    vterm_set_size(vt_, rows, cols);
}

void VtermScreen::feed(const std::string& bytes) {
    if (!bytes.empty()) vterm_input_write(vt_, bytes.data(), bytes.size());
    vterm_screen_flush_damage(screen_);
}

std::string VtermScreen::take_replies() {
    std::string out;
    out.swap(replies_);
    return out;
}

std::uint32_t VtermScreen::glyph(int row, int col) const {
    VTermScreenCell cell = cell_at(screen_, row, col);
    // An erased cell holds 0. Combining marks sit in later entries of chars and are left out.
    return cell.chars[0] ? cell.chars[0] : ' ';
}

int VtermScreen::pc_code(int row, int col) const {
    std::uint32_t cp = glyph(row, col);
    return cp == ' ' ? 32 : cp437_from_unicode(cp);
}

int VtermScreen::pc_fg(int row, int col) const { return pc_colour(cell_at(screen_, row, col).fg); }
int VtermScreen::pc_bg(int row, int col) const { return pc_colour(cell_at(screen_, row, col).bg); }
bool VtermScreen::blink(int row, int col) const { return cell_at(screen_, row, col).attrs.blink; }
bool VtermScreen::bold(int row, int col) const { return cell_at(screen_, row, col).attrs.bold; }
bool VtermScreen::reverse(int row, int col) const { return cell_at(screen_, row, col).attrs.reverse; }

bool VtermScreen::indexed_256_colours(int row, int col) const {
    VTermScreenCell cell = cell_at(screen_, row, col);
    return VTERM_COLOR_IS_INDEXED(&cell.fg) && VTERM_COLOR_IS_INDEXED(&cell.bg) && cell.fg.indexed.idx >= 16 &&
           cell.bg.indexed.idx >= 16;
}

bool VtermScreen::rgb_colours(int row, int col) const {
    VTermScreenCell cell = cell_at(screen_, row, col);
    // libvterm's own default colours are RGB values too, so the type alone would not tell them
    // from colours a program set.
    return VTERM_COLOR_IS_RGB(&cell.fg) && VTERM_COLOR_IS_RGB(&cell.bg) &&
           !VTERM_COLOR_IS_DEFAULT_FG(&cell.fg) && !VTERM_COLOR_IS_DEFAULT_BG(&cell.bg);
}

std::string VtermScreen::row_text(int row) const {
    std::string out;
    for (int col = 1; col <= cols_; ++col) append_utf8(out, glyph(row, col));
    return out;
}

std::string VtermScreen::text() const {
    std::string out;
    for (int row = 1; row <= rows_; ++row) {
        out += row_text(row);
        out += '\n';
    }
    return out;
}

// Rows are searched one at a time, so text that wraps onto the next row is not found.
bool VtermScreen::shows(const std::string& utf8) const {
    for (int row = 1; row <= rows_; ++row)
        if (row_text(row).find(utf8) != std::string::npos) return true;
    return false;
}

int VtermScreen::cursor_row() const {
    VTermPos pos;
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
    return pos.row + 1;
}

int VtermScreen::cursor_col() const {
    VTermPos pos;
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
    return pos.col + 1;
}
