#pragma once
// One line of a list file as read, and its fixed columns. A field is the part
// of its column range that the line reaches: shorter or empty on a short
// line, never padded, never trimmed.
#include <cstddef>

#include "console/bytes.h"

using SubsLine = Bytes;

// The longest line a list file may hold; one more character is failure 5.
constexpr std::size_t longest_subs_line = 32766;

struct SubsField {
    std::size_t first_column;  // counted from 1
    std::size_t width;
};

constexpr SubsField type_field{1, 7};
constexpr SubsField host_field{9, 5};
constexpr SubsField flags_field{15, 5};
constexpr SubsField desc_field{21, 59};

Bytes subs_field(const SubsLine& line, SubsField field);
