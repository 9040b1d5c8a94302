// The search: iterative deepening at the root with the thinking output, the alpha-beta and
// quiescence searches below it, pondering and analysis. A search runs on one or more workers
// (search/worker.h) and is stopped through the shared stop flag (time, node limit or the front end).
#pragma once

#include <cstdint>

#include "board/game.h"
#include "search/search_memory.h"
#include "search/worker.h"

// Full-width search of the worker's position; depth in plies, ply the calling node's ply.
template <class B> int alpha_beta(search_worker_t &w, int alpha, int beta, int depth, int ply);
// Captures and promotions below the horizon (every move while in check).
template <class B> int quiescence(search_worker_t &w, int alpha, int beta, int depth, int ply);
// The node and time limits, checked at the entry of every node: true once the search is to stop.
bool search_limits_reached(search_worker_t &w);

// A child's mate score seen from its parent: one ply further from the mate.
inline int mate_step(int v) { return v >= MATE_BOUND ? v - 1 : v <= -MATE_BOUND ? v + 1 : v; }

// True when move is a legal move of the side to move (the game's history needs room for a move).
template <class B> bool is_legal_move(game_t &game, move_t move);
// The same on the game's board, of either width.
bool is_legal_move(game_t &game, move_t move);

// What a search found. `found` is false when there was nothing to search: the game is over by
// the fifty-move rule, by repetition or for lack of moves (`root_in_check` tells mate from
// stalemate then).
struct search_result_t {
    bool found = false;
    move_t best = 0;
    move_t ponder = 0; // the expected reply, legal after best; 0 for none
    int score = 0;
    bool root_in_check = false;
    uint64_t nodes = 0;        // moves searched by all workers
    move_t line[MAX_PLY] = {}; // the principal line, best first
    int line_length = 0;
};

// Chooses a move for the game's position by iterative deepening on the calling thread; the game
// is left as it was, apart from the bookkeeping of the search (clock fields, check history, the
// root board). It ends at the depth limit, by the game's time check or the node limit.
search_result_t think(game_t *game, int depth_limit);

// The interface's restriction of the root moves, which holds for the game's current position
// only: any other position starts with every move searched. A move left out is never played nor
// shown, unless it leaves no legal move to play; analysis then shows nothing.
bool root_move_excluded(const game_t &game, move_t move);
// Leaves the legal move out of the search of the current position, or takes it in again.
void exclude_root_move(game_t &game, move_t move);
void include_root_move(game_t &game, move_t move);
// Leaves every legal move out, or takes every move in again.
void exclude_all_root_moves(game_t &game);
void include_all_root_moves(game_t &game);

// A move without a search, for a clock that is nearly gone: the table's move for the position when
// it is legal, else the first legal move. Not found when the side to move has no legal move.
search_result_t instant_reply(game_t *game);

// The most nodes one quiescence search, from the horizon down, visits; past them every node
// stands pat.
constexpr int QUIESCENCE_NODE_BUDGET = 5000;

// Plies left for the search: positions deeper than this are scored statically so that the
// per-ply tables are never indexed past their end.
constexpr int SEARCH_PLY_LIMIT = MAX_PLY - 2;

// The deepest iterative deepening: pondering and analysis search until they are stopped.
constexpr int SEARCH_MAX_ITERATIONS = 60;
