#pragma once
// The command line, read before anything else starts: --help and --version
// answer and end; --directory names the network directory for every mode;
// --door, --telnet, their minutes and the caller's character set are taken
// for the two caller modes; any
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
    // --charset cp437|utf-8|auto: the caller's glyphs; auto asks the caller's
    // terminal. Without it, auto for --telnet and cp437 for --door (a board
    // has chosen for its callers).
    enum class Charset { automatic, cp437, utf8 } charset = Charset::cp437;
    bool charset_given = false;
};

// Reads the arguments into `line`. Gives the exit status when the program is
// to end at once: 0 after the help or the version (1 if standard output
// refused it), 2 after a usage error told to the sysop (on standard error, or
// in the log where standard error is a caller's connection). Nothing when
// the program runs.
std::optional<int> answer_command_line(int argc, char** argv, CommandLine& line);
