// Shared helpers for the movement, move-table and builder tests: square names in the current
// geometry and a normal-chess game built through the builder.
#pragma once

#include <memory>
#include <string>

#include "board/game.h"
#include "pieces/builder.h"

struct game_deleter_t {
    void operator()(game_t *game) const { free_game(game); }
};
using game_ptr = std::unique_ptr<game_t, game_deleter_t>;

// Square index of a name such as "e5" or "j10" on the current board.
int sq(const char *name);
// Set of blank-separated square names ("e6 d5 f5").
u128 squares(const char *names);
// Names of a set's squares in index order, so that failing comparisons read as squares.
std::string names_of(u128 set);
// A board of files x ranks with fresh movement tables, for tests that need no pieces.
game_ptr fresh_board(int files, int ranks);
// Normal chess through the builder in the usual order, with castling and the super mask.
// The pawns' movement texts: moves, captures and the double step from the second rank.
struct pawn_texts_t {
    const char *white_move, *white_capture, *white_double;
    const char *black_move, *black_capture, *black_double;
};
constexpr pawn_texts_t ORTHODOX_PAWNS = {"step N", "step NE, NW", "step 2N",
                                         "step S", "step SE, SW", "step 2S"};
game_ptr build_normal_chess(const pawn_texts_t &pawns = ORTHODOX_PAWNS);
