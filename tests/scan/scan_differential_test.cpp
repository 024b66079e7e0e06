// The quick scan against the plain position loop, on crafted and random
// list files: the same lines reported in the same order, the same failure,
// and through the real report and page test the same output.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "console/console_hooks.h"
#include "console/pc_key.h"
#include "console/program_text.h"
#include "console/type_ahead.h"
#include "console/screen.h"
#include "memory_source.h"
#include "quick_outcome.h"
#include "reference_scan.h"
#include "room_output.h"
#include "twin_searches.h"

namespace {

using namespace std::string_literals;

// Windows of two pages and more, on pages of 64 bytes so that small files
// have seams too; and windows far larger than any file.
struct WindowSize {
    std::size_t window, page;
};
constexpr WindowSize window_sizes[] = {{128, 64}, {4096 + 64, 64}, {40000, 4096}, {1 << 24, 4096}};

// Helper threads that search pieces ahead: pieces whose bounds are often not
// found near them (a margin smaller than many lines), pieces of a few lines,
// pieces whose bounds may lie past the next piece, and a scan that goes on by
// itself behind a piece where reports come thick.
struct AheadSize {
    std::size_t helpers, piece, margin, thick;
};
constexpr AheadSize ahead_sizes[] = {{3, 211, 90, 0}, {2, 1500, 700, 0}, {4, 9000, 100000, 0}, {2, 2000, 500, 400}};

void expect_same(const std::string& bytes, const std::string& subject, const std::string& what) {
    const ScanOutcome expected = reference_outcome(bytes, subject);
    auto compare = [&](const ScanOutcome& got, const std::string& path) {
        ASSERT_EQ(got.failure, expected.failure) << what << ", " << path;
        ASSERT_EQ(got.lines.size(), expected.lines.size()) << what << ", " << path;
        for (std::size_t k = 0; k < got.lines.size(); ++k)
            ASSERT_EQ(got.lines[k], expected.lines[k]) << what << ", " << path << ", report " << k;
    };
    for (std::size_t largest_read : {0, 1, 1000, 70000})
        compare(quick_outcome(bytes, subject, largest_read, 11), "reads up to " + std::to_string(largest_read));
    for (WindowSize size : window_sizes)
        compare(windowed_outcome(bytes, subject, size.window, size.page), "windows of " + std::to_string(size.window));
    for (AheadSize size : ahead_sizes)
        compare(ahead_outcome(bytes, subject, size.helpers, size.piece, size.margin, size.thick),
                std::to_string(size.helpers) + " helpers, pieces of " + std::to_string(size.piece) +
                    (size.thick ? ", alone where reports come thick" : ""));
}

// A reportable line: fixed columns and a description.
std::string sub_line(const std::string& desc) { return "ECHO    HOST1 FLAGS " + desc; }

std::string repeat_lines(const std::string& line, std::size_t total) {
    std::string out;
    while (out.size() < total) out += line;
    return out;
}

// Reportable lines of lengths from 21 to 200 bytes, most holding "golf",
// with now and then one that has no description.
std::string dense_lines(std::size_t total) {
    std::string out;
    for (std::size_t k = 0; out.size() < total; ++k) {
        std::string desc = (k % 5 == 3 ? "Tea" : "Golf") + std::string(k * 37 % 180, k % 2 ? '.' : 'e');
        out += (k % 11 == 7 ? "ECHO    HOST1 FLAGS  " : sub_line("")) + desc + "\r\n";
    }
    return out;
}

struct Crafted {
    const char* what;
    std::string bytes;
    std::string subject;
};

// Files made to put each rule of the list file and each seam of the quick
// search in the way of the subject.
const std::vector<Crafted>& crafted_files() {
    const std::string filler = repeat_lines(sub_line("Nothing to see here") + "\r\n", 200000);
    const std::string golf = sub_line("Golf and more golf") + "\r\n";
    static const std::vector<Crafted> cases = {
        {"empty file", "", "golf"},
        {"Ctrl-Z first", "\x1a" + golf, "golf"},
        {"last line without a line end", golf + sub_line("golf"), "golf"},
        {"CR only line ends", sub_line("golf\r") + sub_line("GOLF\r") + " x golf\r", "golf"},
        {"LF only line ends: one line", sub_line("golf\n") + sub_line("golf\n"), "golf"},
        {"LF CR inside a line", sub_line("a\n\rgolf\r\n") + golf, "golf"},
        {"CR LF CR before the subject", golf + "\r\n\r" + golf, "golf"},
        {"LF before a CR before the line", "x\n\r\n\rqqqqqqqqqqqqqqqqqqqgolf\r\n" + golf, "golf"},
        {"NUL in the subject's way", sub_line("go\0lf\r\n"s) + sub_line("g\0\0olf\r\n"s), "golf"},
        {"NUL moves column 21", "\0ECHO    HOST1 FLAGS  golf\r\n"s + "ECHO\0    HOST1 FLAGS golf\r\n"s, "golf"},
        {"NUL between CR and LF", golf + "\r\0\n"s + golf, "golf"},
        {"Ctrl-Z inside a line", sub_line("go\x1alf\r\n") + golf, "golf"},
        {"line of 20 characters", "ECHO    HOST1 golfs\r\n", "golf"},
        {"21st character a space", "ECHO    HOST1 FLAGS  golf\r\n", "golf"},
        {"21st character 255", "ECHO    HOST1 FLAGS \xffgolf\r\n", "golf"},
        {"subject only beyond column 79", sub_line(std::string(70, '.') + "golf\r\n"), "golf"},
        {"subject of a space", golf + "ECHO    HOST1 FLAGS  x\r\n" + "ABCDEFGHIJKLMNOPQRSTUVWXYZ\r\n", " "},
        {"subject of two spaces", golf + "ECHO    HOST1 FLAGS  x\r\n", "  "},
        {"subject with a CR", sub_line("a\n\rb\r\n") + golf, "\n\rb"},
        {"subject with a LF", sub_line("a\nb\r\n") + golf, "a\nb"},
        {"empty subject", golf + "\r\n" + sub_line("\r\n"), ""},
        {"accented letters", sub_line("caf\x82 CAF\x90\r\n"), "CAF\x82"},
        {"rare bytes inside the subject", sub_line("Q&A for sysops\r\n") + sub_line("q&a\r\n") + golf, "q&A F"},
        {"rare bytes at a round's end", repeat_lines(sub_line(std::string(43, '-') + "xzq") + "\r\n", 5000), "XZQ"},
        {"line of 32,766 characters", sub_line(std::string(32746 - 4, 'x') + "golf") + "\r\n" + golf, "golf"},
        {"line of 32,767 characters after reports", golf + sub_line(std::string(32747, 'x')) + "\r\n" + golf, "golf"},
        {"LF-only file over 32,766", repeat_lines(sub_line("golf\n"), 40000), "golf"},
        {"subject across the block boundary", filler + golf + filler + golf, "golf"},
        {"long line across the block boundary", filler + sub_line(std::string(30000, 'y') + "golf") + "\r\n" + filler,
         "golf"},
        {"NUL between LF and CR", sub_line("golf\n\0\r"s) + "ECHO    HOST1 FLAGS g\0olf\r\n"s, "golf"},
        {"lines full of NULs, the subject among them",
         repeat_lines(sub_line("Chess\0Radio\0"s) + "\r\n" + "\0ECHO    HOST1 FLAGS  g\0o\0\0lf\r\n"s +
                          sub_line("G\0olF\0\0"s) + "\r\n" + sub_line("golf\0") + "\r\n" + sub_line("gol") + "\r\n",
                      300000),
         "golf"},
        {"NULs across the block boundary", filler + sub_line(std::string(40000, '\0') + "golf\r\n") + golf, "golf"},
        // 58-byte lines put a CR last in the buffer when read a byte at a time.
        {"CR and its LF in different reads", repeat_lines(sub_line("Golf " + std::string(31, '-')) + "\r\n", 120000),
         "golf"},
        {"LF CR chains across the block boundary", filler + repeat_lines("\n\rgolf", 200000) + "\r" + golf, "golf"},
        // Reports one after the other are walked line by line: lines shorter
        // and longer than a block, some not reported, and the walk's breaks.
        {"dense reports of every length", dense_lines(300000), "e"},
        {"dense reports, a longer subject", dense_lines(300000), "golf"},
        {"dense reports and a LF CR inside a line", dense_lines(2000) + sub_line("golf\n\rgolf\r\n") + dense_lines(2000),
         "golf"},
        // Lines without the subject among dense reports are passed over a
        // block at a time: what may end them there must still be seen.
        {"dense reports and a LF CR in a line without the subject",
         dense_lines(2000) + sub_line("tea\n\rtea golf\r\n") + sub_line("tea\n\r") + "golf\r\n" +
             sub_line(std::string(60, '.') + "\n\r" + std::string(70, '.') + "golf\r\n") + dense_lines(2000),
         "golf"},
        {"dense reports and empty lines between them",
         repeat_lines(sub_line("golf") + "\r\n\r\n\n\r\r\n" + sub_line("tea") + "\r\n\r\r\n", 6000), "golf"},
        {"dense reports and a NUL in a line without the subject",
         dense_lines(2000) + sub_line("te\0a g\0olf"s) + "\r\n" + dense_lines(2000), "golf"},
        {"dense reports and a Ctrl-Z in a line without the subject",
         dense_lines(2000) + sub_line("te\x1a" "a golf") + "\r\n" + dense_lines(2000), "golf"},
        {"dense reports and a line of NULs alone", dense_lines(5000) + std::string(100000, '\0') + "\r\n" + dense_lines(5000),
         "golf"},
        {"NULs filling a line past the longest", sub_line(std::string(50000, '\0') + "golf" + std::string(9, '\0')) + "\r\n",
         "golf"},
        {"short pieces between NULs past the longest", sub_line(repeat_lines("gx\0"s, 45000)) + "\r\n", "xg"},
        {"a run of NULs alone", std::string(1 << 20, '\0'), "golf"},
        // Runs of empty CR LF lines are passed at once: what ends a run, and
        // a run that goes on across blocks and windows.
        {"blank CR LF lines across the block boundary",
         repeat_lines("\r\n", 300000) + golf + repeat_lines("\r\n", 3001) + "\r" + golf + repeat_lines("\r\n", 40),
         "golf"},
        {"blank CR LF lines inside a line too long", golf + sub_line("golf\n") + repeat_lines("\r\n", 120000) + golf,
         "golf"},
        {"blank CR LF lines inside a line of the longest",
         golf + sub_line("golf\n") + repeat_lines("\r\n", 32740) + "x\r" + golf + repeat_lines("\r\n", 90000) + golf,
         "golf"},
        {"blank CR LF lines, then a LF that starts a line", repeat_lines("\r\n", 5000) + "\n" + golf + "\n\r" + golf,
         "golf"},
        {"blank CR LF lines, then CR CR LF", golf + repeat_lines("\r\n", 4000) + "\r\r\n" + golf, "golf"},
        {"blank CR LF lines to the end, the last CR alone", golf + repeat_lines("\r\n", 70000) + "\r", "golf"},
    };
    return cases;
}

TEST(ScanDifferential, CraftedFiles) {
    for (const Crafted& c : crafted_files()) expect_same(c.bytes, c.subject, c.what);
}

// Random files over a small alphabet rich in the bytes that matter.
std::string random_file(std::mt19937& rng, std::size_t size) {
    static const std::string alphabet = "gGoOlLfF  \r\r\r\n\n\0\x80\xff\x1a" "abcXYZ"s;
    std::string out;
    while (out.size() < size) {
        std::size_t kind = rng() % 10;
        if (kind < 6) {
            // Mostly proper lines, of lengths around the columns that matter.
            static const std::size_t lengths[] = {0, 19, 20, 21, 22, 40, 79, 80, 81};
            std::string line = sub_line("");
            line.resize(lengths[rng() % 9], '.');
            if (line.size() > 20 && rng() % 3 == 0) line[20] = ' ';
            if (line.size() > 4) line.replace(rng() % (line.size() - 3), 4, (rng() % 2) ? "GoLf" : "golf");
            out += line + ((rng() % 5) ? "\r\n" : "\r");
        } else {
            std::size_t n = rng() % 12;
            for (std::size_t k = 0; k < n; ++k) {
                char c = alphabet[rng() % alphabet.size()];
                if (c == '\x1a' && rng() % 50) c = 'x';  // Ctrl-Z ends all: keep it rare
                out += c;
            }
        }
    }
    return out;
}

// The quick filter tests the subject's two rarest bytes wherever they stand
// in it: first, last, inside, the same letter twice, not letters.
const std::string random_subjects[] = {"golf", "GOLF", "g", " ", "  ", "lf\x80", "o", "golfgolf", "\xff",
                                       "oLfg", "lL", "f.o", "Xo Y", "a\x80" "b"};

TEST(ScanDifferential, RandomFiles) {
    std::mt19937 rng(20261222);
    for (int round = 0; round < 300; ++round) {
        std::size_t size = round % 30 == 0 ? 150000 + rng() % 250000 : rng() % 3000;
        std::string bytes = random_file(rng, size);
        for (const std::string& subject : random_subjects)
            expect_same(bytes, subject, "round " + std::to_string(round) + " subject '" + subject + "'");
    }
}

// A file with NULs strewn among its bytes, so that the subject is often
// split by them.
std::string strewn_with_nuls(std::mt19937& rng, const std::string& file) {
    std::string bytes;
    for (char c : file) {
        while (rng() % 4 == 0) bytes += '\0';
        bytes += c;
    }
    return bytes;
}

TEST(ScanDifferential, RandomFilesFullOfNuls) {
    std::mt19937 rng(20261223);
    const std::string subjects[] = {"golf", "g", "oLfg", "f.o", "Xo Y"};
    for (int round = 0; round < 100; ++round) {
        std::size_t size = round % 20 == 0 ? 150000 + rng() % 250000 : rng() % 3000;
        const std::string bytes = strewn_with_nuls(rng, random_file(rng, size));
        for (const std::string& subject : subjects)
            expect_same(bytes, subject, "round " + std::to_string(round) + " subject '" + subject + "'");
    }
}

// Each AVX2 search and its plain twin on the same buffers: the crafted files,
// and random ones with and without NULs strewn among their bytes.
TEST(ScanDifferential, TwinsAnswerAlike) {
    if (!wide_vectors_in_use) GTEST_SKIP() << "no AVX2 forms here: the build or the processor has none";
    for (const Crafted& c : crafted_files()) EXPECT_EQ(twins_differ(c.bytes, c.subject), "") << c.what;
    std::mt19937 rng(20261224);
    for (int round = 0; round < 120; ++round) {
        const std::size_t size = round % 40 == 0 ? 150000 + rng() % 100000 : rng() % 3000;
        std::string bytes = random_file(rng, size);
        if (round % 2) bytes = strewn_with_nuls(rng, bytes);
        for (const std::string& subject : random_subjects)
            EXPECT_EQ(twins_differ(bytes, subject), "") << "round " << round << " subject '" << subject << "'";
    }
}

// Whole scans through the real report and page test.
int pauses = 0;
float page_line_counter = 0;

// Redirected reports also go in place into a room that holds several pages
// of them at a time and then runs out.
using Output = RoomOutput<2000>;
Bytes& captured = Output::text;

bool type_a_key() {
    ++pauses;
    type_key(char_key('x'));
    return true;
}

struct WholeScan {
    Bytes text;
    ScreenState screen_after;
    float counter_after;
    int pauses;
};

template <class Scan>
WholeScan run_whole(float counter, bool redirected, Scan scan, bool in_place = false) {
    reset_program_text();
    reset_keyboard();
    console_hooks = ConsoleHooks{};
    Output::use(in_place);
    console_hooks.wait_for_keys = type_a_key;
    output_redirected = redirected;
    captured.clear();
    pauses = 0;
    page_line_counter = counter;
    set_colour(14, 1);
    scan();
    Output::take_room();
    WholeScan out{captured, screen, page_line_counter, pauses};
    output_redirected = false;
    console_hooks = ConsoleHooks{};
    return out;
}

// Returns the redirected reference run.
WholeScan expect_same_whole_scan(const std::string& bytes, const std::string& subject, float counter) {
    const Bytes banner = "Searching......SUBS.3";
    WholeScan first{};
    for (bool redirected : {true, false}) {
        WholeScan expected = run_whole(counter, redirected, [&] { reference_scan(bytes, subject, banner, page_line_counter); });
        if (redirected) first = expected;
        // The file read whole or through windows; redirected, the reports
        // also written in place, as into standard output, several to a room
        // where it holds them.
        // Helper threads find the lines ahead, in pieces of a few lines.
        enum class Read { whole, windowed, ahead };
        struct Way {
            Read read;
            bool in_place;
        };
        for (const Way way : {Way{Read::whole, false}, Way{Read::windowed, false}, Way{Read::whole, true},
                              Way{Read::ahead, false}, Way{Read::ahead, true}}) {
            if (way.in_place && !redirected) continue;
            static const char* const reads[] = {"whole", "windowed", "ahead"};
            SCOPED_TRACE(std::string(reads[static_cast<int>(way.read)]) + (way.in_place ? ", in place" : "") +
                         (redirected ? ", redirected" : ""));
            WholeScan got = run_whole(
                counter, redirected,
                [&] {
                    MemoryFile file{bytes};
                    MemoryWindows windows{bytes, 128, 64};
                    MemoryAheadFile ahead{bytes};
                    ahead.piece = 300;
                    ListSource source = way.read == Read::windowed ? memory_window_source(windows)
                                        : way.read == Read::ahead  ? memory_ahead_source(ahead)
                                                                   : memory_source(file);
                    scan_list_file(source, subject, banner, page_line_counter);
                },
                way.in_place);
            EXPECT_EQ(got.text, expected.text);
            EXPECT_EQ(got.counter_after, expected.counter_after);
            EXPECT_EQ(got.pauses, expected.pauses);
            EXPECT_EQ(got.screen_after.row, expected.screen_after.row);
            EXPECT_EQ(got.screen_after.col, expected.screen_after.col);
            const Cell* got_cells = &got.screen_after.cells[0][0];
            EXPECT_TRUE(
                std::equal(got_cells, got_cells + screen_rows * screen_cols, &expected.screen_after.cells[0][0]));
        }
    }
    return first;
}

TEST(ScanDifferential, WholeScanWithPagePauses) {
    std::mt19937 rng(5);
    std::string many;
    for (int k = 0; k < 40; ++k) many += sub_line("Golf " + std::to_string(k)) + "\r\n" + sub_line("none\r\n");
    for (float counter : {0.0f, 9.0f, 18.0f, 21.0f}) {
        WholeScan reference = expect_same_whole_scan(many, "golf", counter);
        EXPECT_GE(reference.pauses, 5);
        EXPECT_NE(reference.text.find("Desc: Golf 39"), Bytes::npos);
        expect_same_whole_scan(random_file(rng, 20000), "golf", counter);
        expect_same_whole_scan("", "golf", counter);
        expect_same_whole_scan("\r\n\r\nx\r\n" + many, "x", counter);
    }
}

// A file that grows or is cut while helpers search it ahead: grown, the scan
// reads what came, as it does alone; cut, it stops with failure 57 after
// reporting no more than the lines of the file as it was, in order.
TEST(ScanDifferential, AFileThatChangesSizeUnderTheHelpers) {
    std::string lines;
    for (int k = 0; k < 400; ++k) lines += sub_line("Golf line " + std::to_string(1000 + k)) + "\r\n";
    const std::string grown_by = sub_line("Golf grown") + "\r\n" + sub_line("golf, last without a line end");
    struct Change {
        const char* what;
        std::string bytes;
        std::size_t change_at;
        std::string changed;
    } changes[] = {
        {"grown at the first helper window", lines, 1, lines + grown_by},
        {"grown at a later one", lines, 9, lines + grown_by},
        {"the last line, without its end, grown", lines + "ECHO    HOST1 FLAGS Go", 5,
         lines + "ECHO    HOST1 FLAGS Golf at last\r\n"},
        {"cut at the first helper window", lines, 1, lines.substr(0, 5000)},
        {"cut at a later one", lines, 12, lines.substr(0, 9000)},
        {"cut to nothing", lines, 3, ""},
        {"cut inside its last line", lines, 20, lines.substr(0, lines.size() - 7)},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        const bool cut = c.changed.size() < c.bytes.size();
        const ScanOutcome before = reference_outcome(c.bytes, "golf");
        const ScanOutcome after = reference_outcome(c.changed, "golf");
        MemoryAheadFile file{c.bytes};
        file.piece = 700;
        file.change_at = c.change_at;
        file.changed = c.changed;
        ListSource source = memory_ahead_source(file);
        const ScanOutcome got = outcome_of(source, "golf");
        ASSERT_GE(file.slot_windows, c.change_at) << "the change came while the helpers searched";
        if (!cut) {
            EXPECT_EQ(got.failure, after.failure);
            EXPECT_EQ(got.lines, after.lines);
            continue;
        }
        EXPECT_EQ(got.failure, 57);
        ASSERT_LE(got.lines.size(), before.lines.size());
        EXPECT_TRUE(std::equal(got.lines.begin(), got.lines.end(), before.lines.begin()));
    }
}

}  // namespace
