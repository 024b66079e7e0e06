#include "flow/file_channel.h"

#include <cerrno>
#include <string>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "console/failure.h"
#include "flow/file_failure.h"
#include "flow/mapped_list_file.h"

FileChannelFaults file_channel_faults;

namespace {

int channel_fd = -1;

int open_retrying(const std::string& path, int flags) {
    for (;;) {
        int fd = ::open(path.c_str(), flags, 0666);
        if (fd >= 0 || errno != EINTR) return fd;
    }
}

[[noreturn]] void refuse_read(int err) { raise_failure(failure_for_errno(err, FileAccess::read)); }

// Only a regular file ends: a device can read for ever, a FIFO can wait for
// ever for a writer, and a directory or a socket holds no lines at all.
void require_regular(const struct stat& st, int fd) {
    if (S_ISREG(st.st_mode)) return;
    if (fd >= 0) ::close(fd);
    raise_failure(75);
}

}  // namespace

void open_list_file(std::string_view name) {
    close_list_file();
    if (file_channel_faults.open_errno) refuse_read(file_channel_faults.open_errno);
    const std::string path(name);
    // Looked at before the open, so that a device is never opened at all
    // (opening some has effects of its own); looked at again after it, on
    // what was really opened.
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) refuse_read(errno);
    require_regular(st, -1);
    // O_NONBLOCK: should a FIFO take the file's place in between, the open
    // still returns at once. A regular file's reads never block anyway.
    int fd = open_retrying(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) refuse_read(errno);
    if (::fstat(fd, &st) != 0) {
        int err = errno;
        ::close(fd);
        refuse_read(err);
    }
    require_regular(st, fd);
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
    ListSource read_source{[fd](std::uint8_t* buf, std::size_t size) -> std::size_t {
        if (file_channel_faults.read_errno) refuse_read(file_channel_faults.read_errno);
        for (;;) {
            ssize_t n = ::read(fd, buf, size);
            if (n >= 0) return static_cast<std::size_t>(n);
            if (errno != EINTR) refuse_read(errno);
        }
    }};
    // A read fault set by a test is met by read(), so such a file is not mapped.
    if (file_channel_faults.read_errno) return read_source;
    return mapped_or_read_source(fd, std::move(read_source));
}

void open_list_file_for_writing(std::string_view name) {
    close_list_file();
    // Made here in the directory itself: a link is never followed, and
    // nothing that is already there is opened, written or shortened.
    int fd = -1;
    if (file_channel_faults.create_errno) errno = file_channel_faults.create_errno;
    else fd = open_retrying(std::string(name), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) {
        channel_fd = fd;
        return;
    }
    // Something has that name now: a file made since the open for reading
    // failed counts as created, and whatever else it is (a link, a FIFO, a
    // directory, a file that cannot be read) the retried open meets it again.
    if (errno == EEXIST) return;
    raise_failure(failure_for_errno(errno, FileAccess::create));
}
