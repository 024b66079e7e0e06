/*
 * Writes the failure's message and its place, then throws ProgramEnd even where the writing itself
 * failed.
 */
#include "flow/end_fatal_report.h"

#include <cstdio>

#include "console/program_end.h"
#include "console/program_text.h"
#include "console/screen.h"

void write_fatal_report(const Failure& failure, int row, std::uint16_t step) {
    char place[16];
    // The mask keeps the row to four hexadecimal digits: row 300 with step 2 gives 012C:0002.
    std::snprintf(place, sizeof place, "%04X:%04X", static_cast<unsigned>(row) & 0xFFFF, step);
    try {
        put_line("");
        put_text(Bytes(failure.message));
        for (const char* piece : {" in ", "line ", "0", " of ", "module ", "KESTREL ", " at address "})
            put_text(piece);
        put_line(place);
    } catch (const Failure&) {
        // The report itself could not be written; the program ends all the same.
    }
    throw ProgramEnd{EndKind::fatal_report};
}
