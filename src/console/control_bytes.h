#pragma once
// A quick look for bytes below a limit: texts of glyphs only take the quick
// ways of the screen and the redirected output.
#include <string_view>

// Some byte of s is below limit (1 to 128).
bool holds_byte_below(std::string_view s, unsigned limit);
