/*
 * Looks a failure number up in a fixed table and throws it with its text as a Failure. The
 * messages view string literals, so they stay valid while the exception travels.
 */
#include "console/failure.h"

namespace {

struct FailureRow {
    int number;
    std::string_view message;
};

constexpr FailureRow failure_table[] = {
    {5, "Illegal function call"},
    {14, "Out of string space"},
    {25, "Device fault"},
    {52, "Bad file name or number"},
    {53, "File not found"},
    {55, "File already open"},
    {57, "Device I/O error"},
    {62, "Input past end of file"},
    {67, "Too many files"},
    {68, "Device unavailable"},
    {70, "Permission denied"},
    {71, "Disk not ready"},
    {72, "Disk-media error"},
    {75, "Path/File access error"},
    {76, "Path not found"},
};

}  // namespace

std::string_view failure_message(int number) {
    for (const FailureRow& row : failure_table)
        if (row.number == number) return row.message;
    // A number not in the table still gets a text, so raise_failure throws for it too.
    return "Unprintable error";
}

void raise_failure(int number) { throw Failure{number, failure_message(number)}; }
