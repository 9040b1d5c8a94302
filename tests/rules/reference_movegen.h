// A naive move generator for the tests: walks rays and steps square by square on a plain array of
// squares, reads the same piece descriptions as the engine (descriptors, step words, leaper
// destination tables, zones, castling geometry) and decides legality by asking whether any enemy
// piece could capture a royal piece. Slow and obviously correct is the point.
#pragma once

#include <vector>

#include "board/game.h"

// Every pseudo-legal move of the side to move, as move words built the engine's way (pickups of
// the mover and then the victim, then the drops; castling king before rook; flags included).
std::vector<move_t> reference_pseudo_moves(const game_t &game);

// The pseudo-legal moves that do not leave the mover in check (all of its royal pieces attacked,
// facing royal pieces on an open file counting as attacked under the taboo rule).
std::vector<move_t> reference_legal_moves(const game_t &game);
