#include "console/sound/tone_player.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

#include "console/console_hooks.h"
#include "console/signal_free_thread.h"
#include "console/sound/alsa_output.h"
#include "console/sound/silent_clock.h"
#include "console/sound/tone_rules.h"
#include "console/sound/tone_schedule.h"
#include "console/sound/tone_wave.h"

namespace {

// The schedule is shared with the player thread under player_mutex; the
// thread announces each tick on tick_passed.
std::mutex player_mutex;
std::condition_variable tick_passed;
ToneSchedule schedule;
std::thread player_thread;
std::atomic<bool> player_cut{false};

// No thread could be made for the player (the task limit reached): the tune
// is silent, as with no device, and its schedule keeps the times it has
// without one on the silent clock, moved on by play_tone itself.
bool player_missing = false;

bool instant_clock = false;
bool silent_output = false;
std::vector<QueuedTone> queued_log;

void present_screen() {
    if (console_hooks.present) console_hooks.present();
}

// Hands over the sound of one tick: its samples to the device, or, without
// one, the time it lasts. Falls back to the silent clock if the device is lost.
void sound_tick(bool& device, std::uint64_t tick, std::uint16_t divisor, std::uint64_t& phase) {
    if (device) {
        std::int16_t samples[sound_rate / 500];  // a tick is 82.4 samples at 48 kHz
        std::size_t frames = tick_samples(tick, sound_rate);
        render_square(samples, frames, divisor, phase, sound_rate);
        if (write_alsa_output(samples, frames)) return;
        close_alsa_output();
        device = false;
        start_silent_clock(tick);
    }
    wait_silent_tick(tick + 1);
}

// Once the player stops by itself, the tail of the last tone is still in the
// device's buffer: push silence behind it so that it sounds to the end.
void play_out(bool device) {
    if (!device) return;
    std::size_t pushed = 0;
    std::uint64_t phase = 0, tick = 0;
    while (pushed < alsa_buffer_frames() && !player_cut) {
        sound_tick(device, tick, 0, phase);
        pushed += tick_samples(tick, sound_rate);
        ++tick;
    }
    close_alsa_output();
}

void run_player() {
    // Started before the device is asked: where it does not open in time the
    // tune goes on silently from the player's start, on the times it has
    // without a device.
    start_silent_clock(0);
    bool device = !silent_output && open_alsa_output(sound_rate);
    std::uint64_t tick = 0, phase = 0;
    std::uint16_t divisor = 0;
    for (;;) {
        sound_tick(device, tick, divisor, phase);
        bool ended;
        {
            std::lock_guard lock(player_mutex);
            if (player_cut) break;
            if (schedule_tick(schedule)) phase = 0;
            tick = schedule.tick;
            divisor = schedule.divisor;
            ended = !schedule.running;
        }
        tick_passed.notify_all();
        if (ended) {
            play_out(device);
            return;
        }
    }
    if (device) close_alsa_output();
}

// The previous run's thread may still be playing out its last tone.
void join_player() {
    if (player_thread.joinable()) player_thread.join();
}

void record(ScheduledTone tone) {
    if (instant_clock)
        queued_log.push_back({tone.divisor, tone.length_ticks, schedule.running ? schedule.tick : 0,
                              next_start_tick(schedule)});
}

void play_on_instant_clock(std::int16_t frequency_hz, std::uint16_t length) {
    if (!may_queue(schedule)) {
        present_screen();
        std::uint64_t target = queue_wait_target(schedule);
        while (schedule.tick < target) schedule_tick(schedule);
    }
    ScheduledTone tone{tone_divisor(frequency_hz), length};
    record(tone);
    queue_tone(schedule, tone);
}

// The player's ticks, run on this thread: those that have begun at once,
// then, where the call must wait, each as it comes.
void play_without_player(std::int16_t frequency_hz, std::uint16_t length) {
    while (schedule.running && silent_tick_begun(schedule.tick + 1)) schedule_tick(schedule);
    if (!may_queue(schedule)) {
        std::uint64_t target = queue_wait_target(schedule);
        present_screen();
        while (schedule.running && schedule.tick < target) {
            wait_silent_tick(schedule.tick + 1);
            schedule_tick(schedule);
        }
    }
    bool starts = !schedule.running;
    queue_tone(schedule, ScheduledTone{tone_divisor(frequency_hz), length});
    if (starts) start_silent_clock(0);
}

void play_on_player(std::int16_t frequency_hz, std::uint16_t length) {
    if (player_missing) return play_without_player(frequency_hz, length);
    std::unique_lock lock(player_mutex);
    if (!may_queue(schedule)) {
        // The target is fixed now: the player may pass through the one tick
        // at which the call may go on while this thread is not looking.
        std::uint64_t target = queue_wait_target(schedule);
        lock.unlock();
        present_screen();
        lock.lock();
        tick_passed.wait(lock, [&] { return !schedule.running || schedule.tick >= target; });
    }
    ScheduledTone tone{tone_divisor(frequency_hz), length};
    if (schedule.running) {
        queue_tone(schedule, tone);
        return;
    }
    lock.unlock();
    join_player();
    lock.lock();
    queue_tone(schedule, tone);
    try {
        player_thread = signal_free_thread(run_player);
    } catch (const std::system_error&) {
        // The tone just queued stays; its time starts now.
        player_missing = true;
        start_silent_clock(0);
    }
}

// The player never outlives the program, whatever way it ends.
struct PlayerGuard {
    ~PlayerGuard() { stop_player(); }
} player_guard;

}  // namespace

void play_tone(std::int16_t frequency_hz, float duration_ticks) {
    ToneLength length = tone_length(duration_ticks);
    if (length.action == ToneAction::stop) {
        stop_player();
        return;
    }
    if (length.action == ToneAction::nothing) return;
    if (instant_clock)
        play_on_instant_clock(frequency_hz, length.player_ticks);
    else
        play_on_player(frequency_hz, length.player_ticks);
}

void stop_player() {
    {
        std::lock_guard lock(player_mutex);
        stop_schedule(schedule);
        player_cut = true;
    }
    join_player();
    player_cut = false;
    player_missing = false;
}

void use_instant_tone_clock(bool instant) {
    stop_player();
    instant_clock = instant;
    queued_log.clear();
}

const std::vector<QueuedTone>& tone_log() { return queued_log; }

void use_silent_tone_output() { silent_output = true; }
