// The entry point of a layer linked alone (see kestrel_layer in the top
// CMakeLists.txt): nothing runs; the link itself is the check.
int main() { return 0; }
