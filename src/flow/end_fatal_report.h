#pragma once
// The fatal report: the failure's message and the failing place on a line of
// its own, then the end of the program.
#include <cstdint>

#include "console/failure.h"

[[noreturn]] void write_fatal_report(const Failure& failure, int row, std::uint16_t step);
