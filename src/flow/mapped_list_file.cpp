#include "flow/mapped_list_file.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include <sched.h>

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
std::uint64_t page_ceil_64(std::uint64_t n) { return page_floor(n + page_size() - 1); }

[[noreturn]] void raise_errno(int err) { raise_failure(failure_for_errno(err, FileAccess::read)); }

// The pages that show the file: the scan's window and the helpers' view of
// the whole file. When the file shrinks under them, touching a
// page past its new end raises SIGBUS, on whichever thread touched it: the
// handler puts zero pages in their place, marks the bytes lost and lets the
// read go on, so that the scan stops with failure 57 before it reports
// anything seen since.
struct Guarded {
    std::atomic<std::uint8_t*> from{nullptr}, to{nullptr};
};
Guarded guarded[2];  // the scan's window, the helpers' view of the whole file
LostFlag window_lost{0};
struct sigaction before_guard {};

// Only the system's own report of a page that is gone, at an address inside
// a window: a SIGBUS sent by kill has no address, and a fault elsewhere is
// not the file's. The window's end, or nullptr.
std::uint8_t* window_of_fault(const siginfo_t* info) {
    if (info->si_code != BUS_ADRERR) return nullptr;
    auto* address = static_cast<std::uint8_t*>(info->si_addr);
    for (Guarded& g : guarded) {
        std::uint8_t* const to = g.to.load();
        if (address >= g.from.load() && address < to) return to;
    }
    return nullptr;
}

