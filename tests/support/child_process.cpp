/*
 * These helpers let tests run the real program in a child: they build its environment, copy its
 * binary where another user can start it, cap its tasks, read its state from /proc and give a
 * clock for deadlines. The environment and the copy are plain values a test can prepare before it
 * forks. limit_tasks_in_child changes the user and limits of the process that calls it, so it
 * belongs after the fork.
 */
#include "support/child_process.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <grp.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

std::vector<std::string> child_environment(const std::vector<std::string>& extra) {
    std::vector<std::string> env = {"PATH=/usr/local/bin:/usr/bin:/bin", "TERM=xterm-256color", "LANG=C.UTF-8"};
    const char* home = std::getenv("HOME");
    env.push_back(std::string("HOME=") + (home ? home : "/"));
    for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"})
        if (const char* value = std::getenv(name)) env.push_back(std::string(name) + "=" + value);
    for (const std::string& entry : extra) {
        // An entry first drops whatever has its name and is then appended if it holds '=', so the
        // later of two entries for one name wins. "TERM=dumb" replaces the default; for a bare
        // "TERM" find gives npos, the name is the whole entry and nothing is appended.
        std::string name = entry.substr(0, entry.find('='));
        std::erase_if(env, [&](const std::string& e) { return e.substr(0, e.find('=')) == name; });
        if (entry.find('=') != std::string::npos) env.push_back(entry);
    }
    return env;
}

void without_leak_check(std::vector<std::string>& env) {
    auto asan =
        std::find_if(env.begin(), env.end(), [](const std::string& e) { return e.rfind("ASAN_OPTIONS=", 0) == 0; });
    if (asan == env.end()) env.push_back("ASAN_OPTIONS=detect_leaks=0");
    else *asan += ":detect_leaks=0";
}

namespace {

// One copy a test process, in a directory of its own open to anyone,
// removed when the process ends.
struct ProgramCopy {
    std::filesystem::path dir, path;
    ~ProgramCopy() {
        std::error_code ignored;
        if (!dir.empty()) std::filesystem::remove_all(dir, ignored);
    }
};

}  // namespace

std::string program_for_another_user(const std::string& program) {
    namespace fs = std::filesystem;
    static ProgramCopy copy;
    // The first call decides which program is copied; later calls return that path without looking
    // at their argument.
    if (copy.path.empty()) {
        std::string name = (fs::temp_directory_path() / "kestrel-program-XXXXXX").string();
        if (!mkdtemp(name.data())) return program;
        copy.dir = name;
        copy.path = copy.dir / fs::path(program).filename();
        fs::copy_file(program, copy.path);
        const auto open_to_all = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                 fs::perms::others_read | fs::perms::others_exec;
        // mkdtemp makes the directory with mode 0700, so without this another user could not reach
        // the copy inside.
        fs::permissions(copy.dir, open_to_all);
        fs::permissions(copy.path, open_to_all);
    }
    return copy.path.string();
}

long now_ms() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1000L + ts.tv_nsec / 1000000L;
}

bool process_stopped(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string all((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The command name stands in parentheses and may itself hold spaces or ')', so the search runs
    // from the end: in "42 (a) b) T 7" the state is two past the last ')'.
    std::size_t paren = all.rfind(')');
    return paren != std::string::npos && paren + 2 < all.size() && all[paren + 2] == 'T';
}

pid_t parent_of(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string all((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    std::size_t paren = all.rfind(')');
    if (paren == std::string::npos) return -1;
    std::istringstream rest(all.substr(paren + 1));
    std::string state;
    long parent = -1;
    rest >> state >> parent;
    return rest ? static_cast<pid_t>(parent) : -1;
}

bool limit_tasks_in_child(unsigned long tasks) {
    if (geteuid() == 0) {
        // A user id of the child's own, so that tests running side by side
        // do not count against each other's limit.
        auto id = static_cast<uid_t>(61000 + getpid() % 4000);
        // The groups change while the process is still root, since after setresuid it may not
        // change them. Pid 12345 gives the id 61345.
        if (setgroups(0, nullptr) != 0 || setresgid(id, id, id) != 0) return false;
        rlimit limit{tasks, tasks};
        if (setrlimit(RLIMIT_NPROC, &limit) != 0 || setresuid(id, id, id) != 0) return false;
        return geteuid() == id;
    }
    rlimit limit{tasks, tasks};
    return setrlimit(RLIMIT_NPROC, &limit) == 0;
}
