#include "scan/lines_ahead.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "console/console_hooks.h"
#include "console/failure.h"
#include "console/signal_free_thread.h"
#include "scan/list_reader.h"
#include "scan/quick_search.h"
#include "scan/subs_line.h"

namespace {

constexpr std::uint64_t unknown = ~std::uint64_t{0};
constexpr std::uint8_t lf = 10, cr = 13;
// Lines handed to the scan at a time: between two batches it tells the
// console it is busy, so that a break acts within a few milliseconds.
constexpr std::size_t batch_lines = 1024;
constexpr auto wait_step = std::chrono::milliseconds(5);


// How a helper's search of a piece ended.
enum class PieceEnd { whole, ctrl_z, failed, unbounded };

struct Piece {
    std::uint64_t start = unknown, end = unknown;  // the file's bytes it holds
    std::vector<std::string_view> lines;           // its reported lines, in order, in bytes
    std::vector<char> bytes;                       // copies of them, one after another
    PieceEnd how = PieceEnd::whole;
    std::exception_ptr failure;
    bool done = false;  // under the lock: searched, not yet given back
};

}  // namespace

struct LinesAhead {
    ListSource* source = nullptr;
    Bytes subject;
    PieceSearch search = nullptr;
    std::uint64_t size = 0, piece = 0, margin = 0;
    std::size_t pieces = 0, slots = 0;
    std::vector<Piece> in_slot;  // piece k in slot k % slots

    // Under the pool's lock.
    std::size_t helpers = 0;     // the most that work on it
    std::size_t joined = 0;      // helpers that came to work on it
    std::size_t working = 0;     // those still on it
    std::size_t next_piece = 0;  // the next piece for a helper
    std::size_t taken = 0;       // the piece the scan takes from; those before are given back
    std::atomic<bool> stopping{false};

    // The scan's side: where it stands in the piece being taken.
    bool taking = false;
    std::size_t line_at = 0;
    std::uint64_t resume_at = 0;  // where the next piece must start

    ~LinesAhead();
};

