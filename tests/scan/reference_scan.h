/*
 * Splits a list file's bytes into lines and reports a line once, at the first position where the
 * subject matches. One loop does the walk and takes its report and per-position steps as
 * callables, so it either drives the real report and page test or collects lines and a failure
 * number. The end test and the line reader share the read position and the Ctrl-Z mark.
 */
#pragma once
// The scan as plainly as it can be written: the file read byte by byte, every
// position of every line tried, the page test after each. The quick scan must
// give exactly what this gives.
#include <cstdint>
#include <string>
#include <vector>

#include "console/failure.h"
#include "scan/page_pause.h"
#include "scan/report_entry.h"
#include "scan/scan.h"

struct ReferenceFile {
    const std::string& bytes;
    std::size_t pos = 0;
    bool ctrl_z = false;
};

inline bool reference_at_end(ReferenceFile& f) {
    if (!f.ctrl_z && f.pos < f.bytes.size() && f.bytes[f.pos] == 26) f.ctrl_z = true;
    return f.ctrl_z || f.pos >= f.bytes.size();
}

inline std::string reference_read_line(ReferenceFile& f, std::size_t longest = 32766) {
    std::string line;
    bool last_was_line_lf = false;
    while (f.pos < f.bytes.size()) {
        unsigned char b = static_cast<unsigned char>(f.bytes[f.pos]);
        if (b == 26) {
            f.ctrl_z = true;
            break;
        }
        ++f.pos;
        // A CR straight after a kept LF is data: a LF CR b is one line of four characters, a CR LF
        // b is two lines.
        if (b == 13 && !last_was_line_lf) {
            if (f.pos < f.bytes.size() && f.bytes[f.pos] == 10) ++f.pos;
            break;
        }
        last_was_line_lf = b == 10;
        // A dropped NUL has already cleared the LF mark, so in LF NUL CR the CR ends the line.
        if (b == 0) continue;
        if (line.size() >= longest) raise_failure(5);
        line += static_cast<char>(b);
    }
    return line;
}

inline std::string reference_upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return s;
}

// p counts from 1. Near the line's end the candidate is cut short and cannot equal the subject;
// the length test must precede line[20].
inline bool reference_matches(const std::string& line, const std::string& subject, std::size_t p) {
    std::string candidate = line.substr(p - 1, subject.size());
    return reference_upper(candidate) == reference_upper(subject) && line.size() >= 21 &&
           static_cast<unsigned char>(line[20]) > 32;
}

// Calls reported(line) for each report and checked() after every position.
template <class Reported, class Checked>
void reference_loop(const std::string& bytes, const std::string& subject, Reported reported, Checked checked) {
    ReferenceFile f{bytes};
    while (!reference_at_end(f)) {
        std::string line = reference_read_line(f);
        for (std::size_t p = 1; p <= line.size(); ++p) {
            if (reference_matches(line, subject, p)) reported(line);
            // Runs after a match too, before the break, so the page test sees the report just
            // made.
            checked();
            if (reference_matches(line, subject, p)) break;
        }
    }
}

// The whole scan on the real report and page test.
inline void reference_scan(const std::string& bytes, const std::string& subject, const std::string& banner,
                           float& page_line_counter) {
    reference_loop(
        bytes, subject, [&](const std::string& line) { report_entry(line, page_line_counter); },
        [&] { page_check(banner, page_line_counter); });
}

struct ScanOutcome {
    std::vector<std::string> lines;
    int failure = 0;
    bool operator==(const ScanOutcome&) const = default;
};

inline ScanOutcome reference_outcome(const std::string& bytes, const std::string& subject) {
    ScanOutcome out;
    try {
        reference_loop(
            bytes, subject, [&](const std::string& line) { out.lines.push_back(line); }, [] {});
    } catch (const Failure& f) {
        // Lines reported before the failure stay in the outcome.
        out.failure = f.number;
    }
    return out;
}
