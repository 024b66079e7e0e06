// The quick scan against the plain position loop: the same lines reported in
// the same order and the same failure, for a subject and a list file taken
// from the input, read in pieces of a size the input chooses or seen through
// mapped windows of a size it chooses. A run of line
// ends or a long line in front moves the input's bytes across the reader's
// block and line-length limits. Slow inputs are findings too (libFuzzer's
// -timeout, set by tools/fuzz). Or helper threads search it ahead, and the
// file may grow or be cut under them.
#include <algorithm>
#include <string>

#include "fuzz_check.h"
#include "fuzz_targets.h"
#include "scan/quick_outcome.h"
#include "scan/reference_scan.h"

namespace {

// Helper threads search pieces of the file ahead, of sizes the input
// chooses, the scan going on by itself where reports come thick with 0x40;
// with 0x10 the file grows or is cut at a helper's window the
// input chooses. Grown, the lines are those of the grown file; cut, the
// scan fails with 57 after no more than the lines of the file as it was.
void fuzz_ahead(const std::string& file, const std::string& subject, const ScanOutcome& expected, std::uint8_t flags,
                std::uint8_t reads, std::uint8_t seed, std::size_t lead) {
    MemoryAheadFile ahead{file};
    ahead.helpers = 1 + seed % 4;
    ahead.slots = ahead.helpers + reads % 3;
    ahead.piece = 16 + static_cast<std::size_t>(seed) * 13;
    ahead.margin = 1 + static_cast<std::size_t>(reads) * 7;
    ahead.thick = flags & 0x40 ? 20 + reads : 0;
    const bool change = (flags & 0x10) != 0;
    const bool grow = change && (flags & 0x20) != 0;
    if (change) {
        ahead.change_at = 1 + reads % 8;
        ahead.changed = grow ? file + file.substr(0, lead % (file.size() + 1))
                             : file.substr(0, lead % (file.size() + 1));
    }
    ListSource source = memory_ahead_source(ahead);
    const ScanOutcome got = outcome_of(source, subject);
    const bool changed = change && ahead.slot_windows >= ahead.change_at && ahead.changed.size() != file.size();
    if (!changed) {
        fuzz_check(got.failure == expected.failure, "the same failure as the plain scan, with helpers");
        fuzz_check(got.lines == expected.lines, "the same lines reported as by the plain scan, with helpers");
        return;
    }
    if (grow) {
        const ScanOutcome grown = reference_outcome(ahead.changed, subject);
        fuzz_check(got.failure == grown.failure, "a grown file: the failure of the plain scan of what it became");
        fuzz_check(got.lines == grown.lines, "a grown file: the lines of the plain scan of what it became");
        return;
    }
    fuzz_check(got.failure == 57, "a file cut under the helpers fails with 57");
    fuzz_check(got.lines.size() <= expected.lines.size() &&
                   std::equal(got.lines.begin(), got.lines.end(), expected.lines.begin()),
               "a file cut under the helpers reports no more than the lines it had, in order");
}

}  // namespace

void fuzz_scan(const std::uint8_t* data, std::size_t size) {
    FuzzInput in{data, size};
    const std::uint8_t flags = in.byte();
    const std::uint8_t reads = in.byte();
    const std::uint8_t seed = in.byte();
    const std::size_t lead = in.byte() % 64 * 4096 + in.byte();
    const std::string subject = in.bytes(in.byte() % 12);
    std::string file;
    switch (flags % 8) {  // mostly without: they make a run slow
        case 5: file.assign(lead, '\r'); break;                   // many empty lines
        case 6: file.assign(32700 + lead % 128, 'x'); break;     // a line near the longest
        case 7: file = "ECHO    HOST1 FLAGS " + std::string(lead, 'y'); break;
        default: break;
    }
    file += in.rest();
    static const std::size_t read_sizes[] = {0, 1, 2, 7, 64, 1000, 4096, 70000};
    // Tiny reads of a big file only slow the run down.
    const std::size_t largest_read = read_sizes[file.size() > 16384 ? 5 + reads % 3 : reads % 8];

    const ScanOutcome expected = reference_outcome(file, subject);
    if (flags & 0x08) return fuzz_ahead(file, subject, expected, flags, reads, seed, lead);
    // Windows of two pages and more, on pages small enough for seams everywhere.
    static const std::size_t window_pages[] = {2, 3, 5, 64};
    const ScanOutcome got = reads & 0x80
                                ? windowed_outcome(file, subject, window_pages[reads % 4] * 64, 64)
                                : quick_outcome(file, subject, largest_read, seed);
    fuzz_check(got.failure == expected.failure, "the same failure as the plain scan");
    fuzz_check(got.lines == expected.lines, "the same lines reported as by the plain scan");
}
