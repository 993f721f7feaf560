/* A library that loads but has no Make: binding it must fail without calling anything. */
int FlagMake(void) { return -1; }
