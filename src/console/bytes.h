#pragma once
// All text is a counted string of 8-bit characters in code page 437.
#include <string>

using Bytes = std::string;
