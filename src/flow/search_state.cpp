#include "flow/search_state.h"

Bytes current_list_file_name;
