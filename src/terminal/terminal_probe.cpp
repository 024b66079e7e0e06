/*
 * Decides whether a terminal takes UTF-8 by writing a two-byte glyph and seeing how far the cursor
 * moved. What arrives during the wait piles up in the caller's buffer, which is searched again
 * after each read, so a report split over two reads is still found. Keys typed meanwhile stay
 * there.
 */
#include "terminal/terminal_probe.h"

#include <cerrno>
#include <poll.h>
#include <unistd.h>

#include "terminal/key_input.h"
#include "terminal/tty.h"

namespace {

// Reads digits at bytes[at...]; false when there are none.
bool read_number(const Bytes& bytes, std::size_t& at, int* n) {
    std::size_t start = at;
    long value = 0;
    // Digits past the cap are consumed but not counted, so value stays below 1000000 and fits an
    // int.
    for (; at < bytes.size() && bytes[at] >= '0' && bytes[at] <= '9'; ++at)
        if (value < 100000) value = value * 10 + (bytes[at] - '0');
    *n = static_cast<int>(value);
    return at > start;
}

}  // namespace

bool take_cursor_report(Bytes& bytes, int* col) {
    for (std::size_t start = bytes.find("\x1b["); start != Bytes::npos; start = bytes.find("\x1b[", start + 1)) {
        std::size_t at = start + 2;
        int row = 0, column = 0;
        if (!read_number(bytes, at, &row) || at >= bytes.size() || bytes[at] != ';') continue;
        ++at;
        if (!read_number(bytes, at, &column) || at >= bytes.size() || bytes[at] != 'R') continue;
        bytes.erase(start, at + 1 - start);
        *col = column;
        return true;
    }
    return false;
}

bool terminal_takes_utf8(int fd, Bytes* typed) {
    // U+00E9 as C3 A9: neither byte is a C1 control in an 8-bit terminal.
    const char probe[] = "\x1b[H\xc3\xa9\x1b[6n";
    if (!write_all(fd, probe, sizeof probe - 1)) return false;
    long deadline = monotonic_ms() + probe_timeout_ms;
    int col = 0;
    for (;;) {
        // The glyph starts in column 1, so a single cell leaves the cursor in column 2.
        if (take_cursor_report(*typed, &col)) return col == 2;
        long left = deadline - monotonic_ms();
        if (left <= 0) return false;
        pollfd pfd{fd, POLLIN, 0};
        // A timeout or an interrupted poll goes round again, where the deadline ends the wait.
        if (poll(&pfd, 1, static_cast<int>(left)) <= 0) continue;
        char buf[256];
        ssize_t n = read(fd, buf, sizeof buf);
        if (n > 0) typed->append(buf, static_cast<std::size_t>(n));
        else if (n == 0 || (errno != EINTR && errno != EAGAIN)) return false;
    }
}
