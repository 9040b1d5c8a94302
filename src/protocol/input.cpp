/*
 * Turns the bytes of a descriptor into text lines, with a queue of put-back lines served ahead of
 * them. Reads go through one static buffer that is refilled when it runs empty, and the polling
 * functions look at the queue and that buffer before asking the system, since bytes already read
 * no longer show up in poll. The "fresh" variants bypass the queue. A pipe polled beside the input
 * lets a wait end early.
 */
#include "protocol/input.h"

#include <cerrno>
#include <cstring>
#include <deque>
#include <fcntl.h>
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
    // Rewinding an empty buffer gives the next read the full 64 KiB.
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
        if (n < 0 && errno == EINTR) continue;
        input_closed = true;
        return false;
    }
}

// A pipe to itself through which another thread ends a wait_for_input at once.
int wake_pipe[2] = {-1, -1};

bool open_wake_pipe() {
    if (wake_pipe[0] >= 0) return true;
    int ends[2];
    if (::pipe(ends) != 0) return false;
    for (int fd : ends) {
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
        ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
    wake_pipe[1] = ends[1];
    wake_pipe[0] = ends[0];
    return true;
}

void drain_wake_pipe() {
    char bytes[64];
    while (::read(wake_pipe[0], bytes, sizeof bytes) > 0) {}
}

} // namespace

bool enable_input_wake() { return open_wake_pipe(); }

void wake_input_wait() {
    if (wake_pipe[1] < 0) return;
    const char byte = 1;
    // A full pipe already wakes the waiter.
    [[maybe_unused]] const ssize_t n = ::write(wake_pipe[1], &byte, 1);
}

void set_input_descriptor(int fd) {
    input_fd = fd;
    buffer_start = buffer_end = 0;
    input_closed = false;
    deferred.clear();
}

void defer_input_line(const char *line) { deferred.emplace_back(line); }

bool deferred_input_pending() { return !deferred.empty(); }

bool input_pending() { return !deferred.empty() || fresh_input_pending(); }

bool fresh_input_pending() {
    // A closed input counts as pending, so a caller goes on to read and learns of the end instead
    // of waiting for it.
    if (buffer_start < buffer_end || input_closed) return true;
    pollfd p{input_fd, POLLIN, 0};
    int r = ::poll(&p, 1, 0);
    // An interrupted poll means nothing yet; any other failure reports input, leaving the
    // following read to find the error.
    if (r < 0) return errno != EINTR;
    return r > 0; // readable, hung up or in error: a read will not block
}

// False can come before the timeout, after a wake or a signal, because the result is a new check
// of the input. With no wake pipe only the first entry is polled.
bool wait_for_input(int timeout_ms, bool fresh) {
    if (fresh ? fresh_input_pending() : input_pending()) return true;
    pollfd p[2] = {{input_fd, POLLIN, 0}, {wake_pipe[0], POLLIN, 0}};
    if (::poll(p, wake_pipe[0] >= 0 ? 2 : 1, timeout_ms) < 0 && errno != EINTR) return true;
    if (wake_pipe[0] >= 0 && (p[1].revents & POLLIN)) drain_wake_pipe();
    return fresh ? fresh_input_pending() : input_pending();
}

bool input_at_end() { return input_closed && buffer_start == buffer_end && deferred.empty(); }

bool read_input_line(char *line, size_t capacity) {
    if (!deferred.empty()) {
        const std::string &next = deferred.front();
        const size_t n = next.size() < capacity - 1 ? next.size() : capacity - 1;
        std::memcpy(line, next.data(), n);
        line[n] = 0;
        deferred.pop_front();
        return true;
    }
    return read_fresh_input_line(line, capacity);
}

// The capacity must be at least 1, for the terminator. A last line without a line feed still
// returns true; the call after it returns false.
bool read_fresh_input_line(char *line, size_t capacity) {
    size_t length = 0;
    bool got_any = false;
    for (;;) {
        if (buffer_start == buffer_end && !fill_buffer()) {
            line[length] = 0;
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
        // The whole piece is consumed even when only part fits, so the rest of a long line is
        // dropped: with capacity 8, "abcdefghij" yields "abcdefg" and the next call starts at the
        // following line.
        buffer_start += take;
        if (nl) {
            buffer_start++; // the line feed
            line[length] = 0;
            return true;
        }
    }
}
