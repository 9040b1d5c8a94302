/*
 * Leaves the game untouched: neither call reads or changes its arguments.
 */
#include "frontend/fen.h"

void new_game(game_t *) {}
void read_fen(game_t *, const char *) {}
