// Helpers shared by the built-in variant constructors: a build in progress, the orthodox piece
// set, and square sets named by ranks, files and square names of the current board.
#pragma once

#include <initializer_list>

#include "board/game.h"

namespace catalogue {

// A game under construction. A movement text that cannot be parsed (a full leaper table) marks the
// build as failed; finalise then releases the game and the constructor returns none.
struct build_t {
    game_t *game = nullptr;
    bool failed = false;
};

// create_game, set_board_size, reset_movement_tables.
build_t begin(int files, int ranks);

// The descriptor of one movement text, or of two ORed (a compound piece).
move_flags_t parse(build_t &b, const char *text, const char *also = nullptr);

// add_piece with the capture movement equal to the quiet one when capture is null.
void add(build_t &b, const char *name, const char *symbol, const char *notation, move_flags_t move,
         move_flags_t capture, uint8_t flags = 0, bb_slot_t promotion_zone = 0, const char *promotion = "");

void add_knight(build_t &b, uint8_t flags = 0);
void add_bishop(build_t &b);
void add_rook(build_t &b);
void add_queen(build_t &b);
void add_king(build_t &b, uint8_t flags);

// White pawn "P" then black pawn ",p" with the given texts; a zone of 0 means the last rank of
// each side.
struct pawn_texts_t {
    const char *white_move = "step N", *white_capture = "step NE, NW";
    const char *black_move = "step S", *black_capture = "step SE, SW";
};
void add_pawns(build_t &b, uint8_t flags, const char *promotion, bb_slot_t white_zone = 0,
               bb_slot_t black_zone = 0, const char *black_promotion = nullptr,
               const pawn_texts_t &texts = {});
// The double step "step 2N" from White's rank white_rank and "step 2S" from Black's black_rank
// (ranks counted from 1; 0 means the second rank of each side).
void add_double_steps(build_t &b, int white_rank = 0, int black_rank = 0);

struct value_t {
    const char *letter;
    int value;
};
void set_values(build_t &b, std::initializer_list<value_t> values);

// Squares of ranks first..last (counted from 1) on the current board.
bb_slot_t ranks(int first, int last);
inline bb_slot_t rank(int r) { return ranks(r, r); }
// Squares of the files whose letters are listed ("aceg").
bb_slot_t files(const char *letters);
// Squares named in a blank-separated list ("d5 e5 c6"), ranks counted from 1.
bb_slot_t squares(const char *names);

// Castling written straight into the geometry tables, for wide boards whose castling the
// builder's arithmetic does not describe. File letters on White's first rank; Black's castling
// is the same on the last rank.
struct castling_wing_t {
    char king_to;
    const char *origins, *path, *empty;
};
void write_castling(const castling_wing_t &towards_a, const castling_wing_t &towards_last);

// sort_pieces_by_value, derive_piece_properties, init_piece_eval, after_eval, then
// init_piece_square_tables, after_tables and build_super_mask. Returns the game, or none (the game
// released) when the build failed.
game_t *finalise(build_t &b, void (*after_eval)(game_t *) = nullptr,
                 void (*after_tables)(game_t *) = nullptr);

} // namespace catalogue

// The builder's closing steps, shared by the built-in variants and the variant file: value order,
// piece analysis, piece-square tables and the super mask; the hooks run where a variant needs them.
void finalise_pieces(game_t *game, void (*after_eval)(game_t *) = nullptr,
                     void (*after_tables)(game_t *) = nullptr);
