/*
 * Runs the program between opening and closing the terminal, unless the command line already
 * yields an exit status.
 */
#include "console/terminal/terminal.h"
#include "flow/command_line.h"
#include "flow/entry.h"

int main(int argc, char** argv) {
    if (auto status = answer_command_line(argc, argv)) return *status;
    open_terminal();
    int rc = run_kestrel();
    close_terminal();
    return rc;
}
