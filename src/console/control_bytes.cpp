// The control byte test is inline in control_bytes.h; this unit only checks
// that the header stands alone.
#include "console/control_bytes.h"
