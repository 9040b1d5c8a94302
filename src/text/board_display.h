// The console "board" command: a dump of the position's square sets for a human reader.
#pragma once

#include "board/game.h"

// Prints side to move (8x8 only), the colour, unmoved, royal and en-passant sets, every piece
// type's set and the holdings straight to standard output.
void show_board(const game_t &game);
