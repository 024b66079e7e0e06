#include "flow/entry.h"

int main() { return run_kestrel(); }
