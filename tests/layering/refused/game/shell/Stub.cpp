// Returns the constant 0 and depends on no other code.
int StubShell() { return 0; }
