#pragma once
// The program's one failure type. An operation that cannot complete raises a
// Failure; the error trap decides what happens next. Nothing returns error codes.
#include <string_view>

struct Failure {
    int number;
    std::string_view message;
};

// The fixed message of a failure number ("Illegal function call" for 5, ...).
std::string_view failure_message(int number);

[[noreturn]] void raise_failure(int number);
