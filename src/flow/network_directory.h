#pragma once
// The network directory named on the command line, entered before anything
// else is touched, with the directory the program was started in kept open:
// a relative path given to another option (the drop file) is still taken
// from there, as the user typed it.
#include <string>

// Enters `dir`. False when it cannot be entered: the reason is told to the
// sysop, naming the directory, and nothing else has been touched.
bool enter_network_directory(const std::string& dir);

// The directory the program was started in, as a descriptor for the *at
// calls: AT_FDCWD while no directory was entered.
int start_directory();

// The current directory's whole path, for the log; "?" where it has none.
std::string current_directory_path();
