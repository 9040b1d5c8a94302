// The engine's turn after every command: think, ponder or analyse, and answer.
#pragma once

#include "board/game.h"

void engine_turn(game_t *game);
