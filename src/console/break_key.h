#pragma once
// Ctrl+Break at a wait that the break ends (line entry, a page pause): the
// console leaves by throwing this, and the program turns it into its break
// exit. The console knows nothing of how the program ends.
struct BreakKey {};
