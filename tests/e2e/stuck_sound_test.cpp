// A sound device that does not open in time holds up nothing: the title
// screen, its prompt and the keys come as they do without sound, and the
// program ends at once. Two devices that never answer: a sound server that
// accepts the connection and then says nothing (ALSA's default device through
// the pulse plugin), and a device whose open blocks (ALSA's file PCM writing
// to a FIFO that nobody reads).
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "e2e_network.h"

namespace {

using namespace e2e;

// Far inside the half minute a silent server costs, far beyond a slow start.
constexpr int prompt_timeout_ms = 10000;

// Listens at path and never takes a connection from the queue: each connect
// succeeds, and nothing is ever sent back.
struct SilentServer {
    int fd = -1;
    explicit SilentServer(const std::string& path) {
        fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        path.copy(addr.sun_path, sizeof addr.sun_path - 1);
        if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(fd, 16) != 0) {
            close(fd);
            fd = -1;
        }
    }
    ~SilentServer() {
        if (fd >= 0) close(fd);
    }
};

struct StuckDevice {
    const char* name;
    std::string alsa_config;  // the whole ALSA configuration (ALSA_CONFIG_PATH)
};

TEST(StuckSound, TheTitleAndTheKeysDoNotWaitForTheDevice) {
    const StuckDevice devices[] = {
        {"a sound server that never answers", "pcm.!default { type pulse }\n"},
        {"a device whose open blocks",
         "pcm.!default { type file slave.pcm { type null } file \"FIFO\" format \"raw\" }\n"},
    };
    for (const StuckDevice& d : devices) {
        SCOPED_TRACE(d.name);
        TempDir dir;
        write_kite_network(dir);
        const std::string fifo = dir.file(".fifo");
        ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
        std::string config = d.alsa_config;
        if (std::size_t at = config.find("FIFO"); at != std::string::npos) config.replace(at, 4, fifo);
        dir.write(".asound.conf", config);
        SilentServer server(dir.file(".pulse"));
        ASSERT_GE(server.fd, 0);

        PtyOptions opt = in_dir(dir);
        opt.env = {"ALSA_CONFIG_PATH=" + dir.file(".asound.conf"), "PULSE_SERVER=unix:" + dir.file(".pulse"),
                   "HOME=" + dir.path};
        PtyRun run(opt);
        const VtermScreen& s = run.screen();
        ASSERT_TRUE(run.wait_for_text(title_prompt, prompt_timeout_ms)) << s.text();
        run.send("x");
        ASSERT_TRUE(run.wait_for_text(subject_prompt, prompt_timeout_ms)) << s.text();
        run.send("\r");
        ASSERT_TRUE(run.wait_for_text(thanks, prompt_timeout_ms)) << s.text();
        ASSERT_TRUE(run.wait_for_exit(prompt_timeout_ms)) << "held at its end by the device";
        EXPECT_EQ(run.exit_code(), 0);
        EXPECT_EQ(run.termios_difference(), "");
    }
}

}  // namespace
