#include "console/sound/alsa_output.h"

#include <alsa/asoundlib.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#include "console/signal_free_thread.h"

namespace {

constexpr unsigned buffer_latency_us = 30000;

// How long the device may take to open. A sound server that accepts the
// connection and never answers takes half a minute to give up, and a device
// whose open blocks (a FIFO with no reader) never does; past this the tune
// is not heard, but it is not held up either.
constexpr auto open_deadline = std::chrono::milliseconds(200);

// The entry points used, each a member of the same name typed by the
// library's own header, so that every call through dlsym is checked and a
// symbol cannot land in the wrong slot; the library itself is not linked.
#define ALSA_ENTRY(name) decltype(&::name) name
struct AlsaApi {
    ALSA_ENTRY(snd_pcm_open);
    ALSA_ENTRY(snd_pcm_set_params);
    ALSA_ENTRY(snd_pcm_get_params);
    ALSA_ENTRY(snd_pcm_writei);
    ALSA_ENTRY(snd_pcm_recover);
    ALSA_ENTRY(snd_pcm_drop);
    ALSA_ENTRY(snd_pcm_close);
    ALSA_ENTRY(snd_lib_error_set_handler);
    ALSA_ENTRY(snd_config_update_free_global);
};
#undef ALSA_ENTRY

AlsaApi alsa;
bool alsa_loaded = false;
snd_pcm_t* pcm = nullptr;
std::size_t buffer_frames = 0;

void quiet_alsa(const char*, int, const char*, int, const char*, ...) {}

template <typename F>
bool find(void* library, const char* name, F& slot) {
    slot = reinterpret_cast<F>(dlsym(library, name));
    return slot != nullptr;
}

// Loaded once and kept: the library stays for the rest of the run.
bool load_alsa() {
    if (alsa_loaded) return true;
    static void* library = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
    if (!library) return false;
#define FIND(name) find(library, #name, alsa.name)
    bool found = FIND(snd_pcm_open) && FIND(snd_pcm_set_params) && FIND(snd_pcm_get_params) &&
                 FIND(snd_pcm_writei) && FIND(snd_pcm_recover) && FIND(snd_pcm_drop) &&
                 FIND(snd_pcm_close) && FIND(snd_lib_error_set_handler) &&
                 FIND(snd_config_update_free_global);
#undef FIND
    if (!found) return false;
    alsa.snd_lib_error_set_handler(quiet_alsa);
    alsa_loaded = true;
    return true;
}

// The sound server's client library, which the ALSA plugin brings in, writes
// its own complaints (an unwritable home, no server) straight to standard
// error, over the program's screen. Standard error is shut while the device
// opens and closes; the program itself never writes there.
struct QuietStandardError {
    int saved = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
    QuietStandardError() {
        int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (null >= 0) {
            dup2(null, STDERR_FILENO);
            close(null);
        }
    }
    ~QuietStandardError() {
        if (saved < 0) return;
        dup2(saved, STDERR_FILENO);
        close(saved);
    }
};

void close_pcm() {
    QuietStandardError quiet;
    alsa.snd_pcm_close(pcm);
    pcm = nullptr;
    // The parsed configuration is cached program-wide; give it back with the
    // device.
    alsa.snd_config_update_free_global();
}

}  // namespace

namespace {

// The open, on a thread of its own: the player waits for it until the
// deadline and then goes on without it. An open given up on closes the
// device itself whenever it does come back. Until then no other open is
// tried, so the library is never in two calls at once; the state is shared
// with the thread, which may outlast everything else.
struct Opening {
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    bool abandoned = false;
    snd_pcm_t* pcm = nullptr;
    std::size_t buffer_frames = 0;
};
std::shared_ptr<Opening> last_opening;

void open_device(Opening& opening, unsigned rate) {
    snd_pcm_t* device = nullptr;
    snd_pcm_uframes_t buffer = 0, period = 0;
    if (alsa.snd_pcm_open(&device, "default", SND_PCM_STREAM_PLAYBACK, 0) < 0) {
        device = nullptr;
    } else if (alsa.snd_pcm_set_params(device, SND_PCM_FORMAT_S16_LE, SND_PCM_ACCESS_RW_INTERLEAVED, 1, rate, 1,
                                       buffer_latency_us) < 0 ||
               alsa.snd_pcm_get_params(device, &buffer, &period) < 0) {
        alsa.snd_pcm_close(device);
        device = nullptr;
    }
    std::lock_guard lock(opening.mutex);
    if (opening.abandoned) {
        if (device) alsa.snd_pcm_close(device);
        alsa.snd_config_update_free_global();
    } else {
        opening.pcm = device;
        opening.buffer_frames = buffer;
    }
    opening.finished = true;
    opening.done.notify_all();
}

}  // namespace

bool open_alsa_output(unsigned rate) {
    QuietStandardError quiet;
    if (!load_alsa()) return false;
    if (last_opening) {
        std::lock_guard lock(last_opening->mutex);
        if (!last_opening->finished) return false;  // an earlier open still hangs
    }
    auto opening = std::make_shared<Opening>();
    last_opening = opening;
    try {
        signal_free_thread([opening, rate] { open_device(*opening, rate); }).detach();
    } catch (const std::system_error&) {
        last_opening = nullptr;
        return false;
    }
    std::unique_lock lock(opening->mutex);
    if (!opening->done.wait_for(lock, open_deadline, [&] { return opening->finished; })) {
        opening->abandoned = true;
        return false;
    }
    pcm = opening->pcm;
    buffer_frames = opening->buffer_frames;
    if (!pcm) alsa.snd_config_update_free_global();
    return pcm != nullptr;
}

std::size_t alsa_buffer_frames() { return buffer_frames; }

bool write_alsa_output(const std::int16_t* samples, std::size_t frames) {
    while (frames > 0) {
        snd_pcm_sframes_t written = alsa.snd_pcm_writei(pcm, samples, frames);
        if (written < 0) {
            // An underrun or a resumed device starts again; anything else is lost.
            if (alsa.snd_pcm_recover(pcm, static_cast<int>(written), 1) < 0) return false;
            continue;
        }
        samples += written;
        frames -= static_cast<std::size_t>(written);
    }
    return true;
}

void close_alsa_output() {
    if (!pcm) return;
    alsa.snd_pcm_drop(pcm);
    close_pcm();
}
