#include "console/sysop_log.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// Facility daemon (3); severities error (3) and info (6).
constexpr int daemon_error = 3 * 8 + 3, daemon_info = 3 * 8 + 6;
constexpr const char* default_log = "/dev/log";

bool stderr_is_caller = false;
int log_fd = -1;
std::string log_path;

// The log's socket, connected once it is there; false while it is not.
bool connect_log() {
    if (log_fd >= 0) return true;
    sockaddr_un addr{};
    if (log_path.empty() || log_path.size() >= sizeof addr.sun_path) return false;
    addr.sun_family = AF_UNIX;
    log_path.copy(addr.sun_path, sizeof addr.sun_path - 1);
    log_fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (log_fd >= 0 && connect(log_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) return true;
    if (log_fd >= 0) close(log_fd);
    log_fd = -1;
    return false;
}

// One syslog line as syslog(3) sends it: "<priority>Mmm dd hh:mm:ss
// kestrel[pid]: text". A log daemon that restarted is connected again once.
void send_to_log(int priority, const std::string& text) {
    if (log_path.empty()) return;
    char stamp[32] = "";
    std::time_t now = std::time(nullptr);
    std::tm local{};
    if (localtime_r(&now, &local)) std::strftime(stamp, sizeof stamp, "%b %e %H:%M:%S", &local);
    char head[96];
    std::snprintf(head, sizeof head, "<%d>%s kestrel[%d]: ", priority, stamp, static_cast<int>(getpid()));
    std::string line = head + text;
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!connect_log()) return;
        if (send(log_fd, line.data(), line.size(), MSG_NOSIGNAL) >= 0) return;
        close(log_fd);
        log_fd = -1;
    }
}

}  // namespace

void note_standard_error() {
    struct stat in {
    }, err{};
    stderr_is_caller = fstat(0, &in) == 0 && fstat(2, &err) == 0 && S_ISSOCK(in.st_mode) && in.st_dev == err.st_dev &&
                       in.st_ino == err.st_ino;
    if (stderr_is_caller) open_sysop_log();
}

void open_sysop_log() {
    if (!log_path.empty()) return;
    // Test seam only: see the header.
    const char* seam = std::getenv("KESTREL_TEST_LOG_SOCKET");
    log_path = seam && *seam ? seam : default_log;
    connect_log();
}

void tell_sysop(const std::string& message, const char* more) {
    if (!stderr_is_caller) std::fprintf(stderr, "kestrel: %s\n%s", message.c_str(), more);
    send_to_log(daemon_error, message);
}

void log_for_sysop(const std::string& line) { send_to_log(daemon_info, line); }
