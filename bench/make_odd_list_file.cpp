// Writes a list file of one awkward content for the benchmark, to show that
// the scan takes time in proportion to the bytes whatever they hold:
//
//   make_odd_list_file OUT SIZE KIND
//
//   blank-crlf   empty lines ended by CR LF
//   blank-cr     empty lines ended by CR alone
//   blank-lf     runs of a thousand LFs, each run a line ended by "x" CR LF
//   near-miss    lines full of near misses of "zebra finch"
//   nul          lines with NULs among their characters
//   nul-only     lines of 100,000 NULs alone, empty once the NULs are left out
//   long         lines of 30,000 characters
//   long-short   lines of 30,000 and of 30 characters in turn
//
// SIZE is in bytes, with an optional K, M or G suffix.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "size_argument.h"

namespace {

std::string filled_line(std::size_t length, const std::string& words) {
    std::string line = "ECHO    K0042 ABCDE ";
    while (line.size() < length) line += words;
    line.resize(length);
    return line + "\r\n";
}

// A piece of the content that repeats to fill the file.
std::string piece_of(const std::string& kind) {
    if (kind == "blank-crlf") {
        std::string s;
        for (int k = 0; k < 2048; ++k) s += "\r\n";
        return s;
    }
    if (kind == "blank-cr") return std::string(4096, '\r');
    if (kind == "blank-lf") return std::string(1000, '\n') + "x\r\n";
    if (kind == "near-miss") return filled_line(76, "zebra fincj zebr finch zebra-finch ");
    if (kind == "nul") return filled_line(40, std::string("Chess\0Radio ", 12)) + filled_line(60, "Gardening club ");
    if (kind == "nul-only") return std::string(100000, '\0') + "\r\n";
    if (kind == "long") return filled_line(30000, "Retro Computing ");
    if (kind == "long-short") return filled_line(30000, "Retro Computing ") + filled_line(30, "Tea ");
    return {};
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s OUT SIZE KIND\n", argv[0]);
        return 2;
    }
    const std::uint64_t size = parse_size(argv[2]);
    const std::string piece = piece_of(argv[3]);
    if (piece.empty()) {
        std::fprintf(stderr, "unknown content %s\n", argv[3]);
        return 2;
    }
    std::FILE* out = std::fopen(argv[1], "wb");
    if (!out) {
        std::perror(argv[1]);
        return 1;
    }
    // Written a megabyte at a time, as make_list_file writes: the system
    // keeps a file written in small pieces in small blocks of its cache,
    // which every reader of it then pays for.
    static char out_buffer[1 << 20];
    std::setvbuf(out, out_buffer, _IOFBF, sizeof out_buffer);
    for (std::uint64_t written = 0; written < size; written += piece.size())
        std::fwrite(piece.data(), 1, static_cast<std::size_t>(std::min<std::uint64_t>(piece.size(), size - written)), out);
    if (std::fclose(out) != 0) {
        std::perror(argv[1]);
        return 1;
    }
    return 0;
}
