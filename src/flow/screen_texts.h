#pragma once
// The invented texts the title and closing screens share.
#include <string_view>

constexpr std::string_view credit_line = "Written by Tamsin Feldgrave of Heronmere Board";  // 46
constexpr std::string_view board_line = "Heronmere Board (555) 555-0147 Oakhollow, VT";     // 44
