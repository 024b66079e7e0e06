#include <cerrno>
#include <fcntl.h>

#include "terminal/terminal.h"
#include "flow/command_line.h"
#include "flow/entry.h"

namespace {

// A closed standard descriptor would be taken by the next file opened (the
// terminal, a list file, the signal pipe), and what is meant for standard
// input or output would meet that file instead. /dev/null stands in for it:
// nothing to read, and text sent there goes nowhere. Done in order from 0, so
// each open takes the descriptor it is meant for.
void fill_closed_standard_descriptors() {
    for (int fd = 0; fd <= 2; ++fd)
        if (fcntl(fd, F_GETFD) < 0 && errno == EBADF) open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
}

}  // namespace

int main(int argc, char** argv) {
    fill_closed_standard_descriptors();
    CommandLine line;
    if (auto status = answer_command_line(argc, argv, line)) return *status;
    // The door mode starts here when line.door_file names a drop file: its
    // back end in place of the terminal, line.idle_minutes its idle limit.
    // Until it is built the local program runs.
    open_terminal();
    int rc = run_kestrel();
    close_terminal();
    return rc;
}
