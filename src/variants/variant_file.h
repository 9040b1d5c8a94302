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
    // Where the file's problems go besides standard error (the interface's telluser); none: only there.
    printer_t report_out = nullptr;
    int reports_told = 0; // problems of the variant being built so far
};

// Problems of one variant that go to report_out; the rest are only counted there.
constexpr int MAX_REPORTS_TOLD = 3;

extern variant_file_state_t variant_file_state;

// Longest line the file may hold; longer lines are skipped.
constexpr size_t MAX_VARIANT_FILE_LINE = 4095;
// Largest piece value a file may give, in centipawns (either sign); larger values are bounded.
constexpr int MAX_PIECE_VALUE = 4000;
// Zones one variant may define; further "Zone:" lines are skipped.
constexpr size_t MAX_VARIANT_ZONES = 256;

// The fairy combo: its start, the built-in choices that come before the file's variants, and the
// longest line xboard takes (a line of 8192 bytes with its line feed makes xboard drop the engine).
constexpr const char *FAIRY_COMBO_START = "feature option=\"Variant fairy selects -combo ";
constexpr const char *BUILT_IN_FAIRY_CHOICES[] = {"Normal (8x8)",   "Amazon (8x8)",
                                                  "Grand (10x10)",  "Indian Grand (10x10)",
                                                  "Maharaja (8x8)", "Pocket Knight (8x8+1)"};
constexpr size_t MAX_OPTION_LINE = 8191;

// Why the path cannot be read as a variant file (missing, a directory, a FIFO or device), or an
// empty text for a regular file.
std::string variant_file_problem(const char *path);

// Replaces variant_file_state.names with the names of every variant in the file at path.
// An unreadable file (missing, not a regular file, no permission) leaves the list as it was:
// false. Names the combo cannot carry (empty, with control characters, '"' or "///", given
// twice) and names beyond the option line's length are left out with a message.
bool scan_variant_names(const std::string &path);

// Builds the first variant of the file whose name contains `name`, through the builder; none when
// the file cannot be read, no variant matches or its board size is refused. Lines that cannot be
// used are reported on standard error as "path:line: reason".
game_t *build_file_variant(const char *path, const char *name);

// Builds variant_file_state.names[index] from variant_file_state.path, or returns none.
game_t *file_variant();
