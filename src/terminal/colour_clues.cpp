#include "terminal/colour_clues.h"

#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "terminal/terminfo_entry.h"

namespace {

// Entries are a few kilobytes; the extended format caps them at 32 KiB.
constexpr std::size_t entry_limit = 32768;

std::string variable(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// The first entry file found, as far as it goes; empty where there is none.
std::string read_terminfo_entry(const std::string& term) {
    for (const std::string& place :
         terminfo_places(term, std::getenv("TERMINFO"), std::getenv("HOME"), std::getenv("TERMINFO_DIRS"))) {
        int fd = open(place.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0) continue;
        struct stat st;
        std::string bytes;
        if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
            bytes.resize(entry_limit);
            std::size_t got = 0;
            for (ssize_t n; got < entry_limit && (n = read(fd, bytes.data() + got, entry_limit - got)) > 0;)
                got += n;
            bytes.resize(got);
        }
        close(fd);
        if (!bytes.empty()) return bytes;
    }
    return {};
}

}  // namespace

ColourClues colour_clues_from_environment() {
    ColourClues clues;
    clues.colorterm = variable("COLORTERM");
    clues.term = variable("TERM");
    // An empty variable counts as unset, as a shell's `STY= kestrel` means.
    clues.sty = !variable("STY").empty();
    clues.tmux = !variable("TMUX").empty();
    std::string entry = read_terminfo_entry(clues.term);
    clues.terminfo_rgb = terminfo_declares(entry, "RGB") || terminfo_declares(entry, "Tc");
    return clues;
}
