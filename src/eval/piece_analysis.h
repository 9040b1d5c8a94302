// What the evaluation knows about a variant's pieces, derived from their movement when the variant
// is built: pawn types and their spans, colour binding, mating power, mobility, king-attack weights
// and piece-square tables.
#pragma once

#include "board/game.h"

// Finalisation steps of the builder, run in this order after sort_pieces_by_value.
void derive_piece_properties(game_t *game);
void init_piece_eval(game_t *game);
// Overwrites the three piece-square weights of the lettered type; between init_piece_eval and
// init_piece_square_tables. False when no type has the letter.
bool set_piece_eval_terms(game_t *game, const char *letter, int advance, int wing, int centre);
void init_piece_square_tables(game_t *game);

// Per-square tables of the current board, rebuilt by init_piece_square_tables.
struct square_tables_t {
    int rank_table[MAX_SQUARES] = {};
    int centre_table[MAX_SQUARES] = {};
    int wing_table[MAX_SQUARES] = {};
    int rank_curve[MAX_SQUARES] = {};
    uint8_t diagonal_distance_table[MAX_SQUARES] = {};
    int centre_distance_table[MAX_SQUARES] = {};
    int square_for_side[2][MAX_SQUARES] = {};
};

extern square_tables_t square_tables;
// King-safety score for 0..64 attack units, a logistic curve starting at 0.
extern int king_safety_curve[65];
