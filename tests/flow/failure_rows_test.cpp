// Every failure the program can end with, reached from a real source where the
// machine has one (a directory, a FIFO, a full or read-only mount, a user
// without rights, too few handles, a full standard output) and from the file
// channel's fault seam for disk faults: each ends with its exact report, and
// no list file changes.
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>

#include <fcntl.h>
#include <grp.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include "terminal/standard_output.h"
#include "flow/file_channel.h"
#include "flow_harness.h"
#include "list_fixtures.h"

namespace {

namespace fs = std::filesystem;

const std::string subject_prompt = "What SUBJECT do you wish to search for (Enter to Quit)?";  // trimmed

std::string banner(const std::string& name) { return "Searching......" + name; }
std::string report(const std::string& message, const std::string& place) {
    return message + " in line 0 of module KESTREL  at address " + place;
}

// Where a case runs: in the test itself, or in a child process that first
// makes the place its fault needs (and skips when the machine cannot).
enum class Where {
    here,
    as_nobody,     // an ordinary user: root reads and writes past every permission
    no_inodes,     // the directory is a tmpfs with no inode left
    read_only,     // the directory is a tmpfs mounted read-only
    few_handles,   // no file handle is free
    full_output,   // standard output redirected to /dev/full
};

struct FailureRow {
    const char* name;
    Where where;
    std::function<void(const TempDir&)> setup;
    std::deque<Keys> script;
    std::vector<std::string> above;  // the rows above the report
    std::string report;
    FileChannelFaults faults = {};
    std::function<void(const TempDir&)> check = [](const TempDir&) {};  // beyond the list files kept
};

void PrintTo(const FailureRow& c, std::ostream* out) { *out << c.name; }

void write_empty(const TempDir& d, std::initializer_list<const char*> names) {
    for (const char* name : names) d.write(name, "");
}

void write_all_empty(const TempDir& d) {
    for (const std::string& name : all_list_files) d.write(name, "");
}

const std::string one_sub = list_of({{"ECHO", "HB100", "-----", "Gardening under glass"}});
const std::string long_line = std::string(32767, 'x') + "\r\n";
const std::deque<Keys> one_search = {keys(" "), keys("falcon\r")};
const std::vector<std::string> first_banner = {banner("SUBS.1"), ""};

const FailureRow failure_rows[] = {
    // Input ends at the first prompt: 62, and the recovery finds no list file
    // name yet.
    {"InputEndsAtTheFirstPrompt", Where::here, [](const TempDir&) {}, {keys(" ")}, {subject_prompt},
     report("Bad file name or number", "0000:0024")},
    // The dangling link is never followed: the recovery makes nothing, and the
    // retried open finds no file again.
    {"DanglingLinkAsSubs5", Where::here,
     [](const TempDir& d) {
         write_empty(d, {"SUBS.1", "SUBS.2", "SUBS.3", "SUBS.4"});
         fs::create_directory(d.file("elsewhere"));
         fs::create_symlink("elsewhere/made", d.file("SUBS.5"));
     },
     one_search, {banner("SUBS.1"), banner("SUBS.2"), banner("SUBS.3"), banner("SUBS.4"), ""},
     report("File not found", "0005:0038"), {},
     [](const TempDir& d) { EXPECT_TRUE(fs::is_empty(d.file("elsewhere"))) << "nothing made where it points"; }},
    {"LineTooLongWhileSubs4IsOpen", Where::here,
     [](const TempDir& d) {
         write_empty(d, {"SUBS.1", "SUBS.2", "SUBS.3"});
         d.write("SUBS.4", long_line);
     },
     one_search, {banner("SUBS.1"), banner("SUBS.2"), banner("SUBS.3"), banner("SUBS.4"), ""},
     report("File already open", "0004:003C")},
    {"ReadErrorWhileSubs1IsOpen", Where::here, [](const TempDir& d) { d.write("SUBS.1", one_sub); }, one_search,
     first_banner, report("File already open", "0001:003C"), {.read_errno = EIO}},
    // A disk fault at the open: the file is there, so the recovery makes
    // nothing, and the retry meets the fault again.
    {"DiskFaultOpeningSubs1", Where::here, [](const TempDir& d) { d.write("SUBS.1", one_sub); }, one_search,
     first_banner, report("Device I/O error", "0001:0038"), {.open_errno = EIO}},
    // The title's text cannot be written, at the title's key wait.
    {"StandardOutputFull", Where::full_output, [](const TempDir&) {}, {keys(" ")}, {},
     report("Device I/O error", "0000:0010")},
    // At a later prompt the retry, prompt and all, fails again with 62: the
    // cycle ends with its report.
    {"InputEndsAtALaterPrompt", Where::here,
     [](const TempDir& d) {
         write_all_empty(d);
         d.write("SUBS.LST", one_sub);
     },
     {keys(" "), keys("zzz\r"), keys(" ")},
     {subject_prompt + " What SUBJECT do you wish", " to search for (Enter to Quit)?"},
     report("Input past end of file", "0000:0024")},
    {"NoInodeLeftForMissingSubs1", Where::no_inodes, [](const TempDir&) {}, one_search, first_banner,
     report("Too many files", "0001:0038")},
    {"NoHandleFreeForMissingSubs1", Where::few_handles, [](const TempDir&) {}, one_search, first_banner,
     report("Too many files", "0001:0038")},
    {"DiskFullCreatingSubs1", Where::here, [](const TempDir&) {}, one_search, first_banner,
     report("Too many files", "0001:0038"), {.create_errno = ENOSPC}},
    {"UnreadableSubs3", Where::as_nobody,
     [](const TempDir& d) {
         write_empty(d, {"SUBS.1", "SUBS.2"});
         d.write("SUBS.3", one_sub);
         chmod(d.file("SUBS.3").c_str(), 0);
     },
     one_search, {banner("SUBS.1"), banner("SUBS.2"), ""}, report("Permission denied", "0003:0038")},
    // Opens for writing but never for reading: the recovery finds it there,
    // the retry fails the same way, and that ends it.
    {"WriteOnlySubs2", Where::as_nobody,
     [](const TempDir& d) {
         write_all_empty(d);
         d.write("SUBS.2", one_sub);
         chmod(d.file("SUBS.2").c_str(), 0200);
     },
     one_search, first_banner, report("Permission denied", "0002:0038")},
    {"MissingSubs1InAnUnwritableDirectory", Where::as_nobody, [](const TempDir& d) { chmod(d.path.c_str(), 0555); },
     one_search, first_banner, report("Permission denied", "0001:0038")},
    {"MissingSubs1OnAReadOnlyMount", Where::read_only, [](const TempDir&) {}, one_search, first_banner,
     report("Permission denied", "0001:0038")},
    {"WriteProtectedDiskCreatingSubs1", Where::here, [](const TempDir&) {}, one_search, first_banner,
     report("Permission denied", "0001:0038"), {.create_errno = EROFS}},
    {"DirectoryAsSubs2", Where::here,
     [](const TempDir& d) {
         d.write("SUBS.1", one_sub);
         fs::create_directory(d.file("SUBS.2"));
     },
     one_search, first_banner, report("Path/File access error", "0002:0038")},
    // Neither is read nor waited on, and the recovery writes to neither.
    {"DeviceAsSubs1", Where::here, [](const TempDir& d) { fs::create_symlink("/dev/zero", d.file("SUBS.1")); },
     one_search, first_banner, report("Path/File access error", "0001:0038")},
    {"FifoAsSubs1", Where::here, [](const TempDir& d) { ASSERT_EQ(mkfifo(d.file("SUBS.1").c_str(), 0644), 0); },
     one_search, first_banner, report("Path/File access error", "0001:0038")},
    {"SymlinkLoopAsSubs1", Where::here, [](const TempDir& d) { fs::create_symlink("SUBS.1", d.file("SUBS.1")); },
     one_search, first_banner, report("Path/File access error", "0001:0038")},
    // The network directory is removed while the program runs in it.
    {"NetworkDirectoryGone", Where::here, [](const TempDir& d) { fs::remove(d.path); }, one_search, first_banner,
     report("Path not found", "0001:0038")},
};

// What each list file is, and holds: compared before and after a run.
std::map<std::string, std::string> list_file_states(const TempDir& d) {
    std::map<std::string, std::string> states;
    for (const std::string& name : all_list_files) {
        std::error_code ec;
        fs::path path = d.file(name);
        switch (fs::symlink_status(path, ec).type()) {
        case fs::file_type::not_found: states[name] = "missing"; break;
        case fs::file_type::symlink: states[name] = "link to " + fs::read_symlink(path, ec).string(); break;
        case fs::file_type::regular:
            states[name] = "file, mode " + std::to_string(int(fs::status(path).permissions())) + ": " + d.read(name);
            break;
        default: states[name] = "type " + std::to_string(int(fs::symlink_status(path, ec).type()));
        }
    }
    return states;
}

// A small tmpfs over the directory, in a mount namespace of this process alone.
std::string mount_tmpfs_over(const TempDir& d, const char* options) {
    if (unshare(CLONE_NEWNS) != 0) return std::string("no private mount namespace: ") + std::strerror(errno);
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount("tmpfs", d.path.c_str(), "tmpfs", 0, options) != 0)
        return std::string("cannot mount a tmpfs: ") + std::strerror(errno);
    if (chdir(d.path.c_str()) != 0) return "cannot enter the tmpfs";
    return "";
}

