#pragma once
// The program takes no arguments; the two a user tries first are answered
// before anything else starts, and every other argument is ignored.

#include <optional>

// Prints the help or the version for --help, -h or --version and gives the
// exit status; nothing when there is nothing to answer and the program runs.
std::optional<int> answer_command_line(int argc, char** argv);
