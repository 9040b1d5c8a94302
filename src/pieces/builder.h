// The variant builder: every variant, built in or read from a file, is assembled through these
// calls (create the game, size the board, add piece types with their movement, rules, zones and
// castling, then finalise).
#pragma once

#include <cstdint>

#include "board/game.h"

// Notation letter of each piece type (first character of its notation), zero-terminated.
extern char piece_letters[MAX_PIECE_TYPES + 1];

// A zero-filled game whose position refers to its piece table; drop zones all squares.
game_t *create_game();
// Releases the game and everything it owns; null is ignored.
void free_game(game_t *game);
// Geometry, bitboard form, wide line tables and super mask for a files x ranks board. Sizes
// beyond 16 files, 16 ranks or 128 squares are refused (false, nothing changed).
bool set_board_size(game_t *game, int files, int ranks);

// Appends a piece type; false for a null game or a 17th type. Promotion letters name types
// added earlier; the zone is in the board's bitboard form.
bool add_piece(game_t *game, move_flags_t move_flags, move_flags_t capture_flags, uint8_t piece_flags,
               bb_slot_t promotion_zone, const char *promotion_letters, const char *name, const char *symbol,
               const char *notation);

// The operations below that take a letter use its first character and return false (changing
// nothing) when the letter is null or no type's symbol contains it.
bool set_special_move(game_t *game, const char *letter, bb_slot_t zone, move_flags_t flags);
bool set_piece_value(game_t *game, const char *letter, int value);
// Limits every type whose symbol contains the letter; counts are clamped to 0..255.
bool set_piece_limit(game_t *game, int side, const char *letter, int count);
void set_royal_limit(game_t *game, int side, int count);
bool set_piece_drop_zone(game_t *game, const char *letter, uint64_t zone);
void set_side_drop_zone(game_t *game, int side, uint64_t zone);
// Confines the leap part of the type's move and capture descriptors to zone; false also when
// the leaper table is full (the type is then unchanged).
bool restrict_leaper(game_t *game, const char *letter, bb_slot_t zone);
// Castling of colour from king_from to king_to with the rook on rook_from, in the current
// board's geometry; false (nothing changed) for a colour or square outside the board.
bool define_castling(int colour, int king_from, int king_to, int rook_from);
void set_rule_flags(game_t *game, uint32_t bits);

// First type whose symbol contains the letter, or -1.
[[nodiscard]] int find_piece(const game_t *game, const char *letter);
// value_order: type indices by ascending value, royal types last.
void sort_pieces_by_value(game_t *game);
