// The variant configuration file: the scan of its variant names and the constructor that builds
// the chosen one.
#pragma once

#include <string>
#include <vector>

#include "board/game.h"

// Which file and which of its variants the interface has chosen.
struct variant_file_state_t {
    std::string path; // empty: no file
    bool has_path = false;
    std::vector<std::string> names;
    int index = 0;
};

extern variant_file_state_t variant_file_state;

// Longest line the file may hold; longer lines are skipped.
constexpr size_t MAX_VARIANT_FILE_LINE = 4095;
// Zones one variant may define; further "Zone:" lines are skipped.
constexpr size_t MAX_VARIANT_ZONES = 256;

// Replaces variant_file_state.names with the names of every variant in the file at path.
// An unreadable file (missing, a directory, no permission) leaves the list as it was: false.
bool scan_variant_names(const std::string &path);

// Builds the first variant of the file whose name contains `name`, through the builder; none when
// the file cannot be read, no variant matches or its board size is refused. Lines that cannot be
// used are reported on standard error as "path:line: reason".
game_t *build_file_variant(const char *path, const char *name);

// Builds variant_file_state.names[index] from variant_file_state.path, or returns none.
game_t *file_variant();