namespace {

// Behind a run of CR LF pairs longer than any line, a CR ends a line: were the
// run inside a line (behind a LF that is a character of it), that line would
// be too long, and the piece that holds its start fails there with failure 5
// before any line behind it counts.
constexpr std::size_t long_run = longest_subs_line + 2;  // even
static_assert(long_run % 2 == 0);

// The first line end from x on that is certain wherever the line began,
// within [x, x + margin) and before the file's last byte: a CR with no LF
// before it, or one behind a long run of CR LF pairs; the piece bound is
// behind it and its LF. bytes holds the file from from on, size of it;
// unknown where there is none.
std::uint64_t piece_bound(const std::uint8_t* bytes, std::uint64_t from, std::size_t size, std::uint64_t x,
                          const LinesAhead& a) {
    if (x == 0) return 0;
    if (size == 0) return unknown;
    const std::uint64_t stop = std::min({x + a.margin, a.size - 1, from + size - 1});
    for (std::uint64_t k = std::max(x, from + 1); k < stop;) {
        const auto* p = static_cast<const std::uint8_t*>(std::memchr(bytes + (k - from), cr, stop - k));
        if (!p) return unknown;
        const auto at = static_cast<std::size_t>(p - bytes);  // k - from
        k = from + at;
        const bool lf_after = bytes[at + 1] == lf;
        if (bytes[at - 1] != lf) return lf_after ? k + 2 : k + 1;
        if (lf_after && at >= long_run && crlf_run_start(bytes, at - long_run, at) == at - long_run) return k + 2;
        ++k;
    }
    return unknown;
}

// The piece's bytes as a file of their own, for a reader of its own.
ListSource piece_source(const ListWindow& window, std::uint64_t from, const Piece& p, const LostFlag* lost) {
    ListSource source;
    const std::uint8_t* const bytes = window.data + (p.start - from);
    const std::uint64_t length = p.end - p.start;
    source.map = [bytes, length](std::uint64_t offset) {
        return ListWindow{bytes + offset, static_cast<std::size_t>(length - offset), true};
    };
    source.lost = lost;
    return source;
}

// The piece's reported lines, each copied out of the window before the
// source's flag of lost bytes is looked at again: a line whose bytes went
// away as it was copied is never handed on, and the scan never reads a
// helper's window, whose pages are let go as soon as the piece is searched.
void search_lines(LinesAhead& a, const ListWindow& window, std::uint64_t from, Piece& p) {
    ListSource source = piece_source(window, from, p, a.source->lost);
    ListReader reader;
    open_list_reader(reader, source);
    reader.busy_mark = unknown;  // the console is the scan's to tell
    std::vector<LineSpan> spans;
    p.bytes.reserve(static_cast<std::size_t>(a.piece + a.margin) + quick_search_overread);
    // The views once the copies stand still, the lines before a failure too.
    auto views = [&] {
        // Readable past the last line's end too, as a found line is.
        p.bytes.resize(p.bytes.size() + quick_search_overread);
        p.lines.reserve(spans.size());
        for (const LineSpan& span : spans) p.lines.emplace_back(p.bytes.data() + span.start, span.end - span.start);
    };
    try {
        std::string_view line;
        while (!a.stopping.load(std::memory_order_relaxed) && a.search(reader, a.subject, line)) {
            const std::size_t at = p.bytes.size();
            p.bytes.insert(p.bytes.end(), line.begin(), line.end());
            check_list_source(reader);
            spans.push_back({at, at + line.size()});
        }
    } catch (...) {
        views();
        throw;
    }
    if (reader.ctrl_z) p.how = PieceEnd::ctrl_z;
    views();
}

void search_piece(LinesAhead& a, std::size_t c, Piece& p) {
    p.start = p.end = unknown;
    p.lines.clear();
    p.bytes.clear();
    p.how = PieceEnd::whole;
    p.failure = nullptr;
    const std::size_t slot = c % a.slots;
    try {
        const std::uint64_t x = c * a.piece, next = x + a.piece;
        // The bytes before its first CR, as far back as a long run reaches.
        const std::uint64_t from = x > long_run + 1 ? x - long_run - 1 : 0;
        const std::uint64_t to = std::min(a.size, next + a.margin + 1);
        const ListWindow window = a.source->map_slot(slot, from, static_cast<std::size_t>(to - from));
        p.start = piece_bound(window.data, from, window.size, x, a);
        p.end = piece_bound(window.data, from, window.size, next, a);
        if (p.start == unknown || p.end == unknown || p.end < p.start) p.how = PieceEnd::unbounded;
        else search_lines(a, window, from, p);
    } catch (const Failure&) {
        p.how = PieceEnd::failed;
        p.failure = std::current_exception();
    } catch (...) {
        // Anything else the scan meets again by itself, where the error
        // trap sees it.
        p.how = PieceEnd::unbounded;
    }
    a.source->map_slot(slot, unknown, 0);
}

// The helper threads, started at the first search that wants them and kept
// for the rest of the run, each waiting for a file to search; one file is
// searched at a time. Never freed: a helper may still wait on it as the
// program ends.
struct Pool {
    std::mutex lock;
    std::condition_variable wake;      // for the helpers: a file, or a slot given back
    std::condition_variable searched;  // for the scan: a piece searched, or a helper gone
    LinesAhead* job = nullptr;
    std::size_t threads = 0;
};

Pool& pool() {
    static Pool* const the_pool = new Pool;
    return *the_pool;
}

bool job_wants_helper(const Pool& pl) {
    const LinesAhead* a = pl.job;
    return a && !a->stopping.load() && a->joined < a->helpers && a->next_piece < a->pieces;
}

void run_helper() {
    Pool& pl = pool();
    std::unique_lock<std::mutex> held(pl.lock);
    for (;;) {
        pl.wake.wait(held, [&] { return job_wants_helper(pl); });
        LinesAhead& a = *pl.job;
        ++a.joined;
        ++a.working;
        for (;;) {
            pl.wake.wait(held, [&] {
                return a.stopping.load() || a.next_piece >= a.pieces || a.next_piece < a.taken + a.slots;
            });
            if (a.stopping.load() || a.next_piece >= a.pieces) break;
            const std::size_t c = a.next_piece++;
            Piece& p = a.in_slot[c % a.slots];
            held.unlock();
            search_piece(a, c, p);
            held.lock();
            p.done = true;
            pl.searched.notify_all();
        }
        --a.working;
        pl.searched.notify_all();
    }
}

}  // namespace

