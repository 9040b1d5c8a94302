// Position text (extended FEN) and the preparation of a freshly built game.
#pragma once

#include "board/game.h"

// Prepares a built game for play: history, hash tables, printers, the start position.
void new_game(game_t *game);

// Sets the position from text and restarts the history. A null text leaves the game untouched; a
// text that cannot be read is reported through error_out, leaves the position as it was and
// returns false.
bool read_fen(game_t *game, const char *text);
