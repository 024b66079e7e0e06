#include "flow/command_line.h"

#include <cstdio>
#include <string_view>

namespace {

constexpr const char* help_text =
    "Usage: kestrel\n"
    "Finds message areas by subject in the list files SUBS.1 to SUBS.5 and\n"
    "SUBS.LST of the current directory. Start it in the network directory;\n"
    "it takes no arguments, and a missing list file is created, empty.\n"
    "\n"
    "  -h, --help     show this help and exit\n"
    "      --version  show the version and exit\n"
    "\n"
    "Keys, sound, redirection and terminals: man kestrel\n";

constexpr const char* version_text = "kestrel " KESTREL_VERSION "\n";

}  // namespace

std::optional<int> answer_command_line(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        const char* text = arg == "--help" || arg == "-h" ? help_text
                           : arg == "--version"           ? version_text
                                                          : nullptr;
        if (!text) continue;
        // Nothing else is touched: no terminal, no sound, no list file.
        bool written = std::fputs(text, stdout) >= 0;
        return std::fflush(stdout) == 0 && written ? 0 : 1;
    }
    return std::nullopt;
}
