#include "flow/file_channel.h"

#include <cerrno>
#include <string>

#include <fcntl.h>
#include <unistd.h>

#include "console/failure.h"
#include "flow/file_failure.h"
#include "flow/mapped_list_file.h"

namespace {

int channel_fd = -1;

int open_retrying(std::string_view name, int flags) {
    std::string path(name);
    for (;;) {
        int fd = ::open(path.c_str(), flags, 0666);
        if (fd >= 0 || errno != EINTR) return fd;
    }
}

[[noreturn]] void refuse(int fd, int err, FileAccess access) {
    ::close(fd);
    raise_failure(failure_for_errno(err, access));
}

}  // namespace

void open_list_file(std::string_view name) {
    close_list_file();
    // O_NONBLOCK so that a FIFO with no writer opens at once; it is cleared
    // again below so that reads wait for a writer that is there.
    int fd = open_retrying(name, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) raise_failure(failure_for_errno(errno, FileAccess::read));
    // A directory opens for reading here; an empty read refuses it with
    // EISDIR and touches nothing of any other file.
    char probe;
    if (::read(fd, &probe, 0) < 0) refuse(fd, errno, FileAccess::read);
    int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) < 0) refuse(fd, errno, FileAccess::read);
    channel_fd = fd;
}

void close_list_file() {
    if (channel_fd < 0) return;
    // Nothing was written, so a complaint from close has nothing to lose.
    ::close(channel_fd);
    channel_fd = -1;
}

bool list_file_open() { return channel_fd >= 0; }

ListSource list_file_source() {
    int fd = channel_fd;
    return mapped_or_read_source(fd, ListSource{[fd](std::uint8_t* buf, std::size_t size) -> std::size_t {
        for (;;) {
            ssize_t n = ::read(fd, buf, size);
            if (n >= 0) return static_cast<std::size_t>(n);
            if (errno != EINTR) raise_failure(failure_for_errno(errno, FileAccess::read));
        }
    }});
}

void open_list_file_for_writing(std::string_view name) {
    close_list_file();
    // No O_TRUNC: an existing list file keeps every byte.
    int fd = open_retrying(name, O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) raise_failure(failure_for_errno(errno, FileAccess::create));
    channel_fd = fd;
}
