/*
 * Turns a raw file descriptor into text lines and answers whether a read would block. Bytes go
 * from the descriptor into one shared buffer, and lines are cut from there; a separate queue holds
 * lines put back for later, which are served first. The state is global and unlocked, so calls
 * must not overlap.
 */
#include "frontend/input_probe.h"

#include <cerrno>
#include <cstring>
#include <deque>
#include <poll.h>
#include <string>
#include <unistd.h>

namespace {

int input_fd = 0;
char buffer[1 << 16];
size_t buffer_start = 0;
size_t buffer_end = 0;
bool input_closed = false;
std::deque<std::string> deferred;

// Reads more bytes into the buffer; false at end of input or on error.
bool fill_buffer() {
    if (input_closed) return false;
    if (buffer_start == buffer_end) buffer_start = buffer_end = 0;
    if (buffer_end == sizeof buffer) {
        std::memmove(buffer, buffer + buffer_start, buffer_end - buffer_start);
        buffer_end -= buffer_start;
        buffer_start = 0;
    }
    for (;;) {
        ssize_t n = ::read(input_fd, buffer + buffer_end, sizeof buffer - buffer_end);
        if (n > 0) {
            buffer_end += static_cast<size_t>(n);
            return true;
        }
        // A signal can interrupt the read; without this retry it would count as the end of input
        // and close it for good.
        if (n < 0 && errno == EINTR) continue;
        input_closed = true;
        return false;
    }
}

} // namespace

void set_input_descriptor(int fd) {
    input_fd = fd;
    buffer_start = buffer_end = 0;
    input_closed = false;
    deferred.clear();
}

void defer_input_line(const char *line) { deferred.emplace_back(line); }

bool input_pending() { return !deferred.empty() || fresh_input_pending(); }

bool fresh_input_pending() {
    if (buffer_start < buffer_end || input_closed) return true;
    pollfd p{input_fd, POLLIN, 0};
    int r = ::poll(&p, 1, 0);
    // An interrupted poll reports nothing pending; other failures report pending, so that the read
    // meets the error.
    if (r < 0) return errno != EINTR;
    return r > 0; // readable, hung up or in error: a read will not block
}

bool read_input_line(char *line, size_t capacity) {
    if (!deferred.empty()) {
        const std::string &next = deferred.front();
        const size_t n = next.size() < capacity - 1 ? next.size() : capacity - 1;
        std::memcpy(line, next.data(), n);
        line[n] = 0;
        // The reference next points into the queue, so the pop must follow the copy.
        deferred.pop_front();
        return true;
    }
    return read_fresh_input_line(line, capacity);
}

bool read_fresh_input_line(char *line, size_t capacity) {
    size_t length = 0;
    bool got_any = false;
    for (;;) {
        if (buffer_start == buffer_end && !fill_buffer()) {
            line[length] = 0;
            // A last line without a line feed still counts as read; the following call returns
            // false.
            return got_any;
        }
        got_any = true;
        const char *start = buffer + buffer_start;
        size_t available = buffer_end - buffer_start;
        const void *nl = std::memchr(start, '\n', available);
        size_t take = nl ? static_cast<size_t>(static_cast<const char *>(nl) - start) : available;
        size_t room = capacity - 1 - length;
        size_t copy = take < room ? take : room;
        std::memcpy(line + length, start, copy);
        length += copy;
        // Advances by take, not copy, to discard the excess: with capacity 5, "abcdefg" stores
        // "abcd" but consumes all seven characters.
        buffer_start += take;
        if (nl) {
            buffer_start++; // the line feed
            line[length] = 0;
            return true;
        }
    }
}
