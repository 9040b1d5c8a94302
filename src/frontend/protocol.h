// The protocol main loop: reads xboard commands line by line and dispatches them.
#pragma once

// Runs the engine until "quit" or end of input; returns the exit status (always 0).
int run_protocol(const char *variant_file);
