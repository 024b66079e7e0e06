#include "flow/command_line.h"

#include <cstdarg>
#include <cstdio>
#include <getopt.h>
#include <string>

#include "console/sysop_log.h"

namespace {

constexpr const char* help_text =
    "Usage: kestrel [-C DIR] [--door FILE | --telnet] [OPTION]...\n"
    "Finds message areas by subject in the list files SUBS.1 to SUBS.5 and\n"
    "SUBS.LST of the network directory (the current one unless -C names it);\n"
    "a missing list file is created, empty.\n"
    "\n"
    "  -h, --help            show this help and exit\n"
    "      --version         show the version and exit\n"
    "  -C, --directory DIR   enter DIR, the network directory, before anything\n"
    "                        else; other relative paths stay as typed\n"
    "      --door FILE       run as a door for a caller of the board, FILE\n"
    "                        being the caller's DOOR32.SYS drop file\n"
    "      --telnet          serve one telnet caller on standard input and\n"
    "                        output, a connected socket from inetd or a systemd\n"
    "                        socket with Accept=yes (needs --directory)\n"
    "      --minutes N       with --telnet: the caller's time limit in minutes\n"
    "                        (1 to 1440, default 60)\n"
    "      --idle-minutes N  with --door or --telnet: end after N minutes\n"
    "                        without a key from the caller (1 to 1440, default 5)\n"
    "      --charset SET     with --door or --telnet: the caller's glyphs as cp437\n"
    "                        or utf-8, or auto: asked of the caller's terminal\n"
    "                        (the default for --telnet; cp437 for --door)\n"
    "\n"
    "List file format, keys, sound, redirection, doors, telnet: man kestrel\n";

constexpr const char* version_text = "kestrel " KESTREL_VERSION "\n";

// The longest idle wait or time limit: a day (the help above says so too). A larger figure is surely a slip, and a
// bound keeps every later sum of seconds or milliseconds well inside an int.
constexpr int most_minutes = 24 * 60;

enum LongOnly { opt_version = 256, opt_door, opt_telnet, opt_minutes, opt_idle, opt_charset };

constexpr option long_options[] = {
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, opt_version},
    {"directory", required_argument, nullptr, 'C'},
    {"door", required_argument, nullptr, opt_door},
    {"telnet", no_argument, nullptr, opt_telnet},
    {"minutes", required_argument, nullptr, opt_minutes},
    {"idle-minutes", required_argument, nullptr, opt_idle},
    {"charset", required_argument, nullptr, opt_charset},
    {nullptr, 0, nullptr, 0},
};

