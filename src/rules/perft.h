// Counting the leaf nodes of the legal move tree (perft), the check of the move generator against
// published counts. Legal means the mover is not left in check; game-end rules play no part.
#pragma once

#include <cstdint>

#include "board/game.h"

// The deepest perft the engine counts: far beyond what finishes, and well inside the history.
constexpr int MAX_PERFT_DEPTH = 30;

// Leaf nodes of the tree of legal moves depth plies deep (1 for depth 0). Makes room in the
// history first.
uint64_t perft(game_t &game, int depth);

// Calls report(context, move, leaves) for every legal move of the side to move, in generation
// order, with the leaf count of the tree below it (depth - 1 plies), and returns the sum.
using perft_report_t = void (*)(void *context, move_t move, uint64_t leaves);
uint64_t perft_divide(game_t &game, int depth, perft_report_t report, void *context);
