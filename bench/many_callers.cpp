// Many telnet callers at once on one port, for run_many_callers.sh: each a
// thread with its own connection to 127.0.0.1:PORT, the tests' scripted
// telnet caller with its screen. Most search and quit
// through the closing screen, typing the subject a key at a time and timing
// each key's echo; some hang up at a random moment (half of them with a
// reset); some type but read nothing, with a small receive buffer, until the
// program gives up on them, and only then read to the end. Every caller
// waits for the connection to close. With --log PATH it also reads the
// program's log lines (sent there through the log seam) and counts how each
// call ended.
//
//   many_callers --port P --callers N [--seed S] [--hang-up-share F]
//                [--silent-share F] [--log PATH] [--timeout SECONDS]
#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <random>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "support/door_board.h"

namespace {

using Clock = std::chrono::steady_clock;

int port = 0;
int callers = 50;
unsigned seed = 1;
double hang_up_share = 0.15, silent_share = 0.15;
std::string log_path;
int timeout_s = 120;

std::mutex results_mutex;
std::vector<double> echo_ms;  // every key's echo, all callers
std::atomic<int> connected{0}, saw_closing{0}, saw_close{0}, gave_up{0};

double ms_since(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

const std::string title_prompt = "Hit almost any key to continue";
const std::string subject_prompt = "What SUBJECT do you wish to search for (Enter to Quit)? ";
const std::string pause_line = "Hit any key to continue - CTRL + Break to Exit";
const std::string end_line = "End of Search for: ";
const std::string thanks = "Thanks for using KESTREL!";

int left_ms(Clock::time_point until) {
    return std::max(
        0, static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count()));
}

// Title, a subject typed key by key (each echo timed: from the key sent to
// the screen showing it after the prompt), the pages, a second prompt,
// Enter, the closing screen. Stops early, as a caller who hangs up would,
// once `stop` passes.
void search_and_quit(DoorCaller& c, const std::string& subject, Clock::time_point stop) {
    auto shows = [&](const std::string& text) { return c.wait_for_text(text, left_ms(stop)); };
    if (!shows(title_prompt)) return;
    c.send(" ");
    if (!shows(subject_prompt)) return;
    std::vector<double> mine;
    for (std::size_t i = 0; i < subject.size(); ++i) {
        auto sent = Clock::now();
        c.send(subject.substr(i, 1));
        if (!shows(subject_prompt + subject.substr(0, i + 1))) break;
        mine.push_back(ms_since(sent));
    }
    {
        std::lock_guard<std::mutex> lock(results_mutex);
        echo_ms.insert(echo_ms.end(), mine.begin(), mine.end());
    }
    if (mine.size() < subject.size()) return;
    c.send("\r");
    // Each page pause answered until the end of the search shows.
    for (;;) {
        if (!c.wait_until([&] { return c.screen().shows(pause_line) || c.screen().shows(end_line); }, left_ms(stop)))
            return;
        if (c.screen().shows(end_line)) break;
        const std::string paused = c.screen().text();
        c.send(" ");
        if (!c.wait_until([&] { return c.screen().text() != paused; }, left_ms(stop))) return;
    }
    c.send("x");
    if (!c.wait_until([&] { return !c.screen().shows(end_line) && c.screen().shows(subject_prompt); }, left_ms(stop)))
        return;
    c.send("\r");
    if (shows(thanks)) ++saw_closing;
}

void caller(int index) {
    std::mt19937 rng(seed * 7919u + static_cast<unsigned>(index));
    std::uniform_real_distribution<double> unit(0, 1);
    double kind = unit(rng);
    bool silent = kind < silent_share, hanging = !silent && kind < silent_share + hang_up_share;
    auto deadline = Clock::now() + std::chrono::seconds(timeout_s);
    DoorCaller c(port, silent ? 4096 : 0);
    ++connected;
    static const char* subjects[] = {"radio", "games", "chess", "science", "board"};
    std::string subject = subjects[index % 5];
    if (silent) {
        // Types search after search and reads nothing, until the program
        // gives up on a caller who takes nothing; then reads to the close.
        c.send(" ");
        auto refused_since = Clock::now();
        while (Clock::now() < deadline && ms_since(refused_since) < 1000) {
            usleep(30 * 1000);
            if (c.offer(subject + "\r  ") > 0) refused_since = Clock::now();
        }
    } else if (hanging) {
        std::uniform_int_distribution<int> when(0, 1200);
        search_and_quit(c, subject, Clock::now() + std::chrono::milliseconds(when(rng)));
        if (!c.closed()) {
            if (unit(rng) < 0.5) c.reset();
            else c.hang_up();
            ++saw_close;  // the caller's own end
            return;
        }
    } else {
        search_and_quit(c, subject, deadline);
    }
    if (c.wait_for_close(left_ms(deadline))) ++saw_close;
    else ++gave_up;
}

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    std::size_t at = static_cast<std::size_t>(p / 100.0 * static_cast<double>(v.size() - 1) + 0.5);
    return v[std::min(at, v.size() - 1)];
}

}  // namespace

