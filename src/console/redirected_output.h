#pragma once
// Program text when standard output is not the screen: the bytes go out
// through console_hooks.text_out unchanged, except that byte 0 is left out and
// every line end and every byte 10 or 13 becomes CR LF.
//
// The fit rule counts the columns of that output as the screen would: a tab
// goes on to the next of the columns 9, 17, ..., 81; bytes 10 to 13 go back to
// column 1; any other byte takes one column. After column 80 the count stands
// at 81, like the screen's pending column, and the next byte counts as column 1
// of a new line (nothing is added to the output for that wrap), so a long text
// is placed in the output where it would stand on the screen.
#include "console/bytes.h"

void write_redirected(const Bytes& s, bool fit_rule);
// The text with the fit rule, then a line end.
void write_redirected_line(const Bytes& s);

// Column count back to 1 (the start of the output), nothing held.
void reset_redirected_output();

// While one lives, the redirected text of the calls made goes out in one
// piece when it ends, rather than a piece per call: the same bytes, fewer
// trips to the output.
struct OutputBatch {
    OutputBatch();
    ~OutputBatch() noexcept(false);
    OutputBatch(const OutputBatch&) = delete;
    OutputBatch& operator=(const OutputBatch&) = delete;
};
