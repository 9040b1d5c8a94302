// Pseudo-legal move generation from the variant's piece table: drops, stepper moves with
// promotions and en passant, special (initial) moves, castling, and line and leap moves. One
// algorithm for both bitboard widths; the order of the generated moves is fixed and observable.
#pragma once

#include "board/bitboard.h"
#include "board/game.h"
#include "board/move.h"

// Appends every move of side's pieces standing in from_mask whose destination lies in to_mask,
// and every drop onto to_mask. A full list takes no further moves (see MOVE_LIST_CAPACITY).
template <class B>
void generate_set(move_list_t &list, const board_t &board, B from_mask, B to_mask, int side);

// All pseudo-legal moves of side. While board.in_check is set only destinations that can matter
// against a check are produced: squares on a line or a leap from one of side's royal pieces.
template <class B> void generate_moves(move_list_t &list, const board_t &board, int side);

// True when generate_moves would give the move: only the pieces the move picks up are generated
// (and any drops), so this costs a fraction of the whole list. Reads board.in_check as it does.
template <class B> bool generates_move(move_list_t &scratch, const board_t &board, int side, move_t move);

// Captures, and quiet moves and drops into the promotion zones, for the quiescence search.
template <class B> void generate_captures(move_list_t &list, const board_t &board, int side);
void generate_legal_moves(game_t &game, move_list_t &list);

// The moves of generate_moves for the side to move that do not leave it in check, in generation
// order. A move the legality probe cannot decide is tried on the game and taken back; needs
// history_room(game) >= 1.
template <class B> void generate_legal_moves(game_t &game, move_list_t &list);

// Width dispatch for callers that are not themselves instantiated per width.
void generate_set(move_list_t &list, const board_t &board, bb_slot_t from_mask, bb_slot_t to_mask, int side);
void generate_moves(move_list_t &list, const board_t &board, int side);
void generate_captures(move_list_t &list, const board_t &board, int side);
void generate_legal_moves(game_t &game, move_list_t &list);

extern template void generate_set<uint64_t>(move_list_t &, const board_t &, uint64_t, uint64_t, int);
extern template void generate_set<u128>(move_list_t &, const board_t &, u128, u128, int);
extern template void generate_moves<uint64_t>(move_list_t &, const board_t &, int);
extern template void generate_moves<u128>(move_list_t &, const board_t &, int);
extern template bool generates_move<uint64_t>(move_list_t &, const board_t &, int, move_t);
extern template bool generates_move<u128>(move_list_t &, const board_t &, int, move_t);
extern template void generate_captures<uint64_t>(move_list_t &, const board_t &, int);
extern template void generate_captures<u128>(move_list_t &, const board_t &, int);
extern template void generate_legal_moves<uint64_t>(game_t &, move_list_t &);
extern template void generate_legal_moves<u128>(game_t &, move_list_t &);
