#include "flow/mapped_list_file.h"

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <memory>

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "console/failure.h"
#include "flow/file_failure.h"
#include "scan/quick_search.h"

std::size_t list_window_size = 32 << 20;

namespace {

std::size_t page_size() {
    static const std::size_t size = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    return size;
}

std::size_t page_floor(std::uint64_t n) { return static_cast<std::size_t>(n & ~std::uint64_t{page_size() - 1}); }
std::size_t page_ceil(std::size_t n) { return (n + page_size() - 1) & ~(page_size() - 1); }

[[noreturn]] void raise_errno(int err) { raise_failure(failure_for_errno(err, FileAccess::read)); }

// The pages of the window that show the file. When the file shrinks under
// them, touching a page past its new end raises SIGBUS: the handler puts
// zero pages in their place, marks the bytes lost and lets the read go on, so
// that the scan stops with failure 57 before it reports anything seen since.
std::uint8_t* volatile guarded_from = nullptr;
std::uint8_t* volatile guarded_to = nullptr;
volatile std::sig_atomic_t window_lost = 0;
struct sigaction before_guard {};

void on_bus_error(int sig, siginfo_t* info, void* context) {
    auto* address = static_cast<std::uint8_t*>(info->si_addr);
    std::uint8_t* from = guarded_from;
    std::uint8_t* to = guarded_to;
    if (address >= from && address < to) {
        auto* page = reinterpret_cast<std::uint8_t*>(reinterpret_cast<std::uintptr_t>(address) & ~(page_size() - 1));
        void* zeros = mmap(page, static_cast<std::size_t>(to - page), PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED,
                           -1, 0);
        if (zeros != MAP_FAILED) {
            window_lost = 1;
            return;
        }
    }
    // Any other fault is what it would have been without us.
    if (before_guard.sa_flags & SA_SIGINFO) return before_guard.sa_sigaction(sig, info, context);
    if (before_guard.sa_handler != SIG_DFL && before_guard.sa_handler != SIG_IGN) return before_guard.sa_handler(sig);
    signal(sig, SIG_DFL);  // the fault comes again and ends the process
}

// A window's pages stand at addresses that agree with their offsets in the
// file modulo this: the system then maps the file's pages many at a fault
// where it keeps them in large blocks.
constexpr std::size_t window_alignment = 2 << 20;

struct Mapping {
    int fd = -1;
    std::uint8_t* reserved = nullptr;  // the area and what aligns it
    std::size_t reserved_size = 0;
    std::uint8_t* area = nullptr;  // room for the window at any alignment and one page behind
    std::size_t area_size = 0;
    std::size_t window = 0;
    std::uint64_t largest = 0;     // the largest size the file was seen at

    Mapping(int file, std::size_t window_size)
        : fd(file), area_size(window_size + window_alignment + page_size()), window(window_size) {
        // The page behind the window stays a zero page: the searches read a
        // little past the last byte.
        reserved_size = area_size + window_alignment;
        void* p = mmap(nullptr, reserved_size, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (p == MAP_FAILED) raise_errno(errno);
        reserved = static_cast<std::uint8_t*>(p);
        area = reinterpret_cast<std::uint8_t*>((reinterpret_cast<std::uintptr_t>(reserved) + window_alignment - 1) &
                                               ~std::uintptr_t{window_alignment - 1});
        window_lost = 0;
        struct sigaction guard {};
        guard.sa_sigaction = on_bus_error;
        sigemptyset(&guard.sa_mask);
        guard.sa_flags = SA_SIGINFO | SA_NODEFER;
        sigaction(SIGBUS, &guard, &before_guard);
    }

    ~Mapping() {
        guarded_from = nullptr;
        guarded_to = nullptr;
        sigaction(SIGBUS, &before_guard, nullptr);
        munmap(reserved, reserved_size);
    }

    Mapping(const Mapping&) = delete;
    Mapping& operator=(const Mapping&) = delete;

    ListWindow window_at(std::uint64_t offset) {
        struct stat st {};
        if (fstat(fd, &st) != 0) raise_errno(errno);
        // A file that shrinks during its scan fails however far the scan got,
        // as a read of bytes that went away would.
        const auto size = static_cast<std::uint64_t>(st.st_size);
        if (size < largest || window_lost) raise_errno(EIO);
        largest = size;
        const std::size_t base = page_floor(offset);
        const std::size_t length = static_cast<std::size_t>(std::min<std::uint64_t>(window, size - base));
        guarded_from = nullptr;
        guarded_to = nullptr;
        if (mmap(area, area_size, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED | MAP_NORESERVE, -1, 0) == MAP_FAILED)
            raise_errno(errno);
        std::uint8_t* const at = area + base % window_alignment;
        if (length > 0) {
            // Not MAP_POPULATE: it takes the page tables a page at a time and
            // measured slower than the faults, which map many pages each.
            if (mmap(at, page_ceil(length), PROT_READ, MAP_PRIVATE | MAP_FIXED, fd, static_cast<off_t>(base)) ==
                MAP_FAILED)
                raise_errno(errno);
            madvise(at, page_ceil(length), MADV_SEQUENTIAL);
            guarded_from = at;
            guarded_to = at + page_ceil(length);
        }
        const std::size_t skip = static_cast<std::size_t>(offset - base);
        return ListWindow{at + skip, length - skip, base + length == size};
    }
};

}  // namespace

ListSource mapped_or_read_source(int fd, ListSource read_source) {
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0) return read_source;
    // A file the system will not map is read.
    void* probe = mmap(nullptr, page_size(), PROT_READ, MAP_PRIVATE, fd, 0);
    if (probe == MAP_FAILED) return read_source;
    munmap(probe, page_size());
    auto mapping = std::make_shared<Mapping>(fd, page_ceil(std::max(list_window_size, page_size())));
    ListSource source;
    source.read = std::move(read_source.read);
    source.map = [mapping](std::uint64_t offset) { return mapping->window_at(offset); };
    source.lost = &window_lost;
    return source;
}