void on_bus_error(int sig, siginfo_t* info, void* context) {
    if (std::uint8_t* const to = window_of_fault(info)) {
        auto* address = static_cast<std::uint8_t*>(info->si_addr);
        auto* page = reinterpret_cast<std::uint8_t*>(reinterpret_cast<std::uintptr_t>(address) & ~(page_size() - 1));
        void* zeros =
            mmap(page, static_cast<std::size_t>(to - page), PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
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

void unguard(Guarded& g) {
    g.from = nullptr;
    g.to = nullptr;
}

void disarm_guard() {
    for (Guarded& g : guarded) unguard(g);
    struct sigaction current {};
    sigaction(SIGBUS, nullptr, &current);
    if ((current.sa_flags & SA_SIGINFO) && current.sa_sigaction == on_bus_error)
        sigaction(SIGBUS, &before_guard, nullptr);
}

// A window's pages stand at addresses that agree with their offsets in the
// file modulo this: the system then maps the file's pages many at a fault
// where it keeps them in large blocks.
constexpr std::size_t window_alignment = 2 << 20;

// Room reserved for one window at any alignment and one page behind it, the
// area that holds the window inside it.
struct Area {
    std::uint8_t* reserved = nullptr;
    std::size_t reserved_size = 0;
    std::uint8_t* area = nullptr;
    std::size_t area_size = 0;
    std::size_t window = 0;  // the most bytes it shows

    // The page behind the window stays a zero page: the searches read a
    // little past the last byte.
    static std::size_t reservation_for(std::size_t window_size) {
        return window_size + 2 * window_alignment + page_size();
    }

    // Reserved where the address space has room for it.
    bool reserve(std::size_t window_size) {
        const std::size_t size = reservation_for(window_size);
        void* at = mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (at == MAP_FAILED) return false;
        reserved = static_cast<std::uint8_t*>(at);
        reserved_size = size;
        area = reinterpret_cast<std::uint8_t*>((reinterpret_cast<std::uintptr_t>(reserved) + window_alignment - 1) &
                                               ~std::uintptr_t{window_alignment - 1});
        area_size = window_size + window_alignment + page_size();
        window = window_size;
        return true;
    }

    void release() {
        if (reserved) munmap(reserved, reserved_size);
        reserved = nullptr;
    }

    // Zero pages only: the file's pages it showed are let go.
    void empty(Guarded& g) {
        unguard(g);
        if (mmap(area, area_size, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED | MAP_NORESERVE, -1, 0) ==
            MAP_FAILED)
            raise_errno(errno);
    }

    // The file's bytes from offset on, length of them, guarded by g.
    ListWindow show(Guarded& g, int fd, std::uint64_t offset, std::size_t length, std::uint64_t file_size) {
        const std::uint64_t base = page_floor(offset);
        length += static_cast<std::size_t>(offset - base);
        empty(g);
        std::uint8_t* const at = area + static_cast<std::size_t>(base % window_alignment);
        if (length > 0) {
            // Not MAP_POPULATE: it takes the page tables a page at a time and
            // measured slower than the faults, which map many pages each.
            if (mmap(at, page_ceil(length), PROT_READ, MAP_PRIVATE | MAP_FIXED, fd, static_cast<off_t>(base)) ==
                MAP_FAILED)
                raise_errno(errno);
            madvise(at, page_ceil(length), MADV_SEQUENTIAL);
            g.from = at;
            g.to = at + page_ceil(length);
        }
        const std::size_t skip = static_cast<std::size_t>(offset - base);
        return ListWindow{at + skip, length - skip, base + length == file_size};
    }
};

struct Mapping {
    int fd = -1;
    Area own;  // the scan's window
    // The helpers' view: the whole file as it was at the start, mapped
    // once, so that no helper's read waits for another's change of the
    // address space; each slot's pages let go once the scan is done with
    // them, so that no more of the file stays resident than the slots hold.
    std::uint8_t* whole = nullptr;
    std::size_t whole_size = 0;  // the reservation, with a zero page behind the file
    std::uint64_t whole_file = 0;
    struct Shown {
        std::uint64_t from = 0, to = 0;
    };
    std::vector<Shown> slots;
    std::atomic<std::uint64_t> largest{0};  // the largest size the file was seen at

    Mapping(int file, const Area& area) : fd(file), own(area) {
        window_lost = 0;
        arm_guard();
    }

    ~Mapping() {
        disarm_guard();
        own.release();
        if (whole) munmap(whole, whole_size);
    }

    Mapping(const Mapping&) = delete;
    Mapping& operator=(const Mapping&) = delete;

    // The file's size now. A file that shrinks during its scan fails however
    // far the scan got, as a read of bytes that went away would.
    std::uint64_t size_now() {
        struct stat st {};
        if (fstat(fd, &st) != 0) raise_errno(errno);
        const auto size = static_cast<std::uint64_t>(st.st_size);
        std::uint64_t seen = largest.load();
        if (size < seen || window_lost) raise_errno(EIO);
        while (seen < size && !largest.compare_exchange_weak(seen, size)) {
        }
        return size;
    }

    ListWindow window_at(std::uint64_t offset) {
        const std::uint64_t size = size_now();
        const std::uint64_t base = page_floor(offset);
        const auto length =
            static_cast<std::size_t>(std::min<std::uint64_t>(own.window, size - base) - (offset - base));
        arm_guard();
        return own.show(guarded[0], fd, offset, length, size);
    }

    // The whole file mapped where the address space has room for it.
    bool map_whole(std::uint64_t file_size, std::size_t slot_count) {
        if (file_size > std::numeric_limits<std::size_t>::max() / 2) return false;
        const std::size_t size = page_ceil(static_cast<std::size_t>(file_size)) + page_size();
        void* at = mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (at == MAP_FAILED) return false;
        if (mmap(at, page_ceil(static_cast<std::size_t>(file_size)), PROT_READ, MAP_PRIVATE | MAP_FIXED, fd, 0) ==
            MAP_FAILED) {
            munmap(at, size);
            return false;
        }
        whole = static_cast<std::uint8_t*>(at);
        whole_size = size;
        whole_file = file_size;
        slots.resize(slot_count);
        guarded[1].from = whole;
        guarded[1].to = whole + page_ceil(static_cast<std::size_t>(file_size));
        return true;
    }

    ListWindow slot_window(std::size_t slot, std::uint64_t offset, std::size_t length) {
        Shown& shown = slots[slot];
        if (length == 0) {
            // The pages the slot showed are let go (a helper that shares a
            // page at the edge reads it in again).
            const std::uint64_t from = page_floor(shown.from), to = page_ceil_64(shown.to);
            if (to > from) madvise(whole + from, static_cast<std::size_t>(to - from), MADV_DONTNEED);
            shown = {};
            return {};
        }
        size_now();
        offset = std::min(offset, whole_file);
        const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(length, whole_file - offset));
        shown = {offset, offset + n};
        return ListWindow{whole + offset, n, offset + n == whole_file};
    }
};

}  // namespace

namespace {

constexpr std::size_t most_helpers = 8;

// One helper for each core the process may run on, up to most_helpers; none
// on one core, where a helper could only take turns with the scan.
std::size_t helpers_wanted() {
    if (list_scan_helpers != helpers_from_cores) return std::min(list_scan_helpers, most_helpers);
    static const std::size_t from_cores = [] {
        cpu_set_t cpus;
        if (sched_getaffinity(0, sizeof cpus, &cpus) != 0) return std::size_t{0};
        const auto cores = static_cast<std::size_t>(CPU_COUNT(&cpus));
        return cores > 1 ? std::min(cores, most_helpers) : std::size_t{0};
    }();
    return from_cores;
}

// The helpers' view of the file, and two slots for each helper, so that
// each finds its next piece while the scan takes the one before; their
// pieces together half what the scan's own window holds (a piece's reported
// lines are copied out of it and wait beside it), a piece at least a
// megabyte. False, with no helpers, where the address space has no room for
// the file (a 32-bit process, a limit set by ulimit -v).
bool give_helpers_windows(Mapping& mapping, ListSource& source, std::size_t helpers) {
    if (sizeof(void*) < 8) return false;
    source.slots = 2 * helpers;
    if (!mapping.map_whole(source.size, source.slots)) {
        source.slots = 0;
        return false;
    }
    source.helpers = helpers;
    source.piece = list_piece_size ? list_piece_size
                                   : page_ceil(std::max<std::size_t>(list_window_size / 2 / source.slots, 1 << 20));
    source.margin = std::max<std::size_t>(source.piece / 4, 4096);
    source.thick = 4096;
    madvise(mapping.whole, mapping.whole_size, MADV_SEQUENTIAL);
    return true;
}

}  // namespace

std::size_t list_scan_helpers = helpers_from_cores;
std::size_t list_piece_size = 0;

ListSource mapped_or_read_source(int fd, ListSource read_source) {
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0) return read_source;
    // A file the system will not map is read.
    void* probe = mmap(nullptr, page_size(), PROT_READ, MAP_PRIVATE, fd, 0);
    if (probe == MAP_FAILED) return read_source;
    munmap(probe, page_size());
    // Where the address space is too small for the window (a limit set by
    // ulimit -v, a small container), the file is read as well.
    Area own;
    if (!own.reserve(page_ceil(std::max(list_window_size, page_size())))) return read_source;
    auto mapping = std::make_shared<Mapping>(fd, own);
    ListSource source;
    source.read = std::move(read_source.read);
    source.map = [mapping](std::uint64_t offset) { return mapping->window_at(offset); };
    source.lost = &window_lost;
    source.read_at = [fd](std::uint64_t offset, std::uint8_t* buf, std::size_t size) {
        std::size_t got = 0;
        while (got < size) {
            const ssize_t n = pread(fd, buf + got, size - got, static_cast<off_t>(offset + got));
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) raise_errno(errno);
            if (n == 0) break;
            got += static_cast<std::size_t>(n);
        }
        return got;
    };
    source.size = static_cast<std::uint64_t>(st.st_size);
    const std::size_t helpers = helpers_wanted();
    if (helpers > 0 && give_helpers_windows(*mapping, source, helpers)) {
        source.map_slot = [mapping](std::size_t slot, std::uint64_t offset, std::size_t length) {
            return mapping->slot_window(slot, offset, length);
        };
    }
    return source;
}
