// When a game or a line of the search is over, and what it is worth; repetition counting and
// the game-level take-back.
#pragma once

#include "board/game.h"

// The fifty-move counter of the current position, 0 where the variant has no fifty-move rule.
inline int fifty_count(const game_t &game) {
    return game.fifty_move_rule ? game.fifty_history[game.history_length] : 0;
}

// Earlier positions of the reversible tail of the history equal to the current one.
int count_repetitions(const game_t &game);

// Takes back the last move of the game; the caller makes sure the history holds one.
void take_back(game_t &game);

// Root tests before a search: true when the game is already over by the fifty-move rule or by a
// fourth occurrence of the position.
bool root_game_over(const game_t &game);

// Outcome of the search node tests that need no move generation.
enum class node_verdict_t { search, score, repeated };

// The tests at the start of a full-width node: the fifty-move rule, repetitions, bare royals and
// the bare-king rule. Sets score when the verdict is score.
node_verdict_t node_rules(const game_t &game, int &score);

// A node that node_rules marked repeated, once the check is known: in check the repetition is
// ignored and the node is searched; otherwise it scores the variant's repetition_score.
node_verdict_t repeated_node(const game_t &game, bool in_check, int &score);
