// The rule claims: the result of a position that ends the game, as the engine claims it, with the
// rule's reason. Each protocol words it in its own lines.
#pragma once

#include "board/game.h"

struct game_verdict_t {
    const char *result = nullptr; // "1-0", "0-1" or "1/2-1/2"
    const char *reason = nullptr; // "White mates", "Draw by repetition rule"...
};

// The result of a game whose side to move has no move, worded as the variant scores it: a side
// that is mated or stalemated may lose, draw or even win, depending on the variant's rules.
game_verdict_t no_move_verdict(const game_t &game);

// Under the bare-king rule a side left with royal pieces only, after its own move, has lost:
// true with the verdict when the position ends the game so.
bool bare_king_verdict(const game_t &game, game_verdict_t &verdict);

// The score of a position whose side to move has no move, from its point of view, as the
// variant's rules give it (a loss is below 0).
int no_move_score(const game_t &game);

// A client that decides the end of a game itself asks for a move in a position the rules have
// ended (fifty moves, a repetition) where moves remain: the position is then searched as if it
// had no history.
void forget_ended_history(game_t &game);

// True when the search would answer at once that there is no move: the game is over by the
// fifty-move rule or by repetition, or the side to move has no legal move.
bool nothing_to_search(game_t &game);
