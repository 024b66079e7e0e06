#include "console/sound/tone_wave.h"

#include "console/sound/tone_rules.h"

namespace {

// A speaker pitch above hearing (the silent tone's 66 kHz among them) would
// only fold back into the audible band in a sampled stream.
constexpr std::uint32_t highest_heard_hz = 20000;

}  // namespace

std::uint64_t tick_start_sample(std::uint64_t tick, unsigned rate) {
    return tick * timer_cycles_per_tick * rate / timer_clock_hz;
}

std::size_t tick_samples(std::uint64_t tick, unsigned rate) {
    return tick_start_sample(tick + 1, rate) - tick_start_sample(tick, rate);
}

void render_square(std::int16_t* out, std::size_t frames, std::uint16_t divisor,
                   std::uint64_t& phase, unsigned rate) {
    if (divisor == 0 || timer_clock_hz / divisor > highest_heard_hz) {
        for (std::size_t i = 0; i < frames; ++i) out[i] = 0;
        return;
    }
    // One period of the wave is divisor timer cycles: divisor * rate units.
    std::uint64_t period = std::uint64_t{divisor} * rate;
    for (std::size_t i = 0; i < frames; ++i) {
        out[i] = phase % period < period / 2 ? wave_amplitude : -wave_amplitude;
        phase += timer_clock_hz;
    }
}
