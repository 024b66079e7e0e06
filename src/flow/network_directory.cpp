/*
 * Moves the process into another directory while a descriptor keeps the one it left reachable.
 */
#include "flow/network_directory.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "console/sysop_log.h"

namespace {

int started_in = AT_FDCWD;

}  // namespace

bool enter_network_directory(const std::string& dir) {
    // Taken before chdir, after which "." would mean the new directory.
    int start = open(".", O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (start < 0 || chdir(dir.c_str()) != 0) {
        // Saved before close can overwrite errno.
        int err = errno;
        if (start >= 0) close(start);
        tell_sysop(dir + ": the network directory cannot be entered: " + std::strerror(err));
        return false;
    }
    // AT_FDCWD is negative, so a first entry closes nothing.
    if (started_in >= 0) close(started_in);
    started_in = start;
    return true;
}

int start_directory() { return started_in; }

std::string current_directory_path() {
    char buf[4096];
    // A path too long for buf also gives "?".
    return getcwd(buf, sizeof buf) ? std::string(buf) : std::string("?");
}
