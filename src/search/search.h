// The search: iterative deepening at the root with the thinking output, the alpha-beta and
// quiescence searches below it, pondering and analysis. Everything runs on one thread; a running
// search is stopped through abort_search (time, node limit or input).
#pragma once

#include <cstdint>

#include "board/game.h"
#include "search/search_memory.h"

// Statistics of the current search, reset by think.
struct search_stats_t {
    uint64_t nodes_visited = 0;  // positions evaluated or expanded
    uint64_t moves_searched = 0; // recursive calls made
    uint64_t tt_hits = 0;
    uint64_t branches_pruned = 0;
};

extern search_stats_t search_stats;

// Full-width search of the current position; depth in plies, ply the calling node's ply.
template <class B> int alpha_beta(game_t &game, int alpha, int beta, int depth, int ply);
// Captures and promotions below the horizon (every move while in check).
template <class B> int quiescence(game_t &game, int alpha, int beta, int depth, int ply);
// The node and time limits, checked at the entry of every node: true once the search is to stop.
bool search_limits_reached(game_t &game);

// Chooses a move by iterative deepening and, unless analysing, plays it. False when there was
// nothing to search: the game is over by the fifty-move rule, by repetition or for lack of moves.
bool think(game_t *game, int depth_limit);
// Thinks on the opponent's time with the expected reply made, until input arrives.
void ponder(game_t *game);
// Thinks without playing until analysis mode ends.
void analyse(game_t *game);

// Plies left for the search: positions deeper than this are scored statically so that the
// per-ply tables are never indexed past their end.
constexpr int SEARCH_PLY_LIMIT = MAX_PLY - 2;
