// Whole scripted runs with both sides redirected and no terminal: keys from a
// file, the program's text into a file, byte for byte.
//
// What reaches the output: every put_text and put_line as raw code page 437
// bytes with CR LF at each line end, placed by the fit rule on the output's
// own column count. Clearing, colours, cursor moves and the echo of the typed
// entry (its closing line end included) act on the screen alone.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>

#include "e2e_network.h"
#include "e2e_output.h"
#include "e2e_redirected.h"

namespace {

using namespace e2e;

struct Case {
    const char* name;
    std::function<void(const TempDir&)> network;
    std::string keys;
    std::string output;       // exactly these bytes first
    std::string fatal;        // then the fatal report of this message and a line end, or nothing
    std::vector<std::string> created_empty;  // list files the run must leave behind, 0 bytes
};

void no_lists(const TempDir&) {}

std::vector<Case> cases() {
    const std::string title = title_output();
    // After the prompt the output stands in column 57: the first banner (21
    // bytes) still fits on that line, the closing screen's 25-byte thanks
    // line does not and starts a new one.
    std::string search = subject_prompt + lines(kite_first_page()) + lines(kite_second_page());
    std::string up_to_pause = subject_prompt + lines(kite_first_page());
    std::string closing = subject_prompt + "\r\n" + line(thanks) + line(std::string(credit_line)) + line(std::string(board_line));

    std::string empty_search = subject_prompt;
    for (const std::string& name : all_list_files) empty_search += line(banner(name));
    empty_search += lines({"", "End of Search for: zzz", "", end_prompt});

    std::string broken_search = subject_prompt + line(banner("SUBS.1"));
    for (const std::string& row : kite_sub(1).report()) broken_search += line(row);
    auto directory_as_subs2 = [](const TempDir& dir) {
        dir.write("SUBS.1", list_of({kite_sub(1)}));
        std::filesystem::create_directory(dir.file("SUBS.2"));
    };

    return {
        {"a title, a search with a page pause, the closing screen", write_kite_network,
         title_keys + "kite\r" + "cd" + "ef" + "\r", title + search + closing, "", {}},
        {"input ends at the title's wait: a silent end", write_kite_network, "", title, "", {}},
        {"input ends at the page pause's wait: a silent end", write_kite_network, title_keys + "kite\r" + "c",
         title + up_to_pause, "", {}},
        {"input ends at the first prompt: failure 52, no key prompt", no_lists, title_keys + "kit",
         title + subject_prompt + "\r\n", "Bad file name or number", {}},
        // The recovery can open SUBS.LST, so the prompt step runs once more,
        // writes its prompt again and fails the same way: that ends the run.
        {"input ends at a later prompt: failure 62", no_lists, title_keys + "zzz\r" + "ef" + "lat",
         title + empty_search + subject_prompt + subject_prompt + "\r\n", "Input past end of file",
         all_list_files},
        {"Ctrl+C at the prompt: *Break* and no key prompt", no_lists, title_keys + "abc\x03" + "more keys",
         title + subject_prompt + "*Break*", "", {}},
        {"a directory as SUBS.2: the fatal report, no key prompt", directory_as_subs2, title_keys + "kite\r",
         title + broken_search + "\r\n", "Path/File access error", {}},
    };
}

// Each run also leaves every existing list file as it was and creates only
// the missing ones it searched, empty.
TEST(RedirectedRun, WholeRunsByteForByte) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        c.network(dir);
        const auto before = list_files(dir);
        RedirectedRun run = run_redirected(dir, c.keys);
        ASSERT_TRUE(run.ended) << "still running";
        EXPECT_EQ(run.exit_code, 0);
        EXPECT_EQ(run.errors, "");
        ASSERT_EQ(run.output.substr(0, c.output.size()), c.output);
        std::string rest = run.output.substr(c.output.size());
        if (c.fatal.empty()) EXPECT_EQ(rest, "");
        else EXPECT_TRUE(rest.ends_with("\r\n") && is_fatal_line(rest.substr(0, rest.size() - 2), c.fatal)) << rest;
        auto expected = before;
        for (const std::string& name : c.created_empty) expected.emplace(name, "");
        EXPECT_EQ(list_files(dir), expected);
    }
}

