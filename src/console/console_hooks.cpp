/*
 * Holds the console's shared state: hooks start null, flags false.
 */
#include "console/console_hooks.h"

ConsoleHooks console_hooks;
bool input_redirected = false;
bool output_redirected = false;
bool output_lost = false;
