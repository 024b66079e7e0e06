#include "console/sound/alsa_output.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

// The few entry points used, declared by their C signatures; the PCM handle
// stays opaque.
struct snd_pcm;
using snd_error_handler = void (*)(const char*, int, const char*, int, const char*, ...);

constexpr int stream_playback = 0;
constexpr int format_s16_le = 2;
constexpr int access_rw_interleaved = 3;
constexpr unsigned buffer_latency_us = 30000;

struct AlsaApi {
    int (*pcm_open)(snd_pcm**, const char*, int, int);
    int (*pcm_set_params)(snd_pcm*, int, int, unsigned, unsigned, int, unsigned);
    int (*pcm_get_params)(snd_pcm*, unsigned long*, unsigned long*);
    long (*pcm_writei)(snd_pcm*, const void*, unsigned long);
    int (*pcm_recover)(snd_pcm*, int, int);
    int (*pcm_drop)(snd_pcm*);
    int (*pcm_close)(snd_pcm*);
    int (*set_error_handler)(snd_error_handler);
    int (*free_global_config)();
};

AlsaApi alsa;
bool alsa_loaded = false;
snd_pcm* pcm = nullptr;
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
    bool found = find(library, "snd_pcm_open", alsa.pcm_open) &&
                 find(library, "snd_pcm_set_params", alsa.pcm_set_params) &&
                 find(library, "snd_pcm_get_params", alsa.pcm_get_params) &&
                 find(library, "snd_pcm_writei", alsa.pcm_writei) &&
                 find(library, "snd_pcm_recover", alsa.pcm_recover) &&
                 find(library, "snd_pcm_drop", alsa.pcm_drop) &&
                 find(library, "snd_pcm_close", alsa.pcm_close) &&
                 find(library, "snd_lib_error_set_handler", alsa.set_error_handler) &&
                 find(library, "snd_config_update_free_global", alsa.free_global_config);
    if (!found) return false;
    alsa.set_error_handler(quiet_alsa);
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
    alsa.pcm_close(pcm);
    pcm = nullptr;
    // The parsed configuration is cached program-wide; give it back with the
    // device.
    alsa.free_global_config();
}

}  // namespace

bool open_alsa_output(unsigned rate) {
    QuietStandardError quiet;
    if (!load_alsa()) return false;
    if (alsa.pcm_open(&pcm, "default", stream_playback, 0) < 0) {
        pcm = nullptr;
        alsa.free_global_config();
        return false;
    }
    unsigned long buffer = 0, period = 0;
    if (alsa.pcm_set_params(pcm, format_s16_le, access_rw_interleaved, 1, rate, 1,
                            buffer_latency_us) < 0 ||
        alsa.pcm_get_params(pcm, &buffer, &period) < 0) {
        close_pcm();
        return false;
    }
    buffer_frames = buffer;
    return true;
}

std::size_t alsa_buffer_frames() { return buffer_frames; }

bool write_alsa_output(const std::int16_t* samples, std::size_t frames) {
    while (frames > 0) {
        long written = alsa.pcm_writei(pcm, samples, frames);
        if (written < 0) {
            // An underrun or a resumed device starts again; anything else is lost.
            if (alsa.pcm_recover(pcm, static_cast<int>(written), 1) < 0) return false;
            continue;
        }
        samples += written;
        frames -= static_cast<std::size_t>(written);
    }
    return true;
}

void close_alsa_output() {
    if (!pcm) return;
    alsa.pcm_drop(pcm);
    close_pcm();
}
