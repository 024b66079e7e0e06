#pragma once
// Finds the lines a scan reports without trying every position: the subject
// is searched over whole blocks with a quick filter, and only where it occurs
// are the line's bounds and its 21st character worked out. Lines that hold
// NUL, Ctrl-Z or unusual line ends are read by the plain line reader instead.
#include <string_view>

#include "scan/list_reader.h"

// Reads on to the next line that some position matches and returns it in
// line; false at the end of the file. Lines in between are read and dropped.
bool next_reported_line(ListReader& reader, const Bytes& subject, SubsLine& line);
// The same, the line seen where it lies, in the reader's buffer or its last
// plain line: good until the reader is used again, and readable
// quick_search_overread bytes past its end. No copy per report.
bool next_reported_view(ListReader& reader, const Bytes& subject, std::string_view& line);

// The search behind next_reported_view, for when no line found ahead waits.
bool search_reported_view(ListReader& reader, const Bytes& subject, std::string_view& line);

// The lines the walk found ahead come first; nothing has moved the bytes they
// lie in. Inline: a dense search takes most of its lines from here.
inline bool next_reported_view(ListReader& r, const Bytes& subject, std::string_view& line) {
    if (r.found_next < r.found_count) {
        const LineSpan span = r.found[r.found_next++];
        line = std::string_view(reinterpret_cast<const char*>(r.data + span.start), span.end - span.start);
        check_list_source(r);
        return true;
    }
    if (r.ahead_line != r.ahead_end) {
        line = *r.ahead_line++;
        check_list_source(r);
        return true;
    }
    // A view of its own for the search, so that the caller's stays in
    // registers on the way above.
    std::string_view searched;
    if (!search_reported_view(r, subject, searched)) return false;
    line = searched;
    return true;
}
