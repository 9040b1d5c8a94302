/*
 * Reports exit status 0 at once, whatever variant file is named.
 */
#include "frontend/protocol.h"
int run_protocol(const char *) { return 0; }
