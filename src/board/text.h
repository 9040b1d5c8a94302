// The blanks of every text the engine reads (protocol lines, position texts, movement texts, the
// variant file): space, tab, line feed, carriage return, vertical tab and form feed.
#pragma once

#include <cstring>

constexpr bool is_blank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

inline const char *skip_blanks(const char *text) {
    while (is_blank(*text)) text++;
    return text;
}

// Cuts the blanks off the end of line.
inline void strip_trailing_blanks(char *line) {
    size_t n = std::strlen(line);
    while (n > 0 && is_blank(line[n - 1])) line[--n] = 0;
}
