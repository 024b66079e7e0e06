#include "scan/matcher.h"

namespace {

const std::uint8_t* bytes_of(const Bytes& s) { return reinterpret_cast<const std::uint8_t*>(s.data()); }

}  // namespace

bool description_starts(const std::uint8_t* line, std::size_t length) {
    return length >= desc_field.first_column && line[desc_field.first_column - 1] > 32;
}

bool line_matches(const SubsLine& line, const Bytes& subject, std::size_t position) {
    if (position < 1 || position > line.size()) return false;
    // A candidate cut short by the line's end never equals the subject.
    if (line.size() - (position - 1) < subject.size()) return false;
    return description_starts(bytes_of(line), line.size()) && folded_equal(bytes_of(line) + position - 1, subject);
}

bool line_reported(const SubsLine& line, const Bytes& subject) {
    if (!description_starts(bytes_of(line), line.size()) || subject.size() > line.size()) return false;
    if (subject.empty()) return true;  // it stands at column 1
    // Only where the first byte agrees is the whole subject compared.
    const std::uint8_t first = fold_byte(bytes_of(subject)[0]);
    const std::uint8_t* s = bytes_of(line);
    for (std::size_t p = 0, last = line.size() - subject.size(); p <= last; ++p)
        if (fold_byte(s[p]) == first && folded_equal(s + p, subject)) return true;
    return false;
}
