// The engine's turn after every command: think, ponder or analyse, and answer with a move or a
// result; and the handlers that obey commands while a search runs.
#pragma once

#include "board/game.h"

void engine_turn(game_t *game);

// Analysis mode from its start until it ends ("analyze" in the main loop).
void engine_analysis(game_t *game);

// Installed as the game's input_fn: polled between iterations; true stops the search.
bool search_command_handler(game_t *game);
bool analysis_command_handler(game_t *game);

// Prints "Hint: MOVE" when the game has an expected reply.
void print_hint(const game_t *game);
