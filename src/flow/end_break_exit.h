#pragma once
// The break exit: after Ctrl+Break at a wait that it ends, "*Break*" at the
// cursor and the program's end. Does not return.
[[noreturn]] void break_exit();
