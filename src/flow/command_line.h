#pragma once
// The command line, read before anything else starts: --help and --version
// answer and end; --directory names the network directory for every mode;
// --door, --telnet and their minutes are taken for the two caller modes; any
// other argument is a usage error, refused as GNU programs refuse one.

#include <optional>
#include <string>

// What the arguments asked for, when the program is to run.
struct CommandLine {
    std::string directory;   // --directory DIR, -C DIR: entered first; empty: stay where started
    std::string door_file;   // --door FILE: the drop file; empty for the local program
    bool telnet = false;     // --telnet: one telnet caller on standard input and output
    int minutes = 60;        // --minutes N: a --telnet caller's time limit
    bool minutes_given = false;
    int idle_minutes = 5;    // --idle-minutes N: the caller's keyless minutes before the end
    bool idle_given = false;
};

// Reads the arguments into `line`. Gives the exit status when the program is
// to end at once: 0 after the help or the version (1 if standard output
// refused it), 2 after a usage error told to the sysop (on standard error, or
// in the log where standard error is a caller's connection). Nothing when
// the program runs.
std::optional<int> answer_command_line(int argc, char** argv, CommandLine& line);
