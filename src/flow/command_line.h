#pragma once
// The arguments: the two a user tries first are answered before anything
// else starts; --door and --idle-minutes say how a bulletin board runs the
// program for a caller. Every other argument is ignored.

#include <optional>
#include <string>

struct CommandLine {
    std::string door_file;  // non-empty: run as a door with this drop file
    int idle_minutes = 5;   // a door's caller may leave the keys alone this long
    bool idle_given = false;
};

// Prints the help or the version for --help, -h or --version, or a complaint
// about --door or --idle-minutes without a proper value, and gives the exit
// status; nothing when the program runs, with *options filled in.
std::optional<int> answer_command_line(int argc, char** argv, CommandLine* options);
