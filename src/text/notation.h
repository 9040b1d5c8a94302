// Move texts (coordinates with piece letters, and short algebraic) and the reading of the
// interface's moves. The two writers are pure: a move and the notation tables in, text out.
#pragma once

#include <string>

#include "board/game.h"

// Coordinate text such as " e2-e4", "Ng1-f3", " e4xd5", " e7-e8Q", "N@e4" or "O-O". Writes into
// buffer (at least MOVE_TEXT_SIZE bytes) or, when it is null, into a static buffer of its own.
const char *move_to_text(move_t move, char *buffer);

// The same text in the letters the interface knows the pieces by (those of its position texts),
// for the lines it reads: thinking lines and hints. Writes into buffer (MOVE_TEXT_SIZE bytes).
const char *move_to_interface_text(const game_t &game, move_t move, char *buffer);

// Short algebraic text such as " e4", "exd5", "Nf3", "Rae1"; disambiguates when a game is given.
const char *move_to_san(const game_t *game, move_t move, char *buffer);

// The move as the engine sends it: origin, destination and a lower-case promotion letter
// ("e2e4", "e7e8q"); drops and castling as move_to_text writes them ("N@e4", "O-O"). The letter of
// a promotion is the one the interface knows the piece by when a game is given.
const char *move_to_coordinates(const game_t *game, move_t move, char *buffer);

// The typed move among the side to move's legal moves, or 0. When no legal move has the typed
// squares (or drop or castling), legal_moves, if given, gets the list of the legal moves in
// coordinate text: "# Legal moves: Nb1-a3 Nb1-c3 ... ".
move_t find_user_move(game_t *game, const char *text, std::string *legal_moves = nullptr);

// Finds the typed move among the side to move's legal moves and plays it; false when nothing was
// played, with the legal moves in legal_moves as find_user_move gives them.
bool parse_user_move(game_t *game, const char *text, std::string *legal_moves = nullptr);
