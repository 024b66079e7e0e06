// Every kept input of every fuzz target, seeds and findings alike, run
// through the target's entry function as libFuzzer would, so that a fixed
// finding stays fixed in the ordinary test run.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "fuzz_targets.h"

namespace {

// Replays stored inputs from disk, one test instance per row of a table that pairs a name with an
// entry function. The name also picks the input directory and labels the instance. While a target
// runs, the shared fuzz_finding hook throws, so a broken rule unwinds into the loop's catch and is
// recorded against its file.
struct Target {
    const char* name;
    void (*run)(const std::uint8_t*, std::size_t);
};

// A name here must match its directory under corpus and findings, and be unique and made of
// characters gtest accepts in test names.
const Target targets[] = {
    {"key_decoder", fuzz_key_decoder},     {"scan", fuzz_scan},
    {"scan_twins", fuzz_scan_twins},       {"screen", fuzz_screen},
    {"line_entry", fuzz_line_entry},       {"renderer", fuzz_renderer},
    {"terminfo_keys", fuzz_terminfo_keys}, {"telnet", fuzz_telnet},
    {"probe_reply", fuzz_probe_reply},
};

struct Finding {
    std::string what;
};

class FuzzReplay : public ::testing::TestWithParam<Target> {};

TEST_P(FuzzReplay, KeptInputsKeepTheRules) {
    const Target& t = GetParam();
    auto previous = fuzz_finding;
    // Throwing ends this input at its first broken rule; if the hook returned, fuzz_check would
    // let the target run on.
    fuzz_finding = [](const char* what) { throw Finding{what}; };
    int inputs = 0;
    for (const char* kind : {"corpus", "findings"}) {
        std::filesystem::path dir = std::filesystem::path(KESTREL_SOURCE_DIR) / "tests/fuzz" / kind / t.name;
        // A target with no findings directory is simply passed over.
        if (!std::filesystem::is_directory(dir)) continue;
        for (const auto& entry : std::filesystem::directory_iterator(dir)) {
            if (!entry.is_regular_file()) continue;
            std::ifstream file(entry.path(), std::ios::binary);
            const std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
            ++inputs;
            try {
                t.run(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
            } catch (const Finding& f) {
                ADD_FAILURE() << entry.path().string() << ": " << f.what;
            }
        }
    }
    fuzz_finding = previous;
    EXPECT_GT(inputs, 0) << "each target keeps a seed corpus";
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzReplay, ::testing::ValuesIn(targets),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
