/*
 * Gives the search globals their single storage, empty and zero at program start.
 */
#include "flow/search_state.h"

Bytes subject;
Bytes current_list_file_name;
float page_line_counter = 0;
int searches_made = 0;
