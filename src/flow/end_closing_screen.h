#pragma once
// The thank-you screen. Ends the program (throws ProgramEnd), leaving the
// screen standing with the cursor at row 23, column 1.

[[noreturn]] void show_closing_screen();
