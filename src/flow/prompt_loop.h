#pragma once
// The prompt loop: ask for a subject, search the six list files for it,
// report the end of the search, ask again. Leaves only by a program end.

[[noreturn]] void run_prompt_loop();
