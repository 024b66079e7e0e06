#pragma once
// The terminal layer: takes over the controlling terminal (or standard input
// and output where they are redirected), fills in the console hooks, draws the
// screen model and feeds the type-ahead. With no terminal it does nothing and
// the model works alone.

void open_terminal();

// Sends the last frame, puts the cursor where the model has it with the shape
// it had at start, and gives back the terminal's settings. Safe to call twice.
void close_terminal();
