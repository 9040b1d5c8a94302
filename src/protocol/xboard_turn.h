// The engine's turn under the xboard protocol after every command: think, ponder or analyse, and
// answer with a move or a result; and the handlers that obey commands while a search runs.
#pragma once

#include "board/game.h"
#include "protocol/xboard.h"

void engine_turn(xboard_t &x, game_t *game);

// Analysis mode from its start until it ends ("analyze" in the main loop).
void engine_analysis(xboard_t &x, game_t *game);

// The commands that arrive while the engine thinks on its move (search_command_handler), while it
// ponders (ponder_command_handler) or while analysis runs (analysis_command_handler); each reads
// one line and carries out at once what the running search allows. True stops the search: the
// engine's own drops its move when the command ends the game, pondering leaves the line to the
// main loop, and analysis carries it out and starts again on the position it leaves.
bool search_command_handler(xboard_t &x);
bool ponder_command_handler(xboard_t &x);
bool analysis_command_handler(xboard_t &x);

// Prints "Hint: MOVE" when the game has an expected reply.
void print_hint(const game_t *game);
