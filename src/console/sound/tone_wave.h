#pragma once
// The speaker's square wave as samples. The sound stream is the player's
// clock: tick k begins at sample floor(k * 2048 * R / 1193180), so tone
// lengths are exact to the sample and never drift. Pure.
#include <cstddef>
#include <cstdint>

constexpr unsigned sound_rate = 48000;
constexpr std::int16_t wave_amplitude = 8192;

std::uint64_t tick_start_sample(std::uint64_t tick, unsigned rate);
std::size_t tick_samples(std::uint64_t tick, unsigned rate);  // 82 or 83 at 48 kHz

// Writes frames samples of the square wave of divisor (0: silence). phase
// counts the timer cycles since the tone began, in units of 1/rate cycle, and
// carries the wave on from one tick to the next.
void render_square(std::int16_t* out, std::size_t frames, std::uint16_t divisor,
                   std::uint64_t& phase, unsigned rate);
