// Runs the list scan alone over files, with standard output counted as
// redirected so that the entry reports cost what the console makes them cost
// and go nowhere, and with a key ready at every page pause.
//
//   scan_bench [--window MIB] [--read] [--find-only | --screen] SUBJECT FILE...
//
// --window sets the most a mapped window holds, in MiB.
// Files are mapped as the program maps them; with --read they are read.
// Prints the reports and page pauses seen to standard error. With
// --find-only the reported lines are only found, not written: the cost of
// the search without the console's. With --screen the reports go into the
// screen model instead, as on the console.
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include <fcntl.h>
#include <unistd.h>

#include "console/console_hooks.h"
#include "console/failure.h"
#include "console/pc_key.h"
#include "console/type_ahead.h"
#include "flow/mapped_list_file.h"
#include "scan/report_finder.h"
#include "scan/scan.h"

namespace {

unsigned long long bytes_out = 0;
unsigned long long pauses = 0;

void count_text(const Bytes& bytes) { bytes_out += bytes.size(); }

bool key_for_the_pause() {
    ++pauses;
    type_key(char_key(' '));
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 2 && Bytes(argv[1]) == "--window") {
        list_window_size = std::strtoul(argv[2], nullptr, 10) << 20;
        argc -= 2, argv += 2;
    }
    const bool by_read = argc > 1 && Bytes(argv[1]) == "--read";
    if (by_read) --argc, ++argv;
    const bool find_only = argc > 1 && Bytes(argv[1]) == "--find-only";
    const bool on_screen = argc > 1 && Bytes(argv[1]) == "--screen";
    if (find_only || on_screen) --argc, ++argv;
    if (argc < 3) {
        std::fprintf(stderr, "usage: scan_bench [--window MIB] [--read] [--find-only | --screen] SUBJECT FILE...\n");
        return 2;
    }
    unsigned long long found = 0;
    output_redirected = !on_screen;
    console_hooks.text_out = count_text;
    console_hooks.wait_for_keys = key_for_the_pause;
    const Bytes subject = argv[1];
    float page_line_counter = 0;
    float reports = 0;
    for (int a = 2; a < argc; ++a) {
        int fd = open(argv[a], O_RDONLY);
        if (fd < 0) {
            std::perror(argv[a]);
            return 1;
        }
        ListSource source{[fd](std::uint8_t* buf, std::size_t size) -> std::size_t {
            for (;;) {
                ssize_t got = read(fd, buf, size);
                if (got >= 0) return static_cast<std::size_t>(got);
                if (errno != EINTR) raise_failure(57);
            }
        }};
        if (!by_read) source = mapped_or_read_source(fd, source);
        try {
            if (find_only) {
                ListReader reader;
                open_list_reader(reader, source);
                SubsLine line;
                while (next_reported_line(reader, subject, line)) ++found;
            } else {
                scan_list_file(source, subject, Bytes("Searching......") + argv[a], page_line_counter);
            }
        } catch (const Failure& f) {
            std::fprintf(stderr, "%s: failure %d %.*s\n", argv[a], f.number, static_cast<int>(f.message.size()),
                         f.message.data());
        }
        close(fd);
    }
    reports = find_only ? static_cast<float>(found) : static_cast<float>(pauses) * 7 + page_line_counter / 3;
    std::fprintf(stderr, "%.0f reports, %llu page pauses, %llu bytes of output\n", reports, pauses, bytes_out);
    return 0;
}
