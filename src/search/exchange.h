// Static exchange evaluation: the material outcome of a move when both sides keep capturing on its
// destination with their least valuable pieces. The position is read, never copied or changed.
#pragma once

#include "board/game.h"

// Expected material change for the side to move; the game's position is not touched.
int static_exchange(const game_t &game, move_t move);
