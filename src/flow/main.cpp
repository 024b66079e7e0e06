#include "console/terminal/terminal.h"
#include "flow/entry.h"

int main() {
    open_terminal();
    int rc = run_kestrel();
    close_terminal();
    return rc;
}
