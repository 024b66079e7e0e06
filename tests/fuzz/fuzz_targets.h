#pragma once
// The fuzz targets' entry functions: each takes one input and checks its
// rules with fuzz_check. libfuzzer_entry.cpp makes a libFuzzer binary of one;
// the replay test runs the kept inputs through all of them.
#include <cstddef>
#include <cstdint>

void fuzz_key_decoder(const std::uint8_t* data, std::size_t size);
void fuzz_terminfo_keys(const std::uint8_t* data, std::size_t size);
void fuzz_scan(const std::uint8_t* data, std::size_t size);
void fuzz_scan_twins(const std::uint8_t* data, std::size_t size);
void fuzz_screen(const std::uint8_t* data, std::size_t size);
void fuzz_line_entry(const std::uint8_t* data, std::size_t size);
void fuzz_renderer(const std::uint8_t* data, std::size_t size);
void fuzz_telnet(const std::uint8_t* data, std::size_t size);
void fuzz_probe_reply(const std::uint8_t* data, std::size_t size);