// Makes the place the case needs; returns why not where it cannot.
std::string prepare(Where where, const TempDir& d) {
    switch (where) {
    case Where::no_inodes: return mount_tmpfs_over(d, "nr_inodes=1,size=64k");
    case Where::read_only: return mount_tmpfs_over(d, "size=64k");
    case Where::as_nobody: chmod(d.path.c_str(), 0777); return "";  // open to the ordinary user
    default: return "";
    }
}

// After the setup: the fault itself. Returns why not where it cannot.
std::string seal(Where where, const TempDir& d, int& saved_stdout, const std::string& errors) {
    switch (where) {
    case Where::read_only:
        if (mount(nullptr, d.path.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0)
            return std::string("cannot remount read-only: ") + std::strerror(errno);
        return "";
    case Where::as_nobody:
        if (geteuid() != 0) return "";  // an ordinary user already
        if (setgroups(0, nullptr) != 0 || setegid(65534) != 0 || seteuid(65534) != 0) return "cannot give up root";
        return "";
    case Where::few_handles: {
#ifdef __SANITIZE_ADDRESS__
        // Their checks open pipes of their own, and fail without a handle.
        return "the sanitizers need free handles";
#endif
        int lowest_free = open("/dev/null", O_RDONLY);
        if (lowest_free < 0) return "cannot find the lowest free handle";
        close(lowest_free);
        rlimit limit{};
        getrlimit(RLIMIT_NOFILE, &limit);
        limit.rlim_cur = rlim_t(lowest_free);
        if (setrlimit(RLIMIT_NOFILE, &limit) != 0) return "cannot lower the handle limit";
        return "";
    }
    case Where::full_output: {
        int full = open("/dev/full", O_WRONLY);
        int err = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (full < 0 || err < 0) return "no /dev/full";
        saved_stdout = dup(1);
        dup2(full, 1);
        dup2(err, 2);
        close(full);
        close(err);
        output_redirected = true;
        console_hooks.text_out = text_to_standard_output;
        console_hooks.present = flush_standard_output;
        return "";
    }
    default: return "";
    }
}

void unseal(Where where, int saved_stdout) {
    if (where == Where::as_nobody && getuid() == 0) {
        if (seteuid(0) != 0 || setegid(0) != 0) ADD_FAILURE() << "cannot take root back";
    }
    if (where == Where::full_output && saved_stdout >= 0) {
        flush_lost_output_to_standard_error();  // as the terminal layer does at the end
        dup2(saved_stdout, 1);
        close(saved_stdout);
    }
}

struct FailureRows : FlowTest, ::testing::WithParamInterface<FailureRow> {
    TempDir elsewhere;  // standard error of the full_output case

    void TearDown() override {
        file_channel_faults = {};
        FlowTest::TearDown();
    }

    void run_case() {
        const FailureRow& c = GetParam();
        int saved_stdout = -1;
        std::string why = prepare(c.where, dir);
        if (!why.empty()) return skip(why);
        c.setup(dir);
        const auto before = list_file_states(dir);
        why = seal(c.where, dir, saved_stdout, elsewhere.file("errors"));
        if (!why.empty()) return skip(why);
        file_channel_faults = c.faults;
        if (c.where == Where::full_output) {
            run(c.script, 1);
            EXPECT_EQ(flow_waits.size(), 0u) << "no key is waited for";
        } else {
            run(c.script);
            std::vector<std::string> rows = c.above;
            for (const std::string& row : {c.report, std::string(), final_prompt}) rows.push_back(row);
            expect_final_prompt(rows);
            EXPECT_EQ(end.row, int(rows.size()) + 1) << "a line end after the final key";
            EXPECT_EQ(end.col, 1);
        }
        file_channel_faults = {};
        unseal(c.where, saved_stdout);
        if (c.where == Where::full_output) {
            EXPECT_EQ(elsewhere.read("errors"), "\r\n" + c.report + "\r\n");
        }
        EXPECT_EQ(list_file_states(dir), before);
        c.check(dir);
    }

    static void skip(const std::string& why) {
        // A child reports its skip by its exit status.
        std::printf("skipped: %s\n", why.c_str());
        std::fflush(stdout);
        _exit(77);
    }
};

TEST_P(FailureRows, EndWithTheExactReportAndKeepTheListFiles) {
    if (GetParam().where == Where::here) return run_case();
    std::fflush(stdout);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        run_case();
        std::fflush(stdout);
        _exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "the machine cannot give this fault (the reason is above)";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the run in the child failed (its messages are above)";
}

INSTANTIATE_TEST_SUITE_P(Failures, FailureRows, ::testing::ValuesIn(failure_rows),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
