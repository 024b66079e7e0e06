// Writes an invented list file of a given size for the scan benchmark: fixed
// columns, CR LF line ends, words of a made-up vocabulary, "and" in about a
// third of the lines, and a rare subject planted in an exact number of
// reportable lines and of decoy lines whose column 21 is a space.
//
//   make_list_file OUT SIZE [--seed N] [--plant WORD COUNT] [--decoys COUNT]
//
// SIZE is in bytes, with an optional K, M or G suffix.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "size_argument.h"

namespace {

std::uint64_t rng_state = 1;

std::uint64_t next_random() {
    // splitmix64: quick, and the same file for the same seed everywhere.
    std::uint64_t z = (rng_state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

std::size_t pick(std::size_t n) { return next_random() % n; }

// No word holds "and", so that only the planted "and"s count.
const char* const words[] = {
    "Chess",   "Gardening", "Retro",   "Computing", "Ham",      "Radio",    "Fishing", "Recipes", "Poetry",
    "Modems",  "Pascal",    "Trivia",  "Weather",   "Birding",  "Cycling",  "Jazz",    "Films",   "Hobbies",
    "Stamps",  "Coins",     "Writers", "Science",   "Physics",  "Music",    "Games",   "Puzzles", "Kites",
    "Sailing", "Hiking",    "Trains",  "Models",    "Quilting", "Pottery",  "Opera",   "Tea",     "Coffee",
    "Astro",   "Rockets",   "Gliders", "Orchids",   "Beekeep",  "Knitting", "Origami", "Theatre", "Local",
    "Talk",    "Help",      "Echo",    "Net",       "Tips",     "Q&A",      "Sysops",  "Users",   "Swap",
    "Buy",     "Sell",      "Files",   "Door",      "Utils",    "Basic",    "Forth",   "Lisp",    "of",
    "the",     "for",       "with",    "club",      "corner",   "chat",     "news",    "zone",    "world",
};
const char* const types[] = {"ECHO   ", "NET    ", "LOCAL  ", "REGION ", "ZONE   "};
const char flag_letters[] = "ABCDEFPRX-";

std::string random_description(bool with_and) {
    std::string desc = words[pick(std::size(words))];
    std::size_t target = 20 + pick(40);
    bool and_done = !with_and;
    while (desc.size() < target) {
        if (!and_done && pick(3) == 0) {
            desc += " and";
            and_done = true;
        }
        desc += ' ';
        desc += words[pick(std::size(words))];
    }
    if (!and_done) desc += " and Friends";
    return desc.substr(0, 59);
}

std::string random_line(const std::string& desc) {
    std::string line = types[pick(std::size(types))];
    line += ' ';
    char host[6];
    std::snprintf(host, sizeof host, "K%04u", static_cast<unsigned>(pick(10000)));
    line += host;
    line += ' ';
    for (int k = 0; k < 5; ++k) line += flag_letters[pick(sizeof flag_letters - 1)];
    line += ' ';
    line += desc;
    line += "\r\n";
    return line;
}

// Plants at evenly spread byte offsets, so the exact count always fits.
struct Planting {
    std::uint64_t count = 0, done = 0;
    std::uint64_t next_offset(std::uint64_t size) const { return (2 * done + 1) * size / (2 * count); }
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s OUT SIZE [--seed N] [--plant WORD COUNT] [--decoys COUNT]\n", argv[0]);
        return 2;
    }
    const char* out_name = argv[1];
    const std::uint64_t size = parse_size(argv[2]);
    std::string word = "zephyrquill";
    Planting planted, decoys;
    for (int a = 3; a < argc; ++a) {
        if (!std::strcmp(argv[a], "--seed") && a + 1 < argc) rng_state = std::strtoull(argv[++a], nullptr, 10);
        else if (!std::strcmp(argv[a], "--plant") && a + 2 < argc) {
            word = argv[++a];
            planted.count = std::strtoull(argv[++a], nullptr, 10);
        } else if (!std::strcmp(argv[a], "--decoys") && a + 1 < argc) decoys.count = std::strtoull(argv[++a], nullptr, 10);
        else {
            std::fprintf(stderr, "unknown argument %s\n", argv[a]);
            return 2;
        }
    }
    std::FILE* out = std::fopen(out_name, "wb");
    if (!out) {
        std::perror(out_name);
        return 1;
    }
    static char out_buffer[1 << 20];
    std::setvbuf(out, out_buffer, _IOFBF, sizeof out_buffer);
    std::uint64_t written = 0;
    std::uint64_t line_number = 0;
    while (written < size) {
        std::string line;
        if (planted.done < planted.count && written >= planted.next_offset(size)) {
            line = random_line((word + " " + random_description(false)).substr(0, 59));
            ++planted.done;
        } else if (decoys.done < decoys.count && written >= decoys.next_offset(size)) {
            line = random_line((" " + word + " " + random_description(false)).substr(0, 59));
            ++decoys.done;
        } else {
            line = random_line(random_description(line_number % 3 == 0));
        }
        ++line_number;
        if (written + line.size() > size) line.resize(size - written);  // the last line may lose its end
        std::fwrite(line.data(), 1, line.size(), out);
        written += line.size();
    }
    if (std::fclose(out) != 0) {
        std::perror(out_name);
        return 1;
    }
    std::fprintf(stderr, "%s: %llu bytes, %llu lines, %llu planted, %llu decoys\n", out_name,
                 static_cast<unsigned long long>(written), static_cast<unsigned long long>(line_number),
                 static_cast<unsigned long long>(planted.done), static_cast<unsigned long long>(decoys.done));
    return 0;
}
