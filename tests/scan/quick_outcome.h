#pragma once
// The quick scan's outcome for a list file held in memory: the lines reported
// and the failure, to hold against reference_outcome. The file is handed out
// in reads of up to largest_read bytes (0: as much as asked for), or seen
// through mapped windows of window bytes on pages of page bytes.
#include <random>
#include <string>

#include "memory_source.h"
#include "reference_scan.h"
#include "scan/report_finder.h"

inline ScanOutcome outcome_of(ListSource& source, const std::string& subject) {
    ListReader reader;
    open_list_reader(reader, source);
    ScanOutcome out;
    try {
        SubsLine line;
        while (next_reported_line(reader, subject, line)) out.lines.push_back(line);
    } catch (const Failure& f) {
        out.failure = f.number;
    }
    return out;
}

inline ScanOutcome quick_outcome(const std::string& bytes, const std::string& subject, std::size_t largest_read,
                                 unsigned seed) {
    MemoryFile file{bytes, 0, std::mt19937(seed), largest_read};
    ListSource source = memory_source(file);
    return outcome_of(source, subject);
}

inline ScanOutcome windowed_outcome(const std::string& bytes, const std::string& subject, std::size_t window,
                                    std::size_t page) {
    MemoryWindows file{bytes, window, page};
    ListSource source = memory_window_source(file);
    return outcome_of(source, subject);
}

// Through helper threads that search pieces of the given size ahead.
inline ScanOutcome ahead_outcome(const std::string& bytes, const std::string& subject, std::size_t helpers,
                                 std::size_t piece, std::size_t margin, std::size_t thick = 0) {
    MemoryAheadFile file{bytes};
    file.thick = thick;
    file.helpers = helpers;
    file.slots = helpers + 1;
    file.piece = piece;
    file.margin = margin;
    ListSource source = memory_ahead_source(file);
    return outcome_of(source, subject);
}
