#include <cerrno>
#include <fcntl.h>

#include "door/door.h"
#include "terminal/terminal.h"
#include "flow/closing.h"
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

// A bulletin board's caller on the connection the drop file names, in place
// of the terminal; the same program runs there. A refused drop file is
// status 2, before anything is touched.
int run_door(const CommandLine& options) {
    DoorSettings settings;
    settings.drop_file = options.door_file;
    settings.idle_minutes = options.idle_minutes;
    settings.time_up = show_closing_screen;
    if (!open_door(settings)) return 2;
    int rc = run_kestrel();
    close_door();
    return rc;
}

}  // namespace

int main(int argc, char** argv) {
    fill_closed_standard_descriptors();
    CommandLine line;
    if (auto status = answer_command_line(argc, argv, line)) return *status;
    if (!line.door_file.empty()) return run_door(line);
    open_terminal();
    int rc = run_kestrel();
    close_terminal();
    return rc;
}
