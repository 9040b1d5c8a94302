#include "frontend/engine_turn.h"

void engine_turn(game_t *) {}
