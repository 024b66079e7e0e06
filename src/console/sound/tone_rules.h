#pragma once
// How play_tone reads its two arguments: the duration in units becomes a
// length in player ticks, the frequency a timer divisor. Pure; a value out of
// range raises failure 5.
#include <cstdint>

enum class ToneAction { stop, nothing, sound };

struct ToneLength {
    ToneAction action;
    std::uint16_t player_ticks;  // only for ToneAction::sound
};

// A negative duration (-0 included) or one that rounds above 65535 fails; 0
// stops the player; one too short to give a tick sounds nothing; any other
// lasts n + n/2 ticks, n being 22 times the duration, rounded half to even.
ToneLength tone_length(float duration_ticks);

// 37..32767 Hz give 1193180 / f; 0 is a silent tone of divisor 18; 1..36 and
// negatives fail.
std::uint16_t tone_divisor(std::int16_t frequency_hz);

constexpr std::uint32_t timer_clock_hz = 1193180;
constexpr std::uint32_t timer_cycles_per_tick = 2048;
