#pragma once
// The input reader's loop over the key decoder, for the fuzz targets: the
// bytes of each read decoded while they make keys, with the decoder's rules
// checked on every answer; at the end the timeout takes what is left.
#include <string>
#include <utility>
#include <vector>

#include "fuzz_check.h"
#include "backend/key_decoder.h"

namespace key_reader {

// An Alt key before another sequence waits for that one's bytes too.
constexpr std::size_t longest_unfinished = longest_sequence;

struct Reader {
    KeyDecoding how;
    std::string pending;
    std::vector<PcKey> keys;

    void decode(bool timed_out) {
        std::size_t at = 0;
        const auto* p = reinterpret_cast<const std::uint8_t*>(pending.data());
        while (at < pending.size()) {
            Decoded d = decode_key(p + at, pending.size() - at, timed_out, how);
            if (d.result == Decode::again) {
                fuzz_check(!timed_out, "after the timeout nothing waits for more");
                break;
            }
            fuzz_check(d.used >= 1 && d.used <= pending.size() - at, "an answer takes 1 to n bytes");
            if (d.result == Decode::key) {
                const PcKey& k = d.key;
                bool character = k.code != 0 && k.scan == 0 && !k.ctrl_break;
                bool extended = k.code == 0 && k.scan != 0 && !k.ctrl_break;
                bool brk = k.code == 0 && k.scan == 0 && k.ctrl_break;
                fuzz_check(character || extended || brk, "a key is a character, an extended key or Ctrl+Break");
                keys.push_back(k);
            }
            at += d.used;
        }
        pending.erase(0, at);
        fuzz_check(pending.size() <= longest_unfinished, "an unfinished sequence stays short");
    }
    void arrive(const std::string& bytes) {
        pending += bytes;
        decode(false);
    }
    void time_out() {
        decode(true);
        fuzz_check(pending.empty(), "the timeout settles every byte");
    }
};

// The keys of bytes read at once, the timeout taken at the end.
inline std::vector<PcKey> keys_of(const KeyDecoding& how, const std::string& bytes) {
    Reader r{how, {}, {}};
    r.arrive(bytes);
    r.time_out();
    return r.keys;
}

// The rest of the input read whole, and again split at two points the input
// chooses: the same keys either way.
inline void check_splits(const KeyDecoding& how, FuzzInput& in) {
    std::size_t a = in.byte(), b = in.byte();
    const std::string bytes = in.rest();
    a %= bytes.size() + 1;
    b %= bytes.size() + 1;
    if (a > b) std::swap(a, b);
    Reader whole{how, {}, {}};
    whole.arrive(bytes);
    whole.time_out();
    Reader split{how, {}, {}};
    split.arrive(bytes.substr(0, a));
    split.arrive(bytes.substr(a, b - a));
    split.arrive(bytes.substr(b));
    split.time_out();
    fuzz_check(split.keys == whole.keys, "the same keys however the bytes are split");
}

}  // namespace key_reader