int main(int argc, char** argv) {
    // A write to a caller's connection the program has closed is an error, not the end.
    signal(SIGPIPE, SIG_IGN);
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string o = argv[i];
        const char* v = argv[i + 1];
        if (o == "--port") port = std::atoi(v);
        else if (o == "--callers") callers = std::atoi(v);
        else if (o == "--seed") seed = static_cast<unsigned>(std::atoi(v));
        else if (o == "--hang-up-share") hang_up_share = std::atof(v);
        else if (o == "--silent-share") silent_share = std::atof(v);
        else if (o == "--log") log_path = v;
        else if (o == "--timeout") timeout_s = std::atoi(v);
        else {
            std::fprintf(stderr, "many_callers: unknown option %s\n", o.c_str());
            return 2;
        }
    }
    if (port <= 0) {
        std::fprintf(stderr, "many_callers: --port is needed\n");
        return 2;
    }
    // The log seam's socket: every line the calls write.
    int log_fd = -1;
    if (!log_path.empty()) {
        log_fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        log_path.copy(addr.sun_path, sizeof addr.sun_path - 1);
        unlink(log_path.c_str());
        int big = 8 << 20;
        setsockopt(log_fd, SOL_SOCKET, SO_RCVBUF, &big, sizeof big);
        if (bind(log_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
            std::perror("many_callers: the log socket");
            return 1;
        }
    }
    std::map<std::string, int> ends;
    int starts = 0, others = 0;
    std::atomic<bool> done{false};
    std::thread log_reader([&] {
        if (log_fd < 0) return;
        char buf[4096];
        while (!done) {
            pollfd p{log_fd, POLLIN, 0};
            if (poll(&p, 1, 100) <= 0) continue;
            ssize_t n = recv(log_fd, buf, sizeof buf, 0);
            if (n <= 0) continue;
            std::string line(buf, static_cast<std::size_t>(n));
            std::size_t at = line.find(" ended: ");
            if (at == std::string::npos) {
                ++(line.find("]: call from ") != std::string::npos ? starts : others);
                continue;
            }
            std::size_t comma = line.find(',', at);
            ++ends[line.substr(at + 8, comma - at - 8)];
        }
    });

    auto start = Clock::now();
    std::vector<std::thread> threads;
    for (int i = 0; i < callers; ++i) threads.emplace_back(caller, i);
    for (std::thread& t : threads) t.join();
    double whole_s = ms_since(start) / 1000;
    // The last log lines come as the last processes end.
    usleep(1500 * 1000);
    done = true;
    log_reader.join();

    int silent = 0, hanging = 0;
    for (int i = 0; i < callers; ++i) {
        std::mt19937 rng(seed * 7919u + static_cast<unsigned>(i));
        std::uniform_real_distribution<double> unit(0, 1);
        double kind = unit(rng);
        if (kind < silent_share) ++silent;
        else if (kind < silent_share + hang_up_share) ++hanging;
    }
    std::printf("callers: %d (%d searching, %d hanging up at random, %d reading nothing), all done in %.1f s\n",
                callers, callers - silent - hanging, hanging, silent, whole_s);
    std::printf("connected: %d; saw the closing screen: %d; connection closed (or hung up): %d; waited in vain: %d\n",
                connected.load(), saw_closing.load(), saw_close.load(), gave_up.load());
    std::printf("key-echo latency: %zu keys, p50 %.2f ms, p99 %.2f ms, max %.2f ms\n", echo_ms.size(),
                percentile(echo_ms, 50), percentile(echo_ms, 99), percentile(echo_ms, 100));
    if (log_fd >= 0) {
        int ended = 0;
        std::string how;
        for (const auto& [kind, n] : ends) {
            ended += n;
            how += ", " + kind + " " + std::to_string(n);
        }
        std::printf("log: %d starts, %d ends%s; %d other lines\n", starts, ended, how.c_str(), others);
        unlink(log_path.c_str());
    }
    return connected == callers && gave_up == 0 ? 0 : 1;
}
