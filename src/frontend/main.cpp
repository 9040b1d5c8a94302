// Entry point: an xboard engine on standard input and output.
#include "frontend/protocol.h"

int main(int argc, char **argv) { return run_protocol(argc > 1 ? argv[1] : nullptr); }
