#pragma once
// The key line on row 25: ten 8-column fields numbered 1 to 10, shown while
// screen.key_line is on. Line entry switches it with Ctrl+T (toggle_key_line
// in screen.h).

// Writes the ten fields over row 25 in the current attribute.
void draw_key_line();

// At the program's end: a key line that is on goes off and row 25 is blanked.
void end_key_line();
