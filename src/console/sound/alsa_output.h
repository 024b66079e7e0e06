#pragma once
// The sound device: ALSA's "default" PCM, mono 16-bit, with a short buffer
// so that what the player has decided is heard about 30 ms later. The
// library is loaded at run time, so the program runs where it is absent;
// ALSA's own messages are silenced. Used by the player thread only.
#include <cstddef>
#include <cstdint>

// False where no library or device is there, or where the device has not
// opened within 0.2 s (it is closed again whenever its open comes back).
// Returns within that time, whatever the device does.
bool open_alsa_output(unsigned rate);

// The device's buffer in frames: writing this much silence after a sound
// means the sound has been played.
std::size_t alsa_buffer_frames();

// Blocks until the device has taken the samples. False when the device is
// lost.
bool write_alsa_output(const std::int16_t* samples, std::size_t frames);

// Drops whatever is still buffered (a sounding tone stops at once) and closes.
void close_alsa_output();
