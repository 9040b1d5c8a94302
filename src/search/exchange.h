// Static exchange evaluation: the material outcome of a move when both sides keep capturing on its
// destination with their least valuable pieces, played out with real captures on a copy.
#pragma once

#include "board/game.h"

// Expected material change for the side to move; the game's position is not touched.
int static_exchange(const game_t &game, move_t move);
