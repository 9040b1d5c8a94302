// Standard input without a library buffer: the engine reads the descriptor into its own line
// buffer, so the probe sees every byte that no line read has consumed yet.
#pragma once

#include <cstddef>

#include "board/game.h"

constexpr size_t MAX_LINE_LENGTH = 65535;

// True when a line read would not block: bytes wait in the line buffer or on the descriptor, or
// input has been closed (the read then meets the end of input).
bool input_pending();

// Reads one line (without its line feed) into line, at most MAX_LINE_LENGTH characters; the rest
// of a longer line is discarded. Returns false at end of input when nothing was read.
bool read_input_line(char *line, size_t capacity);

// Lines that arrived while the engine was busy and wait for the main loop; they come back
// before anything else is read, and input_pending counts them.
void defer_input_line(const char *line);
// As input_pending and read_input_line, but blind to deferred lines: for the in-search handlers.
bool fresh_input_pending();
bool read_fresh_input_line(char *line, size_t capacity);

// Tests only: reads input from another descriptor instead of 0.
void set_input_descriptor(int fd);
