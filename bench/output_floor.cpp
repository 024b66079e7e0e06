// The floor of a search that writes its output to a file: the list files
// read as cat reads them, and given bytes written to a new file as the
// program writes its output, 256 KiB a write. The bytes to write are mapped
// and brought in before the clock starts, so that only the reads of the list
// files and the writes of the output are timed. Prints the seconds taken.
//
//   output_floor [--bound] BYTES OUT FILE...
//
// BYTES is a file holding the output to be written (the program's own, or a
// peer's), OUT the file to create, FILE... the list files.
//
// With --bound it times instead the least a search itself must pay for the
// same bytes: the list files mapped in windows as the program maps them and
// every cache line of them loaded once, and as many bytes as BYTES holds
// written from one buffer that stays in the cache, as the program writes
// from its own. Whatever a search does beyond finding and laying out its
// reports costs at least this; how far the floor is above it is how much
// room a search has for its own work.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string_view>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "flow/mapped_list_file.h"

namespace {

bool write_all(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = write(fd, data, size);
        if (n < 0) return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

char read_buffer[128 * 1024];

// The program's write size.
constexpr std::size_t piece = 256 * 1024;
char hot_buffer[piece];

// Every cache line of the file mapped and loaded once, a window of the
// program's size at a time.
bool stream_mapped(int fd) {
    const std::size_t window = list_window_size;
    struct stat st{};
    if (fstat(fd, &st) != 0) return false;
    const auto size = static_cast<std::size_t>(st.st_size);
    for (std::size_t base = 0; base < size; base += window) {
        const std::size_t length = std::min(window, size - base);
        void* map = mmap(nullptr, length, PROT_READ, MAP_PRIVATE, fd, static_cast<off_t>(base));
        if (map == MAP_FAILED) return false;
        madvise(map, length, MADV_SEQUENTIAL);
        const auto* bytes = static_cast<const volatile unsigned char*>(map);
        for (std::size_t at = 0; at < length; at += 64) (void)bytes[at];
        munmap(map, length);
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const bool bound = argc > 1 && std::string_view(argv[1]) == "--bound";
    if (bound) --argc, ++argv;
    if (argc < 4) {
        std::fprintf(stderr, "usage: output_floor [--bound] BYTES OUT FILE...\n");
        return 2;
    }
    const int bytes_fd = open(argv[1], O_RDONLY);
    struct stat st{};
    if (bytes_fd < 0 || fstat(bytes_fd, &st) != 0) {
        std::perror(argv[1]);
        return 1;
    }
    const auto size = static_cast<std::size_t>(st.st_size);
    const char* bytes = "";
    if (size > 0) {
        void* map = mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, bytes_fd, 0);
        if (map == MAP_FAILED) {
            std::perror(argv[1]);
            return 1;
        }
        bytes = static_cast<const char*>(map);
    }
    std::memset(hot_buffer, ' ', sizeof hot_buffer);
    const auto start = std::chrono::steady_clock::now();
    for (int a = 3; a < argc; ++a) {
        const int fd = open(argv[a], O_RDONLY);
        if (fd < 0 || (bound && !stream_mapped(fd))) {
            std::perror(argv[a]);
            return 1;
        }
        while (!bound && read(fd, read_buffer, sizeof read_buffer) > 0) {
        }
        close(fd);
    }
    const int out = open(argv[2], O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0) {
        std::perror(argv[2]);
        return 1;
    }
    for (std::size_t at = 0; at < size; at += piece) {
        if (!write_all(out, bound ? hot_buffer : bytes + at, std::min(piece, size - at))) {
            std::perror(argv[2]);
            return 1;
        }
    }
    close(out);
    const std::chrono::duration<double> taken = std::chrono::steady_clock::now() - start;
    std::printf("%.6f\n", taken.count());
    return 0;
}
