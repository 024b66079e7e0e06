// The key decoder on any bytes: each answer takes at least one byte and no
// more than it was given, nothing unfinished grows past the longest sequence,
// the Esc timeout settles everything, every key is one a PC keyboard makes,
// and the keys are the same however the bytes are split across reads.
#include <string>
#include <utility>

#include "terminal/key_decoder.h"
#include "fuzz_check.h"
#include "fuzz_targets.h"
#include "key_reader.h"


void fuzz_key_decoder(const std::uint8_t* data, std::size_t size) {
    FuzzInput in{data, size};
    KeyDecoding how;
    std::uint8_t flags = in.byte();
    how.utf8 = flags & 1;
    how.rxvt = flags & 2;
    how.parmrk = flags & 4;
    how.bbs = flags & 8;
    key_reader::check_splits(how, in);
}
