#pragma once
// Keys from the terminal (decoded) or from redirected standard input (every
// byte a key), read from the descriptor into the key feed.
#include "backend/key_feed.h"

// Where keys come from: the terminal's descriptor with decoding, standard
// input byte by byte, or nothing (fd -1).
void set_key_source(int fd, bool decode);
int key_source_fd();
bool key_source_ended();

// Reads what has arrived without waiting (with read_input) and types the keys
// it completes, then a Ctrl+Break for each SIGINT. Returns the keys typed.
int take_arrived_keys(long now_ms, bool read_input = true);
