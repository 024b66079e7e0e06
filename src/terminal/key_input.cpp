#include "terminal/key_input.h"

#include <cerrno>
#include <poll.h>
#include <unistd.h>

namespace {

int source_fd = -1;

bool readable(int fd) {
    pollfd pfd{fd, POLLIN, 0};
    return poll(&pfd, 1, 0) > 0 && (pfd.revents & (POLLIN | POLLHUP | POLLERR));
}

// Reads one chunk; the end of the input (or a hang-up) ends the source.
void read_chunk(long now_ms) {
    char buf[4096];
    ssize_t n = read(source_fd, buf, sizeof buf);
    if (n > 0) {
        feed_key_bytes(buf, static_cast<std::size_t>(n), now_ms);
    } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
        end_key_feed();
    }
}

}  // namespace

void set_key_source(int fd, bool decode) {
    source_fd = fd;
    start_key_feed(decode);
    if (fd < 0) end_key_feed();
}

int key_source_fd() { return key_feed_ended() ? -1 : source_fd; }
bool key_source_ended() { return key_feed_used_up(); }

int take_arrived_keys(long now_ms, bool read_input) {
    // A full chunk may have more behind it; a few chunks at a time keep a
    // flood of input from starving the screen.
    for (int chunk = 0; read_input && chunk < 16 && !key_feed_ended() && source_fd >= 0 && readable(source_fd); ++chunk)
        read_chunk(now_ms);
    return type_fed_keys(now_ms);
}
