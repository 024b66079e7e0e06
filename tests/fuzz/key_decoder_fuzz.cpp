// The key decoder on any bytes: each answer takes at least one byte and no
// more than it was given, nothing unfinished grows past the longest sequence,
// the Esc timeout settles everything, every key is one a PC keyboard makes,
// and the keys are the same however the bytes are split across reads. A
// terminal's report before other bytes goes whole when it ends within the
// bound, and is keys when it does not.
#include <string>
#include <utility>
#include <vector>

#include "backend/key_decoder.h"
#include "fuzz_check.h"
#include "fuzz_targets.h"
#include "key_reader.h"


namespace {

// Text a report may hold: the input's bytes with every control made printable.
std::string report_text(std::string bytes) {
    for (char& c : bytes)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = static_cast<char>((c & 0x1F) | 0x40);
    return bytes;
}

}  // namespace

void fuzz_key_decoder(const std::uint8_t* data, std::size_t size) {
    FuzzInput in{data, size};
    KeyDecoding how;
    std::uint8_t flags = in.byte();
    how.utf8 = flags & 1;
    how.rxvt = flags & 2;
    how.parmrk = flags & 4;
    how.bbs = flags & 8;
    if (flags & 16) {
        // A terminal's report of some text before the other bytes: one that
        // ends within longest_sequence goes whole, and the bytes after it
        // have the keys they have alone; one that does not is its Alt key,
        // then the keys of the text, its end and the rest.
        static const char* const starts[] = {"\x1b]", "\x1bP", "\x1b_", "\x1b]"};
        const int kind = (flags >> 5) & 3;
        const std::string start = starts[kind], end = kind == 3 ? "\a" : "\x1b\\";
        std::string text = report_text(in.bytes(in.byte()));
        if (flags & 128) text = std::string(longest_sequence, text.empty() ? 'q' : text[0]) + text;
        FuzzInput after_report = in;
        const std::string rest = after_report.rest();
        const std::vector<PcKey> keys = key_reader::keys_of(how, start + text + end + rest);
        if (start.size() + text.size() + end.size() <= longest_sequence) {
            fuzz_check(keys == key_reader::keys_of(how, rest), "a report that ends in time goes whole");
        } else {
            std::vector<PcKey> typed = key_reader::keys_of(how, start);
            const std::vector<PcKey> then = key_reader::keys_of(how, text + end + rest);
            typed.insert(typed.end(), then.begin(), then.end());
            fuzz_check(keys == typed, "a report too long is its Alt key and the keys after it");
        }
    }
    key_reader::check_splits(how, in);
}
