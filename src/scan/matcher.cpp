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
    if (!description_starts(bytes_of(line), line.size())) return false;
    for (std::size_t p = 1; p <= line.size(); ++p)
        if (line_matches(line, subject, p)) return true;
    return false;
}