LinesAhead::~LinesAhead() {
    Pool& pl = pool();
    {
        std::unique_lock<std::mutex> held(pl.lock);
        stopping = true;
        pl.wake.notify_all();
        pl.searched.wait(held, [&] { return working == 0; });
        if (pl.job == this) pl.job = nullptr;
    }
    for (std::size_t k = 0; k < slots; ++k) {
        try {
            source->map_slot(k, unknown, 0);
        } catch (...) {
        }
    }
}

std::shared_ptr<LinesAhead> start_lines_ahead(ListSource& source, const Bytes& subject, PieceSearch search) {
    if (!source.map_slot || source.helpers == 0 || source.piece == 0 || source.slots < source.helpers) return nullptr;
    const std::uint64_t pieces = source.size > 0 ? (source.size - 1) / source.piece : 0;
    if (pieces < 2) return nullptr;
    Pool& pl = pool();
    std::lock_guard<std::mutex> held(pl.lock);
    if (pl.job) return nullptr;
    while (pl.threads < source.helpers) {
        try {
            signal_free_thread(run_helper).detach();
        } catch (const std::system_error&) {
            break;
        }
        ++pl.threads;
    }
    if (pl.threads == 0) return nullptr;
    auto a = std::make_shared<LinesAhead>();
    a->source = &source;
    a->subject = subject;
    a->search = search;
    a->size = source.size;
    a->piece = source.piece;
    a->margin = std::max<std::uint64_t>(source.margin, 1);
    a->pieces = static_cast<std::size_t>(pieces);
    a->slots = source.slots;
    a->in_slot.resize(a->slots);
    a->helpers = std::min(source.helpers, pl.threads);
    pl.job = a.get();
    pl.wake.notify_all();
    return a;
}

AheadTaken take_lines_ahead(LinesAhead& a, const std::string_view*& first, const std::string_view*& end,
                            std::uint64_t& resume_at) {
    for (;;) {
        resume_at = a.resume_at;
        if (a.taken == a.pieces) return AheadTaken::alone;
        Piece& p = a.in_slot[a.taken % a.slots];
        if (!a.taking) {
            {
                Pool& pl = pool();
                std::unique_lock<std::mutex> held(pl.lock);
                while (!p.done) {
                    pl.searched.wait_for(held, wait_step);
                    if (!p.done && console_hooks.busy) {
                        held.unlock();
                        console_hooks.busy();
                        held.lock();
                    }
                }
            }
            if (console_hooks.busy) console_hooks.busy();
            // A failure before the piece's bounds were found (the file
            // shrank) is the scan's next event wherever the piece began.
            const bool failed_at_once = p.how == PieceEnd::failed && p.start == unknown;
            if (!failed_at_once && (p.how == PieceEnd::unbounded || p.start != a.resume_at)) return AheadTaken::alone;
            a.taking = true;
            a.line_at = 0;
        }
        if (a.line_at < p.lines.size()) {
            const std::size_t n = std::min(batch_lines, p.lines.size() - a.line_at);
            first = p.lines.data() + a.line_at;
            end = first + n;
            a.line_at += n;
            if (console_hooks.busy) console_hooks.busy();
            return AheadTaken::lines;
        }
        if (p.how == PieceEnd::failed) std::rethrow_exception(p.failure);
        if (p.how == PieceEnd::ctrl_z) return AheadTaken::ctrl_z;
        a.resume_at = p.end;
        a.taking = false;
        if (p.lines.size() * a.source->thick > p.end - p.start) {
            resume_at = a.resume_at;
            return AheadTaken::alone;
        }
        Pool& pl = pool();
        {
            std::lock_guard<std::mutex> held(pl.lock);
            p.done = false;
            ++a.taken;
        }
        pl.wake.notify_all();
    }
}
