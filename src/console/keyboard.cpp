#include "console/keyboard.h"

void type_key(PcKey) {}
bool key_waiting() { return false; }
void discard_type_ahead() {}
void reset_keyboard() {}
Bytes poll_key() { return {}; }
void wait_any_key(bool) {}
Bytes read_line(const Bytes&) { return {}; }
void wait_raw_key() {}
