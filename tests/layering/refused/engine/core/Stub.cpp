// Takes no arguments, keeps no state and returns the constant 0.
int StubCore() { return 0; }
