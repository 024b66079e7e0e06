/*
 * Decides whether descriptors 0 and 1 are a caller's connection, and writes one log line when a
 * call starts and another when it ends. telnet_connection sorts each descriptor with what_is and
 * refuses in the words of words_for. begin_call fills the four variables that the log functions
 * share, so it has to run before log_call_start, which would otherwise log an empty caller.
 * log_call_end copes without it, and writes the start line itself where a begun call still lacks
 * one.
 */
#include "door/telnet_service.h"

#include <arpa/inet.h>
#include <cstdio>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "backend/key_feed.h"
#include "console/sysop_log.h"
#include "door/door_line.h"

namespace {

std::string caller;  // the address and port, for both lines
std::string network_directory;
bool start_logged = false;
long started_ms = 0;

// What a descriptor is, for --telnet: a connected stream socket is what is
// needed, one whose caller has already reset it is a hang-up, and anything
// else is refused in the words of words_for.
enum class Found {
    connection,
    gone,
    closed,
    terminal,
    file,
    pipe,
    directory,
    device,
    listening,
    datagram,
    unconnected
};

// The words of a refusal for what was found.
const char* words_for(Found found) {
    switch (found) {
        case Found::connection:
        case Found::gone: break;
        case Found::closed: return "closed";
        case Found::terminal: return "a terminal";
        case Found::file: return "a file";
        case Found::pipe: return "a pipe";
        case Found::directory: return "a directory";
        case Found::device: return "a device";
        case Found::listening: return "a listening socket";
        case Found::datagram: return "a datagram socket";
        case Found::unconnected: return "a socket with no caller connected";
    }
    return "";
}

// The order matters: a closed descriptor has no type to test, and a terminal is a character
// device, which would come out as "a device" if the socket test ran first.
Found what_is(int fd) {
    struct stat st {};
    if (fstat(fd, &st) != 0) return Found::closed;
    if (isatty(fd)) return Found::terminal;
    if (S_ISREG(st.st_mode)) return Found::file;
    if (S_ISFIFO(st.st_mode)) return Found::pipe;
    if (S_ISDIR(st.st_mode)) return Found::directory;
    if (!S_ISSOCK(st.st_mode)) return Found::device;
    switch (telnet_handle(fd)) {
        case TelnetHandle::connection: return Found::connection;
        case TelnetHandle::listening: return Found::listening;
        case TelnetHandle::not_stream: return Found::datagram;
        // Reset before the program came to it, as the door takes one too.
        case TelnetHandle::hung_up: return Found::gone;
        case TelnetHandle::standard_io:
        case TelnetHandle::not_open: break;
    }
    return Found::unconnected;
}

// "192.0.2.7 port 40312"; an IPv4 caller on an IPv6 socket as IPv4.
std::string peer_of(int fd) {
    sockaddr_storage peer{};
    socklen_t len = sizeof peer;
    // This fails for a caller who has already reset the connection, and the log line then gets a
    // phrase in place of the address.
    if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &len) != 0) return "an unknown address";
    char text[INET6_ADDRSTRLEN] = "";
    int port = 0;
    if (peer.ss_family == AF_INET) {
        const auto* in = reinterpret_cast<const sockaddr_in*>(&peer);
        inet_ntop(AF_INET, &in->sin_addr, text, sizeof text);
        port = ntohs(in->sin_port);
    } else if (peer.ss_family == AF_INET6) {
        const auto* in6 = reinterpret_cast<const sockaddr_in6*>(&peer);
        // A mapped address keeps the IPv4 one in the last 4 of its 16 bytes, so it is read from
        // byte 12 on and shown in dotted form.
        if (IN6_IS_ADDR_V4MAPPED(&in6->sin6_addr)) inet_ntop(AF_INET, &in6->sin6_addr.s6_addr[12], text, sizeof text);
        else inet_ntop(AF_INET6, &in6->sin6_addr, text, sizeof text);
        port = ntohs(in6->sin6_port);
    } else {
        return "a local socket";
    }
    return std::string(text) + " port " + std::to_string(port);
}

}  // namespace

TelnetConnection telnet_connection() {
    const char* names[] = {"standard input", "standard output"};
    // Both descriptors have to pass, and the first that does not settles the result.
    for (int fd = 0; fd <= 1; ++fd) {
        const Found found = what_is(fd);
        if (found == Found::connection) continue;
        // Nothing is told to the sysop here: a caller who hung up early is no mistake in the
        // set-up.
        if (found == Found::gone) return TelnetConnection::caller_gone;
        // A listening socket is what a systemd socket without Accept=yes
        // (or inetd's wait) hands over.
        tell_sysop(std::string("--telnet: ") + names[fd] + " is " + words_for(found) +
                   "; it needs one caller's connection, a connected stream socket" +
                   (found == Found::listening ? " (Accept=yes for a systemd socket, nowait for inetd)"
                                              : ", as inetd, xinetd or a systemd socket with Accept=yes give it"));
        return TelnetConnection::refused;
    }
    return TelnetConnection::usable;
}

void begin_call(const std::string& directory) {
    // Read now and kept, because the socket may no longer give the address once the caller has
    // hung up.
    caller = peer_of(0);
    network_directory = directory;
    start_logged = false;
    started_ms = monotonic_ms();
}

void log_call_start(const std::string& terminal) {
    if (start_logged) return;
    start_logged = true;
    log_for_sysop("call from " + caller + ", network directory " + network_directory +
                  (terminal.empty() ? "" : ", " + terminal));
}

void log_call_end(EndKind kind, int searches) {
    // The comma puts both assignments under the if: with no call begun, the length counts from
    // this moment and comes out as 0:00:00.
    if (caller.empty()) caller = peer_of(0), started_ms = monotonic_ms();
    if (!network_directory.empty()) log_call_start("");
    // Adding 500 rounds to the nearest second: 3725600 ms gives 3726, printed as 1:02:06.
    long seconds = (monotonic_ms() - started_ms + 500) / 1000;
    char length[64];
    std::snprintf(length, sizeof length, "%ld:%02ld:%02ld", seconds / 3600, seconds / 60 % 60, seconds % 60);
    log_for_sysop("call from " + caller + " ended: " + call_end_name(kind, door_end()) + ", after " + length + ", " +
                  std::to_string(searches) + (searches == 1 ? " search" : " searches"));
}

// The door's cause wins, so a time limit is logged as one whatever kind says. With DoorEnd::none
// the program's end decides, and there input_ended and output_closed both count as a hang-up.
const char* call_end_name(EndKind kind, DoorEnd door) {
    switch (door) {
        case DoorEnd::time_limit: return "time limit";
        case DoorEnd::idle_limit: return "idle limit";
        case DoorEnd::hang_up: return "hang-up";
        case DoorEnd::refused_write: return "refused write";
        case DoorEnd::none: break;
    }
    switch (kind) {
        case EndKind::normal: return "closing screen";
        case EndKind::break_exit: return "break exit";
        case EndKind::fatal_report: return "fatal report";
        case EndKind::input_ended:
        case EndKind::output_closed: break;
    }
    return "hang-up";
}
