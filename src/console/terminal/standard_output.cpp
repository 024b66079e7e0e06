#include "console/terminal/standard_output.h"

#include <cerrno>
#include <csignal>
#include <ctime>

#include "console/console_hooks.h"
#include "console/failure.h"
#include "console/program_end.h"
#include "console/terminal/tty.h"

namespace {

constexpr std::size_t flush_at = 1 << 16;
Bytes buffered;
bool dropped = false;  // standard error refused the report as well: nothing more goes out

// Writes the bytes to standard output with SIGPIPE held back, so that a
// reader that has gone shows as EPIPE here rather than killing the program.
// The signal that write raised is taken back; one sent from outside stays.
int write_standard_output(const Bytes& bytes) {
    sigset_t pipe_only, before, pending;
    sigemptyset(&pipe_only);
    sigaddset(&pipe_only, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe_only, &before);
    sigpending(&pending);
    bool already = sigismember(&pending, SIGPIPE) == 1;
    int err = write_all(1, bytes.data(), bytes.size()) ? 0 : errno;
    if (err == EPIPE && !already) {
        timespec now{0, 0};
        sigtimedwait(&pipe_only, nullptr, &now);
    }
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    return err;
}

}  // namespace

void text_to_standard_output(const Bytes& bytes) {
    if (dropped) return;
    buffered += bytes;
    if (buffered.size() >= flush_at) flush_standard_output();
}

void flush_standard_output() {
    // Once standard output has failed, only the fatal report follows; it is
    // kept for standard error until the terminal has been given back.
    if (buffered.empty() || output_lost) return;
    int err = write_standard_output(buffered);
    buffered.clear();
    if (err == 0) return;
    // The reader has gone: nobody is left to tell, and the end is quiet.
    if (err == EPIPE) {
        dropped = true;
        throw ProgramEnd{EndKind::output_closed};
    }
    output_lost = true;
    raise_failure(57);
}

void flush_lost_output_to_standard_error() {
    if (!output_lost || dropped || buffered.empty()) return;
    if (!write_all(2, buffered.data(), buffered.size())) dropped = true;
    buffered.clear();
}
