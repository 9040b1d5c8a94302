#include "rules/game_end.h"

#include <algorithm>

#include "board/position.h"
#include "rules/attacks.h"

namespace {

bool ends_reversible_tail(move_t m) { return (m & MOVE_IRREVERSIBLE) || is_capture(m) || is_promotion(m); }

template <class B> void record_checks_width(game_t &game) {
    const int end = game.history_length;
    int start = end;
    while (start > 0 && !ends_reversible_tail(game.move_history[start - 1])) start--;
    // Back to the start of the tail and forward again over the same moves.
    for (int i = end; i > start; i--) unmake_move<B>(game);
    // Entry i belongs to the position before move i, so the test runs before the move is made
    // again; the last entry, at end, is the current position.
    for (int i = start; i < end; i++) {
        game.check_history[i] = in_check_test<B>(game.board, game.board.side_to_move);
        make_move<B>(game, game.move_history[i]);
    }
    game.check_history[end] = in_check_test<B>(game.board, game.board.side_to_move);
}

} // namespace

int count_repetitions(const game_t &game) {
    int count = 0;
    const uint64_t key = game.board.position_hash;
    // The current position is not counted itself: a result of 2 means it now stands for the third
    // time.
    for (int i = game.history_length - 1; i >= 0; i--) {
        const move_t m = game.move_history[i];
        if (ends_reversible_tail(m)) break;
        if (game.hash_history[i] == key) count++;
    }
    return count;
}

void take_back(game_t &game) {
    if (game.history_length > 0) unmake_move(game);
    // The position taken back to is a new one for the interface: every root move is searched.
    game.excluded_ply = -1;
}

void record_checks(game_t &game) {
    game.board.wide ? record_checks_width<u128>(game) : record_checks_width<uint64_t>(game);
}

int last_occurrence(const game_t &game) {
    for (int i = game.history_length - 1; i >= 0 && !ends_reversible_tail(game.move_history[i]); i--)
        if (game.hash_history[i] == game.board.position_hash) return i;
    return -1;
}

int perpetual_check_score(const game_t &game, bool in_check) {
    const int now = game.history_length;
    const int earlier = last_occurrence(game);
    if (earlier < 0) return SCORE_DRAW;
    // Positions an even number of plies back were reached by the opponent's moves, the others by
    // the side to move's own.
    bool they_checked = in_check, we_checked = true;
    for (int i = now - 2; i > earlier; i -= 2) they_checked = they_checked && game.check_history[i];
    for (int i = now - 1; i > earlier; i -= 2) we_checked = we_checked && game.check_history[i];
    if (they_checked && !we_checked) return SCORE_WIN;
    if (we_checked && !they_checked) return SCORE_LOSS;
    return SCORE_DRAW;
}

bool root_game_over(const game_t &game) {
    if (fifty_count(game) > 99) return true;
    if (count_repetitions(game) <= 2) return false;
    // A positive score means the side to move is the one being checked perpetually, so the game
    // goes on.
    return !(game.board.rule_flags & RULE_PERPETUAL_CHECK) ||
           perpetual_check_score(game, game.check_history[game.history_length]) <= 0;
}

node_verdict_t node_rules(const game_t &game, int &score) {
    const board_t &b = game.board;
    // Counters above 127 only arise deep in a search that started from a high count; compare
    // them unsigned so that they still end the line.
    if (fifty_count(game) > 100) {
        score = 0;
        return node_verdict_t::score;
    }
    bool repeated = false;
    // The table is indexed by the low 16 bits of the hash, so different positions can share a
    // slot; it only spares the history walk, which confirms the repetition.
    if (game.repetition_count[b.position_hash & 0xFFFF] > 1 && count_repetitions(game) >= 1) {
        if (game.repetition_score == 0 && !(game.board.rule_flags & RULE_PERPETUAL_CHECK)) {
            score = 0;
            return node_verdict_t::score;
        }
        repeated = true;
    }
    const bb_slot_t all = b.colour_bb[WHITE] | b.colour_bb[BLACK];
    if (all == b.royal_bb) {
        score = 0;
        return node_verdict_t::score;
    }
    const int mover = 1 - b.side_to_move;
    // Two bare sides were already scored 0 above, so here the side to move still has a non-royal
    // piece.
    if (game.loneking_score != 0 && (b.colour_bb[mover] & ~b.royal_bb) == 0) {
        score = SCORE_BARE_KING;
        return node_verdict_t::score;
    }
    return repeated ? node_verdict_t::repeated : node_verdict_t::search;
}

node_verdict_t repeated_node(const game_t &game, bool in_check, int &score, int &reach) {
    if (game.board.rule_flags & RULE_PERPETUAL_CHECK) {
        score = perpetual_check_score(game, in_check);
    } else {
        if (in_check) return node_verdict_t::search;
        score = game.repetition_score;
    }
    if (score != SCORE_DRAW) reach = std::min(reach, last_occurrence(game));
    return node_verdict_t::score;
}
