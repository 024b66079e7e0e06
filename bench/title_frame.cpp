// How soon the title screen reaches the terminal, and how many bytes it takes.
//
//     build/bench/title_frame [path/to/kestrel] [runs]
//
// Runs KESTREL in a fresh pseudo-terminal of 80 x 25 (TERM=xterm-256color,
// LANG=C.UTF-8) in an empty temporary directory, and measures from the fork to
// the first byte on the terminal, to the end of the first frame, and to the
// frame that completes the title (its key prompt, drawn once the start-up tune
// lets it go on), with the bytes sent until each.
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Sample {
    double first_byte_ms = -1, first_frame_ms = -1, title_ms = -1;
    std::size_t first_frame_bytes = 0, title_bytes = 0;
};

double ms_since(Clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

std::string default_program(const char* argv0) {
    char self[4096];
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    std::string path = n > 0 ? std::string(self, static_cast<std::size_t>(n)) : std::string(argv0);
    return path.substr(0, path.rfind('/')) + "/../kestrel";
}

Sample run_once(const std::string& program, const std::string& dir) {
    Sample s;
    int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return s;
    std::string slave_name = ptsname(master);
    winsize ws{};
    ws.ws_row = 25, ws.ws_col = 80;
    ioctl(master, TIOCSWINSZ, &ws);

    Clock::time_point t0 = Clock::now();
    pid_t pid = fork();
    if (pid == 0) {
        setsid();
        int slave = open(slave_name.c_str(), O_RDWR);
        ioctl(slave, TIOCSCTTY, 0);
        for (int fd = 0; fd <= 2; ++fd) dup2(slave, fd);
        if (slave > 2) close(slave);
        close(master);
        if (chdir(dir.c_str()) != 0) _exit(125);
        char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
        char* envp[] = {const_cast<char*>("TERM=xterm-256color"), const_cast<char*>("LANG=C.UTF-8"),
                        const_cast<char*>("PATH=/usr/bin:/bin"), nullptr};
        execve(argv[0], argv, envp);
        _exit(127);
    }

    // The title is whole once its key prompt has gone out; the frame that
    // carried it ends when the terminal falls quiet.
    const std::string prompt = "Hit almost any key to continue";
    std::string out;
    bool seen = false, first_done = false;
    while (ms_since(t0) < 20000) {
        pollfd pfd{master, POLLIN, 0};
        if (poll(&pfd, 1, seen ? 10 : !out.empty() && !first_done ? 5 : 100) <= 0) {
            if (seen) break;
            if (!out.empty()) first_done = true;  // the first burst has ended
            continue;
        }
        char buf[65536];
        ssize_t n = read(master, buf, sizeof buf);
        if (n <= 0) break;
        if (out.empty()) s.first_byte_ms = ms_since(t0);
        out.append(buf, static_cast<std::size_t>(n));
        if (!first_done) {
            s.first_frame_ms = ms_since(t0);
            s.first_frame_bytes = out.size();
        }
        if (!seen && out.find(prompt) != std::string::npos) seen = true;
        if (seen) {
            s.title_ms = ms_since(t0);
            s.title_bytes = out.size();
        }
    }
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    close(master);
    return s;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? -1 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    std::string program = argc > 1 ? argv[1] : default_program(argv[0]);
    int runs = argc > 2 ? std::atoi(argv[2]) : 15;
    char dir_template[] = "/tmp/kestrel-bench-XXXXXX";
    const char* dir = mkdtemp(dir_template);
    if (!dir) return 1;

    std::vector<double> first, frame, title;
    std::size_t bytes = 0, frame_bytes = 0;
    for (int i = 0; i < runs; ++i) {
        Sample s = run_once(program, dir);
        if (s.title_ms < 0) {
            std::fprintf(stderr, "run %d: no title within 20 s\n", i + 1);
            continue;
        }
        first.push_back(s.first_byte_ms);
        frame.push_back(s.first_frame_ms);
        frame_bytes = std::max(frame_bytes, s.first_frame_bytes);
        title.push_back(s.title_ms);
        bytes = std::max(bytes, s.title_bytes);
    }
    std::filesystem::remove_all(dir);
    std::printf("title_frame: %zu runs of %s\n", title.size(), program.c_str());
    std::printf("  first byte on the terminal: median %.1f ms\n", median(first));
    std::printf("  first frame (the first burst, until 5 ms of quiet): median %.1f ms, %zu bytes\n",
                median(frame), frame_bytes);
    std::printf("  whole title on the terminal: median %.1f ms (min %.1f, max %.1f)\n", median(title),
                title.empty() ? -1 : *std::min_element(title.begin(), title.end()),
                title.empty() ? -1 : *std::max_element(title.begin(), title.end()));
    std::printf("  bytes sent until then: %zu\n", bytes);
    return title.empty() ? 1 : 0;
}
