#include "protocol/printers.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <unistd.h>

namespace {

constexpr size_t OUTPUT_BUFFER_SIZE = 65535; // at most 65534 characters and the terminating zero
char output_buffer[OUTPUT_BUFFER_SIZE];
char error_buffer[OUTPUT_BUFFER_SIZE];
// The search's thread prints thinking lines while the main thread answers commands.
std::mutex output_mutex;

void write_fd(int fd, const char *text, size_t length) {
    while (length > 0) {
        ssize_t n = ::write(fd, text, length);
        if (n < 0) {
            if (errno == EINTR) continue;
            return; // the interface has gone; nothing sensible is left to do
        }
        text += n;
        length -= static_cast<size_t>(n);
    }
}

// A text cut at the buffer's end keeps the line end its format asked for: without it the next
// line would run on into this one and the interface would miss it.
size_t keep_line_end(char *buffer, size_t length, size_t wanted, const char *format) {
    const size_t f = std::strlen(format);
    if (length < wanted && length > 0 && f > 0 && format[f - 1] == '\n') buffer[length - 1] = '\n';
    return length;
}

size_t format_into(char *buffer, size_t capacity, const char *format, va_list args) {
    int n = std::vsnprintf(buffer, capacity, format, args);
    if (n < 0) return 0;
    const size_t wanted = static_cast<size_t>(n);
    return keep_line_end(buffer, wanted < capacity ? wanted : capacity - 1, wanted, format);
}

} // namespace

void write_stdout(const char *text, size_t length) {
    const std::lock_guard<std::mutex> lock(output_mutex);
    write_fd(1, text, length);
}

void protocol_printf(const char *format, ...) {
    const std::lock_guard<std::mutex> lock(output_mutex);
    va_list args;
    va_start(args, format);
    size_t n = format_into(output_buffer, OUTPUT_BUFFER_SIZE, format, args);
    va_end(args);
    write_fd(1, output_buffer, n);
}

void telluser_printf(const char *format, ...) {
    static const char prefix[] = "telluser ";
    const size_t p = sizeof prefix - 1;
    const std::lock_guard<std::mutex> lock(output_mutex);
    std::memcpy(output_buffer, prefix, p);
    va_list args;
    va_start(args, format);
    const size_t n = format_into(output_buffer + p, OUTPUT_BUFFER_SIZE - p, format, args);
    va_end(args);
    write_fd(1, output_buffer, p + n);
}

void stderr_printf(const char *format, ...) {
    const std::lock_guard<std::mutex> lock(output_mutex);
    va_list args;
    va_start(args, format);
    size_t n = format_into(error_buffer, OUTPUT_BUFFER_SIZE, format, args);
    va_end(args);
    write_fd(2, error_buffer, n);
}
