#include "scan/scan.h"

void scan_list_file(ListSource&, const Bytes&, const Bytes&) {}
void page_check(const Bytes&) {}
void page_pause(const Bytes&) {}
