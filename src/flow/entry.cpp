/*
 * Returns exit status 0 at once and does nothing else.
 */
#include "flow/entry.h"

int run_kestrel() { return 0; }
