/*
 * Cuts a fixed column range out of a line.
 */
#include "scan/subs_line.h"

Bytes subs_field(const SubsLine& line, SubsField field) {
    if (line.size() < field.first_column) return {};
    // Of a 30-byte line, desc_field gets the last 10.
    return line.substr(field.first_column - 1, field.width);
}
