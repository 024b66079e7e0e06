#include "terminal/standard_output.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <thread>

#include "console/console_hooks.h"
#include "console/failure.h"
#include "console/program_end.h"
#include "console/signal_free_thread.h"
#include "terminal/tty.h"

namespace {

// A write of 256 KiB: what a write costs the kernel beside its bytes is paid
// a quarter as often as at 64 KiB, and the buffer still stays in a core's
// cache.
constexpr std::size_t flush_at = 1 << 18;
// Beyond flush_at, room for the largest piece handed out in place. Two
// buffers: where the program may run on two cores, one is written by the
// writer thread while the other fills.
char buffers[2][flush_at + standard_output_room_limit];
char* buffered = buffers[0];
std::size_t buffered_size = 0;
char nowhere[standard_output_room_limit];  // room for text that is dropped
// The end of the room last handed out in the buffer, nullptr when there is
// none: while console_hooks.text_end still stands there, the room is ours
// and text_at tells how much of it was kept.
char* room_end = nullptr;
bool dropped = false;  // standard error refused the report as well: nothing more goes out

// Writes the bytes to standard output with SIGPIPE held back, so that a
// reader that has gone shows as EPIPE here rather than killing the program.
// The signal that write raised is taken back; one sent from outside stays.
int write_standard_output(const char* data, std::size_t size) {
    sigset_t pipe_only, before, pending;
    sigemptyset(&pipe_only);
    sigaddset(&pipe_only, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe_only, &before);
    sigpending(&pending);
    bool already = sigismember(&pending, SIGPIPE) == 1;
    int err = write_all(1, data, size) ? 0 : errno;
    if (err == EPIPE && !already) {
        timespec now{0, 0};
        sigtimedwait(&pipe_only, nullptr, &now);
    }
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    return err;
}

// A write refused with err ends the program: the reader has gone (EPIPE),
// and nobody is left to tell, so the end is quiet; any other refusal is the
// fatal report of 57.
[[noreturn]] void end_on_write_failure(int err) {
    if (err == EPIPE) {
        dropped = true;
        throw ProgramEnd{EndKind::output_closed};
    }
    output_lost = true;
    raise_failure(57);
}

void send(const char* data, std::size_t size) {
    if (int err = write_standard_output(data, size)) end_on_write_failure(err);
}

// What was kept in the room joins the buffer, and the room ends: anything
// that moves the buffer's end comes here first, so no kept text is lost or
// sent out of turn.
void settle_room() {
    if (room_end && console_hooks.text_end == room_end) {
        buffered_size = static_cast<std::size_t>(console_hooks.text_at - buffered);
        console_hooks.text_at = console_hooks.text_end = nullptr;
    }
    room_end = nullptr;
}

// Text written to this room is dropped.
char* room_nowhere(std::size_t size) {
    console_hooks.text_at = nowhere;
    console_hooks.text_end = nowhere + size;
    return nowhere;
}

// The writer thread: a full buffer is handed to it and written there while
// the program fills the other. Every wait, end or failure first waits for it,
// so what goes out and when the program may wait are as if written at once;
// a failed write is found at the next hand-over or wait and raised there, the
// text made since never written, as if the program had stopped at it.
enum class Writer { none, idle, busy, off };
Writer writer = Writer::none;
std::atomic<bool> handed{false};  // a buffer waits for the writer or is being written
const char* handed_data = nullptr;
std::size_t handed_size = 0;
int handed_error = 0;

// The writer, on a thread that takes no signal sent to the program (SIGXFSZ
// is ignored, so a too big file is EFBIG).
void write_handed() {
    for (;;) {
        handed.wait(false, std::memory_order_acquire);
        if (handed_error == 0) handed_error = write_standard_output(handed_data, handed_size);
        handed.store(false, std::memory_order_release);
        handed.notify_one();
    }
}

// One core only: a second thread could only take turns with the program.
bool writer_worth_it() {
    cpu_set_t cpus;
    return sched_getaffinity(0, sizeof cpus, &cpus) == 0 && CPU_COUNT(&cpus) > 1;
}

// The writer done with what it was given; a write of it that failed ends
// the program here, as send does.
void writer_done() {
    if (writer != Writer::busy) return;
    handed.wait(true, std::memory_order_acquire);
    writer = Writer::idle;
    if (int err = handed_error) {
        buffered_size = 0;
        end_on_write_failure(err);
    }
}

// The full buffer goes out; written by the writer thread where there is one.
void hand_over() {
    writer_done();
    if (buffered_size == 0 || output_lost || dropped) return;
    if (writer == Writer::none) {
        writer = Writer::off;
        if (writer_worth_it()) {
            try {
                signal_free_thread(write_handed).detach();
                writer = Writer::idle;
            } catch (const std::system_error&) {
            }
        }
    }
    if (writer == Writer::off) {
        std::size_t size = buffered_size;
        buffered_size = 0;
        return send(buffered, size);
    }
    handed_data = buffered;
    handed_size = buffered_size;
    writer = Writer::busy;
    handed.store(true, std::memory_order_release);
    handed.notify_one();
    buffered = buffered == buffers[0] ? buffers[1] : buffers[0];
    buffered_size = 0;
}

}  // namespace

void text_to_standard_output(const Bytes& bytes) {
    if (dropped) return;
    settle_room();
    if (buffered_size + bytes.size() > sizeof buffers[0]) flush_standard_output();
    if (buffered_size + bytes.size() > sizeof buffers[0]) {
        // A text as big as the buffer goes out whole; after a failure only
        // the fatal report follows, and what the buffer cannot hold is lost.
        if (!output_lost) send(bytes.data(), bytes.size());
        return;
    }
    std::memcpy(buffered + buffered_size, bytes.data(), bytes.size());
    buffered_size += bytes.size();
    if (buffered_size >= flush_at) hand_over();
}

char* standard_output_room(std::size_t size) {
    settle_room();
    // Once everything is dropped, one room of scrap takes it all.
    if (dropped) return room_nowhere(standard_output_room_limit);
    if (size > standard_output_room_limit) return room_nowhere(0);
    if (buffered_size + size > flush_at) hand_over();
    // After a failure the buffer only fills; what it cannot hold is lost.
    if (buffered_size + size > sizeof buffers[0]) return room_nowhere(0);
    // The room runs to flush_at, so that writes stay flush_at bytes or just
    // under; a room asked for past it (after a failure) holds just the size.
    room_end = buffered + std::max(flush_at, buffered_size + size);
    console_hooks.text_at = buffered + buffered_size;
    console_hooks.text_end = room_end;
    return console_hooks.text_at;
}

void standard_output_kept(std::size_t size) { console_hooks.text_at += size; }

void flush_standard_output() {
    // Once standard output has failed, only the fatal report follows; it is
    // kept for standard error until the terminal has been given back.
    settle_room();
    writer_done();
    if (buffered_size == 0 || output_lost || dropped) return;
    std::size_t size = buffered_size;
    buffered_size = 0;
    send(buffered, size);
}

void flush_lost_output_to_standard_error() {
    settle_room();
    // The writer is idle here: the failure was found waiting for it.
    if (!output_lost || dropped || buffered_size == 0) return;
    if (!write_all(2, buffered, buffered_size)) dropped = true;
    buffered_size = 0;
}
