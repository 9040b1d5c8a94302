// What the evaluation knows about a variant's pieces, derived from their movement when the variant
// is built: pawn types and their spans, colour binding, mating power, mobility, king-attack weights
// and piece-square tables.
#pragma once

#include "board/game.h"

// The short leapers a type can move as (game_t::leaper_kind): moves and captures alike, one leap
// of the kind from every square of the empty board. The khon steps diagonally and straight
// forward.
enum leaper_kind_t : uint8_t {
    LEAPER_NONE,
    LEAPER_FERZ,
    LEAPER_WAZIR,
    LEAPER_ALFIL,
    LEAPER_DABBABA,
    LEAPER_KNIGHT,
    LEAPER_KHON,
    LEAPER_KINDS
};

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
    // The squares of the ranks ahead of a square, seen from each side (higher ranks for White).
    bb_slot_t ranks_ahead[2][MAX_SQUARES] = {};
};

extern square_tables_t square_tables;
// King-safety score for 0..64 attack units, a logistic curve starting at 0.
extern int king_safety_curve[65];

// The parts of each type's evaluation maps that no occupancy can change (single steps, and leaps
// without a second stage), per side and square, with the parts left to compute per piece. Built by
// init_piece_square_tables for its game's piece table; a type whose descriptors have changed since
// is computed in full.
struct fixed_map_type_t {
    move_flags_t capture = 0, move = 0, special = 0; // the descriptors the entry was made from
    move_flags_t capture_rest = 0, move_rest = 0;    // their parts that depend on the occupancy
    bool scores_mobility = true;                     // some entry of its mobility table is not 0
};

struct fixed_maps_t {
    const piece_table_t *pieces = nullptr;
    fixed_map_type_t type[MAX_PIECE_TYPES];
    bb_slot_t attacks[2][MAX_PIECE_TYPES][MAX_SQUARES] = {};
    bb_slot_t quiet[2][MAX_PIECE_TYPES][MAX_SQUARES] = {};
};

extern fixed_maps_t fixed_maps;

// The entry of type n when it still describes the piece table's type, else none.
inline const fixed_map_type_t *fixed_map_type(const piece_table_t &pt, int n) {
    const fixed_map_type_t &t = fixed_maps.type[n];
    return fixed_maps.pieces == &pt && t.capture == pt.capture_flags[n] && t.move == pt.move_flags[n] &&
                   t.special == pt.special_flags[n]
               ? &t
               : nullptr;
}
