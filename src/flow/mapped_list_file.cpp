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

std::uint64_t page_floor(std::uint64_t n) { return n & ~std::uint64_t{page_size() - 1}; }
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

// Only the system's own report of a page that is gone, at an address inside
// the window: a SIGBUS sent by kill has no address, and a fault elsewhere is
// not the file's.
bool fault_in_window(const siginfo_t* info) {
    if (info->si_code != BUS_ADRERR) return false;
    auto* address = static_cast<std::uint8_t*>(info->si_addr);
    return address >= guarded_from && address < guarded_to;
}

void on_bus_error(int sig, siginfo_t* info, void* context) {
    if (fault_in_window(info)) {
        auto* address = static_cast<std::uint8_t*>(info->si_addr);
        auto* page = reinterpret_cast<std::uint8_t*>(reinterpret_cast<std::uintptr_t>(address) & ~(page_size() - 1));
        void* zeros = mmap(page, static_cast<std::size_t>(guarded_to - page), PROT_READ,
                           MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
        if (zeros != MAP_FAILED) {
            window_lost = 1;
            return;
        }
    }
    // Anything else is what it would have been without the guard, which
    // stays in place for the faults it is there for.
    if (before_guard.sa_flags & SA_SIGINFO) return before_guard.sa_sigaction(sig, info, context);
    if (before_guard.sa_handler == SIG_IGN && info->si_code <= 0) return;  // sent, and ignored
    if (before_guard.sa_handler != SIG_DFL && before_guard.sa_handler != SIG_IGN) return before_guard.sa_handler(sig);
    // The default action: the process ends by the signal, whether it was
    // sent or is a fault (which would only come again).
    signal(sig, SIG_DFL);
    raise(sig);
}

// Puts the guard in place unless it is there already: something may have
// set its own action for SIGBUS since the last window (the terminal's
// handlers come and go), and every window is guarded.
void arm_guard() {
    struct sigaction current {};
    sigaction(SIGBUS, nullptr, &current);
    if ((current.sa_flags & SA_SIGINFO) && current.sa_sigaction == on_bus_error) return;
    struct sigaction guard {};
    guard.sa_sigaction = on_bus_error;
    sigemptyset(&guard.sa_mask);
    guard.sa_flags = SA_SIGINFO | SA_NODEFER;
    sigaction(SIGBUS, &guard, &before_guard);
}

void disarm_guard() {
    guarded_from = nullptr;
    guarded_to = nullptr;
    struct sigaction current {};
    sigaction(SIGBUS, nullptr, &current);
    if ((current.sa_flags & SA_SIGINFO) && current.sa_sigaction == on_bus_error)
        sigaction(SIGBUS, &before_guard, nullptr);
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

    Mapping(int file, std::uint8_t* reservation, std::size_t size, std::size_t window_size)
        : fd(file), reserved(reservation), reserved_size(size), area_size(area_for(window_size)), window(window_size) {
        area = reinterpret_cast<std::uint8_t*>((reinterpret_cast<std::uintptr_t>(reserved) + window_alignment - 1) &
                                               ~std::uintptr_t{window_alignment - 1});
        window_lost = 0;
        arm_guard();
    }

    ~Mapping() {
        disarm_guard();
        munmap(reserved, reserved_size);
    }

    Mapping(const Mapping&) = delete;
    Mapping& operator=(const Mapping&) = delete;

    // The page behind the window stays a zero page: the searches read a
    // little past the last byte.
    static std::size_t area_for(std::size_t window_size) { return window_size + window_alignment + page_size(); }
    static std::size_t reservation_for(std::size_t window_size) { return area_for(window_size) + window_alignment; }

    ListWindow window_at(std::uint64_t offset) {
        struct stat st {};
        if (fstat(fd, &st) != 0) raise_errno(errno);
        // A file that shrinks during its scan fails however far the scan got,
        // as a read of bytes that went away would.
        const auto size = static_cast<std::uint64_t>(st.st_size);
        if (size < largest || window_lost) raise_errno(EIO);
        largest = size;
        const std::uint64_t base = page_floor(offset);
        const std::size_t length = static_cast<std::size_t>(std::min<std::uint64_t>(window, size - base));
        guarded_from = nullptr;
        guarded_to = nullptr;
        arm_guard();
        if (mmap(area, area_size, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED | MAP_NORESERVE, -1, 0) == MAP_FAILED)
            raise_errno(errno);
        std::uint8_t* const at = area + static_cast<std::size_t>(base % window_alignment);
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
    // Where the address space is too small for the window (a limit set by
    // ulimit -v, a small container), the file is read as well.
    const std::size_t window = page_ceil(std::max(list_window_size, page_size()));
    const std::size_t size = Mapping::reservation_for(window);
    void* reservation = mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (reservation == MAP_FAILED) return read_source;
    auto mapping = std::make_shared<Mapping>(fd, static_cast<std::uint8_t*>(reservation), size, window);
    ListSource source;
    source.read = std::move(read_source.read);
    source.map = [mapping](std::uint64_t offset) { return mapping->window_at(offset); };
    source.lost = &window_lost;
    return source;
}