// Standard streams that are closed, full or without a reader. A closed one
// reads as empty or takes text nowhere; the first refused write ends the run
// with the report of 57 on standard error and status 1; a reader that has
// gone ends it quietly.
TEST(RedirectedRun, StandardStreamsClosedFullOrWithoutAReader) {
    struct StreamCase {
        const char* name;
        Streams streams;
        int exit_code;
        std::string output;
        std::string errors;
    };
    const std::string keys = title_keys + "kite\r" + "cd" + "ef" + "\r";
    // Built field by field: designated initialisers of a struct with a string
    // member draw a false uninitialised warning from GCC 12.
    Streams input_closed, output_closed, output_full, reader_gone;
    input_closed.input_closed = true;
    output_closed.output_closed = true;
    output_full.output_to = "/dev/full";
    reader_gone.output_reader_gone = true;
    const StreamCase stream_cases[] = {
        {"standard input closed: the input has ended at the title's wait", input_closed, 0, title_output(), ""},
        {"standard output closed: the text goes nowhere", output_closed, 0, "", ""},
        {"standard output full", output_full, 1, "",
         "\r\nDevice I/O error in line 0 of module KESTREL  at address 0000:0010\r\n"},
        {"no reader", reader_gone, 0, "", ""},
    };
    for (const StreamCase& c : stream_cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        write_kite_network(dir);
        const auto before = list_files(dir);
        RedirectedRun run = run_redirected(dir, keys, c.streams);
        ASSERT_TRUE(run.ended) << "still running";
        EXPECT_EQ(run.exit_signal, 0);
        EXPECT_EQ(run.exit_code, c.exit_code);
        EXPECT_EQ(run.output, c.output);
        EXPECT_EQ(run.errors, c.errors);
        EXPECT_EQ(list_files(dir), before);
    }
}

// A file-size limit met while a long search goes on, its output many writes
// long, so that the refused write is one made while the search goes on (by
// the writer thread, where there are two cores): what went out before it
// stays exactly, nothing after it, the report of 57 goes to standard error
// and the status is 1, wherever the limit falls in a write.
TEST(RedirectedRun, AWriteRefusedWhileTheSearchGoesOn) {
    TempDir dir;
    std::vector<Sub> subs;
    for (int n = 0; n < 4000; ++n) subs.push_back(kite_sub(n % 1000));
    dir.write("SUBS.1", list_of(subs));
    for (const char* name : {"SUBS.2", "SUBS.3", "SUBS.4", "SUBS.5", "SUBS.LST"}) dir.write(name, "");
    // A key for every page pause; the run ends when the keys do.
    const std::string keys = title_keys + "kite\r" + std::string(2000, ' ');
    const RedirectedRun whole = run_redirected(dir, keys);
    ASSERT_TRUE(whole.ended);
    for (rlim_t limit : {rlim_t{65536}, rlim_t{150001}, rlim_t{4 * 65536 - 1}}) {
        SCOPED_TRACE(limit);
        ASSERT_GT(whole.output.size(), limit);
        Streams limited;
        limited.limits = {{RLIMIT_FSIZE, limit}};
        const RedirectedRun run = run_redirected(dir, keys, limited);
        ASSERT_TRUE(run.ended) << "still running";
        EXPECT_EQ(run.exit_signal, 0);
        EXPECT_EQ(run.exit_code, 1);
        EXPECT_EQ(run.output, whole.output.substr(0, limit));
        ASSERT_GE(run.errors.size(), 4u);
        EXPECT_EQ(run.errors.substr(0, 2), "\r\n");
        EXPECT_TRUE(is_fatal_line(run.errors.substr(2, run.errors.size() - 4), "Device I/O error")) << run.errors;
    }
}

}  // namespace
