// What the command line hands to the program when it runs: the network
// directory, the door's drop file, the telnet mode and their minutes, as
// given in any of getopt's spellings, and the defaults without them. (The
// answers and refusals are seen from outside, in tests/e2e.)
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "flow/command_line.h"

namespace {

struct HandOverCase {
    std::vector<std::string> args;
    std::string door_file;
    int idle_minutes;
    bool idle_given;
    std::string directory = "";
    bool telnet = false;
    int minutes = 60;
    CommandLine::Charset charset = CommandLine::Charset::cp437;
};

constexpr auto cp437 = CommandLine::Charset::cp437, utf8 = CommandLine::Charset::utf8,
               automatic = CommandLine::Charset::automatic;

const HandOverCase hand_over_cases[] = {
    {{}, "", 5, false},
    {{"-C", "/srv/net"}, "", 5, false, "/srv/net"},
    {{"-C/srv/net"}, "", 5, false, "/srv/net"},
    {{"--directory=net"}, "", 5, false, "net"},
    {{"--dir", "net", "--door", "D"}, "D", 5, false, "net"},
    {{"-C", "a", "-C", "b"}, "", 5, false, "b"},                            // the last one given
    {{"--door", "D", "-C", "--door"}, "D", 5, false, "--door"},             // a directory of that name
    {{"--telnet", "-C", "net"}, "", 5, false, "net", true, 60, automatic},  // the caller's terminal asked
    {{"-C", "net", "--telnet", "--minutes", "1440", "--idle-minutes", "3"}, "", 3, true, "net", true, 1440, automatic},
    {{"--tel", "--min=1", "-C", "n"}, "", 5, false, "n", true, 1, automatic},
    {{"--telnet", "-C", "n", "--charset", "cp437"}, "", 5, false, "n", true, 60, cp437},
    {{"--telnet", "-C", "n", "--charset=UTF-8"}, "", 5, false, "n", true, 60, utf8},
    {{"--telnet", "-C", "n", "--char", "utf8"}, "", 5, false, "n", true, 60, utf8},
    {{"--door", "D", "--charset", "auto"}, "D", 5, false, "", false, 60, automatic},
    {{"--charset", "utf-8", "--door", "D"}, "D", 5, false, "", false, 60, utf8},
    {{"--door", "DOOR32.SYS"}, "DOOR32.SYS", 5, false},
    {{"--door=/bbs/node3/door32.sys"}, "/bbs/node3/door32.sys", 5, false},
    {{"--door", "DOOR32.SYS", "--idle-minutes", "12"}, "DOOR32.SYS", 12, true},
    {{"--idle-minutes=1", "--door", "D"}, "D", 1, true},  // either order
    {{"--idle-minutes", "1440", "--door", "D"}, "D", 1440, true},
    {{"--idle-minutes", "007", "--door", "D"}, "D", 7, true},
    {{"--do", "D", "--idle", "9"}, "D", 9, true},                // unambiguous abbreviations
    {{"--door", "A", "--door", "B"}, "B", 5, false},             // the last one given
    {{"--door", "--idle-minutes"}, "--idle-minutes", 5, false},  // a file of that name
};

// Runs the parser over the arguments, with argv as a program gets it.
std::optional<int> parse(std::vector<std::string> args, CommandLine& line) {
    args.insert(args.begin(), "kestrel");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    return answer_command_line(int(args.size()), argv.data(), line);
}

TEST(CommandLine, HandsTheDirectoryAndCallerOptionsOver) {
    for (const HandOverCase& c : hand_over_cases) {
        std::string name;
        for (const std::string& a : c.args) name += "[" + a + "]";
        CommandLine line;
        EXPECT_EQ(parse(c.args, line), std::nullopt) << name;
        EXPECT_EQ(line.door_file, c.door_file) << name;
        EXPECT_EQ(line.idle_minutes, c.idle_minutes) << name;
        EXPECT_EQ(line.idle_given, c.idle_given) << name;
        EXPECT_EQ(line.directory, c.directory) << name;
        EXPECT_EQ(line.telnet, c.telnet) << name;
        EXPECT_EQ(line.minutes, c.minutes) << name;
        EXPECT_EQ(line.charset, c.charset) << name;
    }
}

}  // namespace
