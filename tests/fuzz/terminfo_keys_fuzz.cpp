// The terminfo entry's key strings, as the terminal declares them (any bytes
// under any of the names asked for), taken into the key table and decoded
// before the built-in table. The table keeps only strings a key can send,
// each once; each string alone is its key; and with the table in place the
// decoder keeps its rules: each answer takes 1 to n bytes, nothing
// unfinished grows long, the timeout settles everything, and the keys are
// the same however the bytes are split across reads.
#include <string>
#include <utility>

#include "backend/terminfo_keys.h"
#include "backend/key_decoder.h"
#include "fuzz_check.h"
#include "fuzz_targets.h"
#include "key_reader.h"

void fuzz_terminfo_keys(const std::uint8_t* data, std::size_t size) {
    FuzzInput in{data, size};
    const std::uint8_t flags = in.byte();
    const auto& names = terminfo_key_names();
    TerminfoStrings strings;
    for (int count = in.byte() % 9; count > 0; --count) {
        const std::string& name = names[in.byte() % names.size()];
        strings.emplace_back(name, in.bytes(in.byte() % 20));
    }
    const std::vector<TerminfoKey> table = terminfo_keys_of(strings, flags & 2);
    for (std::size_t i = 0; i < table.size(); ++i) {
        const std::string& s = table[i].bytes;
        fuzz_check(!s.empty() && s.size() <= terminfo_key_longest, "a key string is 1 to 16 bytes");
        fuzz_check(s.size() == 1 ? s[0] == 8 || s[0] == 127 : s[0] == 27, "it starts as keys do, not as typing");
        for (std::size_t j = 0; j < i; ++j) fuzz_check(table[j].bytes != s, "each string once");
    }

    KeyDecoding how;
    how.utf8 = flags & 1;
    how.rxvt = flags & 2;
    how.parmrk = flags & 4;
    how.line_feed_enters = flags & 8;
    how.terminfo_keys = &table;
    for (const TerminfoKey& k : table) {
        Decoded d = decode_key(reinterpret_cast<const std::uint8_t*>(k.bytes.data()), k.bytes.size(), true, how);
        fuzz_check(d.result == Decode::key && d.used == k.bytes.size() && d.key == k.key,
                   "each string alone is its key");
    }

    key_reader::check_splits(how, in);
}
