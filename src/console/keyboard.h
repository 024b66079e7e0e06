#pragma once
// The key operations of the program over the type-ahead: polls and waits.
#include "console/bytes.h"
#include "console/pc_key.h"

// What a poll reports for one key: its one character byte, or 0 and the scan
// code of an extended key on the reported list; empty for Ctrl+Break and the
// extended keys that are dropped.
Bytes key_text(PcKey key);

// Never waits: the oldest reported key, dropping Ctrl+Break and unreported
// extended keys before it; empty when none waits. With standard input
// redirected it waits for the next byte instead and returns it.
// Waiting where no key can come throws ProgramEnd{EndKind::input_ended}.
Bytes poll_key();

// One poll thrown away (a key typed before the wait), then waits for a
// reported key. Ctrl+Break in the wait is dropped, or with break_exits
// throws BreakKey. With standard input redirected the first poll waits too,
// so the wait takes two input bytes. Throws ProgramEnd{EndKind::input_ended}
// when no key can come.
void wait_any_key(bool break_exits = false);

// The final key prompt's wait: takes the next key of any kind, Ctrl+Break
// included, waiting for it; returns at once if no key can ever come.
void wait_raw_key();
