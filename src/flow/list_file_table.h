#pragma once
// The six list files in the order they are searched, each with the banner
// that heads its part of the search and every fresh page within it.
#include <string_view>

struct ListFile {
    std::string_view name;
    std::string_view banner;
};

constexpr int list_file_count = 6;

constexpr ListFile ListFileTable[list_file_count] = {
    {"SUBS.1", "Searching......SUBS.1"},
    {"SUBS.2", "Searching......SUBS.2"},
    {"SUBS.3", "Searching......SUBS.3"},
    {"SUBS.4", "Searching......SUBS.4"},
    {"SUBS.5", "Searching......SUBS.5"},
    {"SUBS.LST", "Searching......SUBS.LST"},
};
