#pragma once
// A regular list file seen through windows of its mapped pages rather than
// copied out by read(): the scan then reads the page cache itself.
#include <cstddef>

#include "scan/list_source.h"

// The most bytes one window maps: a multiple of the page size. Test seam:
// tests shrink it so that window edges fall everywhere.
extern std::size_t list_window_size;

// How many helper threads search a mapped file ahead of the scan: by
// default one for each core the process may run on (its CPU affinity), up to
// eight, and none on one core. Test seam: tests set a number (0: none).
constexpr std::size_t helpers_from_cores = static_cast<std::size_t>(-1);
extern std::size_t list_scan_helpers;
// The bytes a helper searches at a time, a multiple of the page size; 0: a
// share of list_window_size. Test seam: tests make pieces small.
extern std::size_t list_piece_size;

// A source over the open file fd that maps it where it can be mapped (a
// regular file that fstat gives a size above 0, and mmap takes); elsewhere
// read_source itself. A file that shrinks under its window gives failure 57
// from the scan, never a fault.
ListSource mapped_or_read_source(int fd, ListSource read_source);
