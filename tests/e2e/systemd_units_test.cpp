// The systemd units that serve callers on a port, as shipped: systemd's own
// checker finds nothing in them and rates the service's sandbox safe; the
// socket hands each caller over on its own; the service's command line is
// one the program takes. Skipped where systemd-analyze is not installed.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>

#include "e2e_network.h"
#include "support/pty_run.h"
#include "support/temp_dir.h"

namespace {

const std::string units = std::string(KESTREL_SOURCE_DIR) + "/debian/";

std::string read_file(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Standard output and error of a shell command, and its status.
std::pair<std::string, int> shell(const std::string& command) {
    std::string out;
    FILE* p = popen((command + " 2>&1").c_str(), "r");
    if (!p) return {"", -1};
    char buf[4096];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    int status = pclose(p);
    return {out, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

// The value of a key, "" if the unit has none.
std::string value_of(const std::string& unit, const std::string& key) {
    std::stringstream lines(unit);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind(key + "=", 0) == 0) return line.substr(key.size() + 1);
    return "";
}

// The word after `word` in a line, "" if there is none.
std::string word_after(const std::string& text, const std::string& word) {
    std::stringstream words(text);
    for (std::string w; words >> w;)
        if (w == word && words >> w) return w;
    return "";
}

// Copies of the units in a directory of their own, the service naming the
// program just built: verify checks that the program is there.
struct UnitCopies {
    TempDir dir;
    UnitCopies() {
        dir.write("kestrel.socket", read_file(units + "kestrel.socket"));
        std::string service = read_file(units + "kestrel@.service");
        const std::string installed = "ExecStart=/usr/bin/kestrel";
        std::size_t at = service.find(installed);
        if (at != std::string::npos) service.replace(at, installed.size(), std::string("ExecStart=") + KESTREL_BINARY);
        dir.write("kestrel@.service", service);
    }
};

bool analyzer_installed() { return shell("command -v systemd-analyze").second == 0; }

TEST(SystemdUnits, VerifyCleanAndTheServiceIsSandboxed) {
    if (!analyzer_installed()) GTEST_SKIP() << "systemd-analyze is not installed";
    UnitCopies copies;
    auto [verified, status] = shell("cd " + copies.dir.path +
                                    " && systemd-analyze verify --man=no ./kestrel.socket "
                                    "./kestrel@.service");
    EXPECT_EQ(status, 0) << verified;
    EXPECT_EQ(verified, "") << "every complaint counts";
    // The exposure score, out of 10 (the threshold counts tenths): the
    // sandbox as shipped scores 0.2.
    auto [rated, rating] =
        shell("cd " + copies.dir.path + " && systemd-analyze security --offline=yes --threshold=10 ./kestrel@.service");
    // "→ Overall exposure level for kestrel@i.service: 0.2 SAFE 😀"
    std::size_t overall = rated.find("Overall exposure level for ");
    ASSERT_NE(overall, std::string::npos) << rated;
    std::size_t from = rated.find(": ", overall), to = rated.find('\n', overall);
    ASSERT_NE(from, std::string::npos) << rated;
    std::printf("systemd-analyze security: %s\n", rated.substr(from + 2, to - from - 2).c_str());
    EXPECT_EQ(rating, 0) << "exposure over 1.0:\n" << rated;
}

TEST(SystemdUnits, EachCallerIsHandedOverAloneToATelnetService) {
    const std::string socket = read_file(units + "kestrel.socket"), service = read_file(units + "kestrel@.service");
    EXPECT_EQ(value_of(socket, "Accept"), "yes") << "Accept=no hands over the listening socket";
    EXPECT_FALSE(value_of(socket, "ListenStream").empty());
    EXPECT_FALSE(value_of(socket, "MaxConnections").empty());
    EXPECT_EQ(value_of(service, "StandardInput"), "socket");
    EXPECT_EQ(value_of(service, "StandardOutput"), "socket");
    EXPECT_EQ(value_of(service, "StandardError"), "journal") << "never the caller's connection";
    // The directory the program is sent to is the one systemd makes for it.
    const std::string exec = value_of(service, "ExecStart");
    EXPECT_EQ(word_after(exec, "--directory"), "/var/lib/" + value_of(service, "StateDirectory")) << exec;
    // The limit the unit puts on a run lies beyond the program's own.
    const std::string minutes = word_after(exec, "--minutes"), runtime = value_of(service, "RuntimeMaxSec");
    ASSERT_FALSE(minutes.empty()) << exec;
    ASSERT_TRUE(runtime.ends_with("min")) << runtime;
    EXPECT_GT(std::stoi(runtime), std::stoi(minutes));
}

// The service's options as the program reads them: no usage error, only the
// directory this machine does not have (or, with one, the terminal that is
// not a caller's connection).
TEST(SystemdUnits, TheServicesCommandLineIsOneTheProgramTakes) {
    const std::string exec = value_of(read_file(units + "kestrel@.service"), "ExecStart");
    std::stringstream words(exec);
    std::vector<std::string> args;
    for (std::string w; words >> w;) args.push_back(w);
    ASSERT_GT(args.size(), 1u);
    args.erase(args.begin());
    TempDir dir, out;
    PtyOptions opt;
    opt.cwd = dir.path;
    opt.args = args;
    opt.stderr_file = out.file("stderr");
    PtyRun run(opt);
    ASSERT_TRUE(run.wait_for_exit());
    EXPECT_EQ(run.exit_code(), 2);
    std::string err = out.read("stderr");
    EXPECT_EQ(err.find("--help"), std::string::npos) << err;
    EXPECT_TRUE(err.find("the network directory cannot be entered") != std::string::npos ||
                err.find("standard input is a terminal") != std::string::npos)
        << err;
}

}  // namespace
