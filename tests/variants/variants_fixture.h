// Helpers shared by the variant tests: fixture paths, building a file variant, and the whole
// position and history of a game for before/after comparisons.
#pragma once

#include <string>

#include "board/game.h"
#include "pieces/pieces_fixture.h"

// Path of a file below tests/data.
std::string test_data(const std::string &name);
// Path of the sample variant file shipped with the engine.
std::string sample_variant_file();

// build_file_variant with standard error captured into *messages (when given).
game_ptr build_from_file(const std::string &path, const char *name, std::string *messages = nullptr);

// Every field of the position and of the history, in a form that compares with ==.
struct position_snapshot_t {
    std::string board_bytes;
    std::string history_bytes;
    bool operator==(const position_snapshot_t &) const = default;
};
position_snapshot_t snapshot(const game_t &game);

// True when every piece stands on the board, the incremental sums agree with the pieces, and the
// en-passant squares lie on the board.
bool position_sane(const game_t &game);