// A usage error ends the program before anything else is touched: the
// reason and the pointer to --help for the sysop, status 2.
[[gnu::format(printf, 1, 2)]] int refuse(const char* format, ...) {
    char reason[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(reason, sizeof reason, format, args);
    va_end(args);
    tell_sysop(reason, "Try 'kestrel --help' for more information.\n");
    return 2;
}

// The option's whole name, "--door" for a --do that getopt took for it.
std::string long_name(int val) {
    for (const option& o : long_options)
        if (o.name && o.val == val) return std::string("--") + o.name;
    return "";
}

// The argument as typed up to any "=value": "--help" for --help=yes.
std::string option_word(const char* arg) {
    std::string word = arg;
    return word.substr(0, word.find('='));
}

// getopt_long, told to stay silent, leaves what went wrong in optopt: 0 for
// an option it does not know at all, a letter for an unknown short option,
// and the value of a known option that was wrongly given or denied a value.
int refuse_option(int c, char** argv) {
    const char letter[] = {char(optopt), 0};
    bool long_form = std::string(argv[optind - 1]).rfind("--", 0) == 0;
    if (c == ':' && !long_form) return refuse("option requires an argument -- '%s'", letter);
    if (c == ':') return refuse("option '%s' requires an argument", long_name(optopt).c_str());
    if (optopt == 0) return refuse("unrecognized option '%s'", argv[optind - 1]);
    if (optopt == 'h' || optopt == opt_version || optopt == opt_telnet)
        return refuse("option '%s' doesn't allow an argument", option_word(argv[optind - 1]).c_str());
    return refuse("invalid option -- '%s'", letter);
}

int answer(const char* text) {
    // Nothing else is touched: no terminal, no sound, no list file.
    bool written = std::fputs(text, stdout) >= 0;
    return std::fflush(stdout) == 0 && written ? 0 : 1;
}

// Digits only, no sign, no space, 1 to most_minutes.
std::optional<int> whole_minutes(const char* text) {
    if (!*text) return std::nullopt;
    int n = 0;
    for (const char* c = text; *c; ++c) {
        if (*c < '0' || *c > '9') return std::nullopt;
        n = n * 10 + (*c - '0');
        if (n > most_minutes) return std::nullopt;
    }
    if (n < 1) return std::nullopt;
    return n;
}

// A character set's name, in any case; utf8 for utf-8 too.
std::optional<CommandLine::Charset> charset_named(const char* text) {
    using Charset = CommandLine::Charset;
    std::string name = text;
    for (char& c : name)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (name == "cp437") return Charset::cp437;
    if (name == "utf-8" || name == "utf8") return Charset::utf8;
    if (name == "auto") return Charset::automatic;
    return std::nullopt;
}

}  // namespace

std::optional<int> answer_command_line(int argc, char** argv, CommandLine& line) {
    // The messages are the program's own, under its own name whatever the
    // path it was started by.
    opterr = 0;
    optind = 0;  // a fresh scan, also when called a second time
    for (int c; (c = getopt_long(argc, argv, ":hC:", long_options, nullptr)) != -1;) {
        switch (c) {
        case 'h':
            return answer(help_text);
        case opt_version:
            return answer(version_text);
        case opt_door:
            // An empty name, as from an unset shell variable, would leave the
            // program to run locally where a door was meant.
            if (!*optarg) return refuse("option '--door' requires a file name");
            line.door_file = optarg;
            break;
        case 'C':
            if (!*optarg) return refuse("option '--directory' requires a directory name");
            line.directory = optarg;
            break;
        case opt_telnet: line.telnet = true; break;
        case opt_minutes:
        case opt_idle:
            if (auto n = whole_minutes(optarg)) {
                (c == opt_idle ? line.idle_minutes : line.minutes) = *n;
                (c == opt_idle ? line.idle_given : line.minutes_given) = true;
                break;
            }
            return refuse("invalid number of minutes '%s' (a whole number from 1 to %d)", optarg, most_minutes);
        case opt_charset:
            if (auto charset = charset_named(optarg)) {
                line.charset = *charset;
                line.charset_given = true;
                break;
            }
            return refuse("invalid character set '%s' (cp437, utf-8 or auto)", optarg);
        default:
            return refuse_option(c, argv);
        }
    }
    if (optind < argc) return refuse("unexpected argument '%s'", argv[optind]);
    if (line.telnet && !line.door_file.empty()) return refuse("--door and --telnet cannot be given together");
    bool caller = line.telnet || !line.door_file.empty();
    if (line.idle_given && !caller) return refuse("--idle-minutes is only for --door or --telnet");
    if (line.charset_given && !caller) return refuse("--charset is only for --door or --telnet");
    if (!line.charset_given) line.charset = line.telnet ? CommandLine::Charset::automatic : CommandLine::Charset::cp437;
    if (line.minutes_given && !line.telnet)
        return refuse(line.door_file.empty() ? "--minutes is only for --telnet"
                                             : "--minutes is only for --telnet (a door's minutes are the drop file's)");
    // inetd and xinetd have no working directory of their own to give.
    if (line.telnet && line.directory.empty()) return refuse("--telnet requires --directory, the network directory");
    return std::nullopt;
}
