#pragma once
// The command line, read before anything else starts: --help and --version
// answer and end; --door and --idle-minutes are taken for the door mode; any
// other argument is a usage error, refused as GNU programs refuse one.

#include <optional>
#include <string>

// What the arguments asked for, when the program is to run.
struct CommandLine {
    std::string door_file;   // --door FILE: the drop file; empty for the local program
    int idle_minutes = 5;    // --idle-minutes N: the caller's keyless minutes before the end
    bool idle_given = false;
};

// Reads the arguments into `line`. Gives the exit status when the program is
// to end at once: 0 after the help or the version (1 if standard output
// refused it), 2 after a usage error written on standard error. Nothing when
// the program runs.
std::optional<int> answer_command_line(int argc, char** argv, CommandLine& line);
