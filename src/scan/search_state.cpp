/*
 * Gives the search's two shared globals their single definition and storage.
 */
#include "scan/search_state.h"

Bytes subject;
float page_line_counter = 0;
