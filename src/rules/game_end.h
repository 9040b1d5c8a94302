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

// The history index of the latest earlier occurrence of the current position in the reversible
// tail, or -1.
int last_occurrence(const game_t &game);

// Takes back the last move of the game; the caller makes sure the history holds one.
void take_back(game_t &game);

// Records in check_history, for the current position and those of the reversible tail of the game
// (the only ones a repetition reaches back to), whether the side to move is in check. The search
// keeps the entries of its own line; the root calls this before it starts.
void record_checks(game_t &game);

// Under the perpetual-check rule, the value of a repeated position for the side to move, which is
// or is not in check: a win when the opponent gave check with every one of its moves since the last
// occurrence and the side to move did not with all of its own, a loss the other way round,
// otherwise a draw. Reads check_history for the positions in between.
int perpetual_check_score(const game_t &game, bool in_check);

// Root tests before a search: true when the game is already over by the fifty-move rule or by a
// fourth occurrence of the position. Under the perpetual-check rule a side that is checked
// perpetually plays on: the checking side has to break off. Needs record_checks.
bool root_game_over(const game_t &game);

// A reach (see repeated_node) that no verdict has lowered yet.
constexpr int NO_REPETITION_REACH = 1 << 30;

// Outcome of the search node tests that need no move generation.
enum class node_verdict_t { search, score, repeated };

// The tests at the start of a full-width node: the fifty-move rule, repetitions, bare royals and
// the bare-king rule. Sets score when the verdict is score.
node_verdict_t node_rules(const game_t &game, int &score);

// A node that node_rules marked repeated, once the check is known. Under the perpetual-check rule it
// scores perpetual_check_score; otherwise in check the repetition is ignored and the node is
// searched, and out of check it scores the variant's repetition_score. A score other than the draw
// depends on how the line came to the position, not on the position alone: it lowers reach to the
// history index of the earlier occurrence it was decided by.
node_verdict_t repeated_node(const game_t &game, bool in_check, int &score, int &reach);
