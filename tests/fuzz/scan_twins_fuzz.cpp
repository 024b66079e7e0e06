// The scan's AVX2 searches against their plain twins on the same bytes: each
// search gives the same answers both ways over ranges from and to block
// edges, and walks from line to line add up to the same reported lines. The
// input gives the subject and a piece of list file, repeated a few times so
// that blocks and walks run on past the first. Where the build or the
// processor has no AVX2 forms, both ways are the twins.
#include <string>

#include "fuzz_check.h"
#include "fuzz_targets.h"
#include "scan/twin_searches.h"

void fuzz_scan_twins(const std::uint8_t* data, std::size_t size) {
    FuzzInput in{data, size};
    const std::size_t repeats = in.byte() % 8 + 1;
    const std::string subject = in.bytes(in.byte() % 12);
    const std::string piece = in.rest();
    std::string file;
    for (std::size_t k = 0; k < repeats; ++k) file += piece;
    const std::string difference = twins_differ(file, subject);
    fuzz_check(difference.empty(), difference.c_str());
}
