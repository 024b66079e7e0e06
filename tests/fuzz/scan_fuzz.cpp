// The quick scan against the plain position loop: the same lines reported in
// the same order and the same failure, for a subject and a list file taken
// from the input, read in pieces of a size the input chooses or seen through
// mapped windows of a size it chooses. A run of line
// ends or a long line in front moves the input's bytes across the reader's
// block and line-length limits. Slow inputs are findings too (libFuzzer's
// -timeout, set by tools/fuzz).
#include <string>

#include "fuzz_check.h"
#include "fuzz_targets.h"
#include "scan/quick_outcome.h"
#include "scan/reference_scan.h"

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
    // Windows of two pages and more, on pages small enough for seams everywhere.
    static const std::size_t window_pages[] = {2, 3, 5, 64};
    const ScanOutcome got = reads & 0x80
                                ? windowed_outcome(file, subject, window_pages[reads % 4] * 64, 64)
                                : quick_outcome(file, subject, largest_read, seed);
    fuzz_check(got.failure == expected.failure, "the same failure as the plain scan");
    fuzz_check(got.lines == expected.lines, "the same lines reported as by the plain scan");
}
