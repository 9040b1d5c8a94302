// Move ordering: the score of each move of a node from the hash move, the killer tables,
// countermoves and the piece-square gain; the insertion sort; and the table updates.
#pragma once

#include "board/game.h"
#include "search/search_memory.h"

constexpr int ORDER_HASH = 16000;
constexpr int ORDER_MATE_KILLER = 15900;
constexpr int ORDER_QUIET_LIMIT = 999; // at or below: an ordinary quiet move for the reductions

// The node's context for scoring its moves.
struct order_context_t {
    move_t hash_move;
    move_t previous; // the move that led to the node, 0 for none or the null move
    int slot;        // the ply argument of the node
    // The countermove of previous, read when the node starts: the search of a move tried before
    // the others are scored may write the table, and the order must not depend on that.
    move_t countermove;
    int side; // the side to move
};

// The node's context; the countermove is read from the memory now.
order_context_t order_context(const game_t &game, const search_memory_t &memory, move_t hash_move,
                              move_t previous, int slot);

// True when no move but the hash move can score ORDER_HASH or more in the variant, so that the hash
// move is the first of any node's order: piece values from 0 to 7400 and piece-square entries
// below 7000 in size keep every other score below it.
bool hash_move_leads_order(const piece_table_t &pt);

// Piece-square gain of a move from the mover's view (0 for drops).
int piece_square_gain(const game_t &game, move_t move);

int order_score(const game_t &game, const search_memory_t &memory, const order_context_t &context,
                move_t move);
// order_score of every move of the list into scores[0..count), the node's tables read once.
void score_moves(const game_t &game, const search_memory_t &memory, const order_context_t &context,
                 const move_list_t &list, int *scores);

// Fills order[0..count) with list indices sorted by score, highest first; equal scores come out in
// the reverse of their generation order.
void sort_by_score(const int *scores, int count, int *order);

// The same order handed out one move at a time. The first few moves are found by a scan, so that
// a node that cuts off early sorts nothing; the rest are sorted when the loop reaches them.
struct move_order_t {
    int64_t keys[MOVE_LIST_CAPACITY]; // score above index, as sort_by_score orders them
    int count = 0, taken = 0;
};
void order_moves(move_order_t &order, const int *scores, int count);
// The list index of the next move; call it at most count times.
int next_move_index(move_order_t &order);

// Counter of a move in the history table.
inline int &history_counter(search_memory_t &memory, move_t move) {
    return memory.history[field_type(move, 0)][field_side(move, 0)][move_to(move)];
}

void update_history(search_memory_t &memory, move_t move, bool raised_alpha);
// A quiet cut-off by move at depth: its quiet history rises and that of the quiet moves tried
// before it, tried[0..count), falls.
void update_quiet_history(search_memory_t &memory, int side, move_t move, int depth, const move_t *tried,
                          int count);
void update_countermove(search_memory_t &memory, int side, move_t previous, move_t move, bool in_check);
// The killer updates on a cut-off by move with the given ordering score and search score.
void update_killers(search_memory_t &memory, int slot, move_t move, int order, int score, bool in_check);
