#pragma once
// The program's ends unwind to main as this exception, so that every end
// closes the file, stops the tone player and gives back the terminal.

enum class EndKind {
    normal,        // after the closing screen
    input_ended,   // redirected standard input ran out at a key wait
    output_closed, // the reader of standard output has gone
    fatal_report,  // the report is written; the key prompt follows
    break_exit,    // "*Break*" is written; the key prompt follows
};

struct ProgramEnd {
    EndKind kind;
};
