// The protocol's printers: standard output, "telluser" lines and standard error, and the
// process-wide defaults that every new game copies.
#pragma once

#include "board/game.h"

#define QUARN_PRINTF(a, b) __attribute__((format(printf, a, b)))

// Formats into the shared 64 KiB output buffer (longer texts are cut) and writes to stdout.
void protocol_printf(const char *format, ...) QUARN_PRINTF(1, 2);
// As protocol_printf, prefixed with "telluser " so that the interface shows the text.
void telluser_printf(const char *format, ...) QUARN_PRINTF(1, 2);
void stderr_printf(const char *format, ...) QUARN_PRINTF(1, 2);

// Writes raw bytes to standard output, retrying short writes.
void write_stdout(const char *text, size_t length);
