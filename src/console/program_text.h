#pragma once
// Program text: what the program writes at the cursor. It goes to the screen,
// or, with standard output redirected, to the redirected output instead (see
// redirected_output.h), so that neither of the two knows the other.
#include "console/bytes.h"

void put_text(const Bytes& s);
void put_line(const Bytes& s);
void line_end();                  // as put_line of the empty text
// Line entry's prompt: as put_text without the fit rule.
void put_prompt(const Bytes& s);

// The redirected output's column count back to 1 and the screen to its state
// at start: a fresh run's console text.
void reset_program_text();
