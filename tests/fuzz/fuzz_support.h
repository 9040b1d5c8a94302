// Shared pieces of the fuzz targets: the variants they play, input cut into lines, and the
// checks that end a run with a report when an invariant does not hold.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "board/game.h"
#include "variants/catalogue.h"

struct fuzz_variant_t {
    const char *name;
    variant_constructor_t build;
};

// Every built-in variant, narrow and wide, with and without holdings.
extern const std::vector<fuzz_variant_t> fuzz_variants;

// The input as lines, each without its line feed.
std::vector<std::string> fuzz_lines(const uint8_t *data, size_t size);

// Stops the run with a message: libFuzzer records the input that got here.
[[noreturn]] void fuzz_fail(const char *what, const std::string &detail = "");
inline void fuzz_require(bool ok, const char *what, const std::string &detail = "") {
    if (!ok) fuzz_fail(what, detail);
}

// Square names as the main loop sets them for the interface: ranks from 0 above nine ranks.
void name_squares_as_interface();

// Everything a read of position text may change, for comparing before and after.
struct position_snapshot_t {
    board_t board;
    int history_length;
    uint8_t fifty;
    bb_slot_t castle_origin[2][2];
    uint8_t castle_king_to[4];
};
position_snapshot_t take_snapshot(const game_t &game);
// The first part that differs, or null when the two are the same position.
const char *position_difference(const position_snapshot_t &a, const position_snapshot_t &b);

// Checks a position the engine accepted: the incremental state agrees with the sets, the board
// holds no bits off the board, and every legal move is made and unmade back to the same keys.
void check_playable(game_t &game, const std::string &context);
