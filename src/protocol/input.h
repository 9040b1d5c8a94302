// Standard input without a library buffer: the engine reads the descriptor into its own line
// buffer, so the probe sees every byte that no line read has consumed yet.
#pragma once

#include <cstddef>

#include "board/game.h"

constexpr size_t MAX_LINE_LENGTH = 65535;

// True when a line read would not block: bytes wait in the line buffer or on the descriptor, or
// input has been closed (the read then meets the end of input).
bool input_pending();
// Waits up to timeout_ms (-1: without a limit) for input_pending, or fresh_input_pending when
// `fresh`; true when it holds. A wake_input_wait ends the wait early (false when no input waits).
bool wait_for_input(int timeout_ms, bool fresh);
// Makes wake_input_wait work (once, before another thread calls it); false when no pipe can be had.
bool enable_input_wake();
// Ends a wait_for_input of another thread at once, or the next one to begin; safe from any thread.
void wake_input_wait();
// True once the input has been closed and every line of it read.
bool input_at_end();

// Reads one line (without its line feed) into line, at most MAX_LINE_LENGTH characters; the rest
// of a longer line is discarded. Returns false at end of input when nothing was read.
bool read_input_line(char *line, size_t capacity);

// Lines that arrived while the engine was busy and wait for the main loop; they come back
// before anything else is read, and input_pending counts them.
void defer_input_line(const char *line);
bool deferred_input_pending();
// As input_pending and read_input_line, but blind to deferred lines: for the in-search handlers.
bool fresh_input_pending();
bool read_fresh_input_line(char *line, size_t capacity);

// Tests only: reads input from another descriptor instead of 0.
void set_input_descriptor(int fd);
