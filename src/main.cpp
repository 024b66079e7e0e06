#include <cerrno>
#include <exception>
#include <fcntl.h>

#include "console/program_end.h"
#include "console/sysop_log.h"
#include "door/door.h"
#include "door/telnet_service.h"
#include "terminal/terminal.h"
#include "flow/end_closing_screen.h"
#include "flow/command_line.h"
#include "flow/program_run.h"
#include "flow/network_directory.h"
#include "flow/search_state.h"

namespace {

CallerCharset caller_charset(CommandLine::Charset charset) {
    switch (charset) {
        case CommandLine::Charset::automatic: return CallerCharset::automatic;
        case CommandLine::Charset::utf8: return CallerCharset::utf8;
        case CommandLine::Charset::cp437: break;
    }
    return CallerCharset::cp437;
}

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
    settings.start_directory = start_directory();
    settings.idle_minutes = options.idle_minutes;
    settings.charset = caller_charset(options.charset);
    settings.time_up = show_closing_screen;
    try {
        if (!open_door(settings)) return 2;
    } catch (const ProgramEnd&) {
        // The caller had hung up before the door's first byte: a quiet end.
        close_door();
        return 0;
    }
    int rc = run_kestrel();
    close_door();
    return rc;
}

// One telnet caller on standard input and output, as inetd and systemd's
// Accept=yes hand it over: the door's session with no drop file, two lines
// in the log. Anything but a connected stream socket is status 2, with
// nothing sent; a caller who reset the connection before the program came
// to it is a hang-up.
int run_telnet(const CommandLine& options) {
    TelnetConnection connection = telnet_connection();
    if (connection == TelnetConnection::refused) return 2;
    begin_call(current_directory_path());
    if (connection == TelnetConnection::caller_gone) {
        log_call_end(EndKind::output_closed, 0);
        return 0;
    }
    DoorSettings settings;
    settings.idle_minutes = options.idle_minutes;
    settings.charset = caller_charset(options.charset);
    settings.time_up = show_closing_screen;
    int rc = 0;
    try {
        open_telnet_door(settings, options.minutes);
        // The start, with what the caller's terminal was taken for, is
        // logged while the caller is on, before any search.
        log_call_start(caller_summary());
        rc = run_kestrel();
    } catch (const ProgramEnd& end) {
        // The caller had hung up before the first byte: a quiet end.
        last_end = end.kind;
    }
    close_door();
    log_call_end(last_end, searches_made);
    return rc;
}

// No exception leaves the program. One that nothing took ends a local run
// through the fatal report and gives the terminal back; it ends a door with
// status 1 and its line given back.
int last_resort(bool door) {
    const char* what = "an unknown failure";
    try {
        throw;
    } catch (const std::exception& e) {
        what = e.what();
    } catch (...) {
    }
    if (door) return end_door_by_last_resort(what);
    int rc = end_by_last_resort();
    try {
        close_terminal();
    } catch (...) {
    }
    return rc;
}

}  // namespace

int main(int argc, char** argv) {
    fill_closed_standard_descriptors();
    note_standard_error();
    CommandLine line;
    try {
        if (auto status = answer_command_line(argc, argv, line)) return *status;
        if (line.telnet) open_sysop_log();
        if (!line.directory.empty() && !enter_network_directory(line.directory)) return 2;
        if (line.telnet) return run_telnet(line);
        if (!line.door_file.empty()) return run_door(line);
        open_terminal();
        int rc = run_kestrel();
        close_terminal();
        return rc;
    } catch (...) {
        try {
            int rc = last_resort(!line.door_file.empty() || line.telnet);
            if (line.telnet) log_call_end(EndKind::fatal_report, searches_made);
            return rc;
        } catch (...) {
            return 1;
        }
    }
}
