/*
 * Sends the question, then gathers input until the answer turns up in it or the deadline passes;
 * silence counts as no.
 */
#include "terminal/terminal_probe.h"

#include <cerrno>
#include <poll.h>
#include <unistd.h>

#include "backend/cursor_reports.h"
#include "backend/key_feed.h"
#include "terminal/tty.h"

bool terminal_takes_utf8(int fd, Bytes* typed) {
    if (!write_all(fd, utf8_question, sizeof utf8_question - 1)) return false;
    long deadline = monotonic_ms() + utf8_question_timeout_ms;
    bool utf8 = false;
    for (;;) {
        // Looked at before the clock, so an answer in the last bytes read still counts after the
        // deadline.
        if (take_utf8_answer(*typed, &utf8)) return utf8;
        long left = deadline - monotonic_ms();
        if (left <= 0) return false;
        pollfd pfd{fd, POLLIN, 0};
        // A signal or timeout goes round again with the time left reckoned anew, so interruptions
        // never lengthen the wait.
        if (poll(&pfd, 1, static_cast<int>(left)) <= 0) continue;
        char buf[256];
        ssize_t n = read(fd, buf, sizeof buf);
        if (n > 0) typed->append(buf, static_cast<std::size_t>(n));
        else if (n == 0 || (errno != EINTR && errno != EAGAIN)) return false;
    }
}
