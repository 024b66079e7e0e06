#include "console/screen.h"

ScreenState screen;

void reset_screen() { screen = ScreenState{}; }
void clear_screen() {}
void set_colour(int, int) {}
void move_cursor(int, int) {}
void put_text(const Bytes&) {}
void put_line(const Bytes&) {}
void line_end() {}
void put_glyphs(const Bytes&) {}
void cursor_back() {}
void show_cursor(CursorShape) {}
void sound_bell() {}
void toggle_key_line() {}
