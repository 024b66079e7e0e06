#pragma once
// Helper threads that find the reported lines of a list file ahead of the
// scan, a piece of the file each, while the scan takes them in file order and
// writes every report and runs every page test itself, as it would alone.
// A piece runs from a line end that is certain wherever the line began (a CR
// with no LF before it, and its LF) to the next such one; its lines are the
// file's own, searched by the same finder. Where a piece's bounds cannot be
// found near its bytes, or the pieces do not meet, or reports come thick, the
// scan goes on by itself from the last piece taken, and it always reads the
// file's last piece itself, so that a file that grows or shrinks under it
// ends as it would alone.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "console/bytes.h"
#include "scan/list_source.h"

struct LinesAhead;
struct ListReader;

// How a helper finds the reported lines of its piece: the scan's own finder,
// on a reader of the piece alone.
using PieceSearch = bool (*)(ListReader& reader, const Bytes& subject, std::string_view& line);

// The helpers started over the source's file for the subject; none where the
// source has no helpers or the file is too small to share out. Ending it
// stops the helpers and empties their windows.
std::shared_ptr<LinesAhead> start_lines_ahead(ListSource& source, const Bytes& subject, PieceSearch search);

// The next lines in file order, [first, end), each readable
// quick_search_overread bytes past its end and good until the next call.
// A helper's failure (a line too long, a file that shrank) is raised here
// once the lines before it are taken.
enum class AheadTaken {
    lines,   // some lines
    ctrl_z,  // none: the file ended at a Ctrl-Z
    alone,   // none: the scan goes on by itself from resume_at, a line start
};
AheadTaken take_lines_ahead(LinesAhead& ahead, const std::string_view*& first, const std::string_view*& end,
                            std::uint64_t& resume_at);
