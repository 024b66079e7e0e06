#include "flow/command_line.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace {

constexpr const char* help_text =
    "Usage: kestrel\n"
    "       kestrel --door FILE [--idle-minutes N]\n"
    "Finds message areas by subject in the list files SUBS.1 to SUBS.5 and\n"
    "SUBS.LST of the current directory. Start it in the network directory;\n"
    "a missing list file is created, empty.\n"
    "\n"
    "  -h, --help          show this help and exit\n"
    "      --version       show the version and exit\n"
    "      --door FILE     run as a door for a bulletin board's caller, on the\n"
    "                      connection that the drop file FILE (DOOR32.SYS) names\n"
    "      --idle-minutes N  end a door after N minutes without a key (default 5)\n"
    "\n"
    "Keys, sound, redirection, terminals and doors: man kestrel\n";

constexpr const char* version_text = "kestrel " KESTREL_VERSION "\n";

int answer(const char* text) {
    // Nothing else is touched: no terminal, no sound, no list file.
    bool written = std::fputs(text, stdout) >= 0;
    return std::fflush(stdout) == 0 && written ? 0 : 1;
}

int complain(const char* what) {
    std::fprintf(stderr, "kestrel: %s\n", what);
    return 2;
}

// A whole number of minutes, 1 to a day's worth.
bool minutes_from(const char* text, int* minutes) {
    if (!text || !*text) return false;
    char* end = nullptr;
    long n = std::strtol(text, &end, 10);
    if (*end || n < 1 || n > 1440 || text[0] == '-' || text[0] == '+' || text[0] == ' ') return false;
    *minutes = static_cast<int>(n);
    return true;
}

}  // namespace

std::optional<int> answer_command_line(int argc, char** argv, CommandLine* options) {
    *options = CommandLine{};
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h") return answer(help_text);
        if (arg == "--version") return answer(version_text);
    }
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        const char* value = nullptr;
        bool door = arg == "--door" || arg.starts_with("--door=");
        bool idle = arg == "--idle-minutes" || arg.starts_with("--idle-minutes=");
        if (!door && !idle) continue;
        if (std::size_t eq = arg.find('='); eq != std::string_view::npos) value = argv[i] + eq + 1;
        else if (i + 1 < argc) value = argv[++i];
        if (door) {
            if (!value || !*value) return complain("--door needs the drop file's name");
            options->door_file = value;
        } else {
            if (!minutes_from(value, &options->idle_minutes))
                return complain("--idle-minutes needs a whole number of minutes from 1 to 1440");
            options->idle_given = true;
        }
    }
    if (options->idle_given && options->door_file.empty()) return complain("--idle-minutes is for a door (--door FILE)");
    return std::nullopt;
}
