#include "rules/game_end.h"

#include "board/position.h"

int count_repetitions(const game_t &game) {
    int count = 0;
    const uint64_t key = game.board.position_hash;
    for (int i = game.history_length - 1; i >= 0; i--) {
        const move_t m = game.move_history[i];
        if ((m & MOVE_IRREVERSIBLE) || is_capture(m) || is_promotion(m)) break;
        if (game.hash_history[i] == key) count++;
    }
    return count;
}

void take_back(game_t &game) {
    if (game.history_length > 0) unmake_move(game);
}

bool root_game_over(const game_t &game) { return fifty_count(game) > 99 || count_repetitions(game) > 2; }

node_verdict_t node_rules(const game_t &game, int &score) {
    const board_t &b = game.board;
    // Counters above 127 only arise deep in a search that started from a high count; compare
    // them unsigned so that they still end the line.
    if (fifty_count(game) > 100) {
        score = 0;
        return node_verdict_t::score;
    }
    bool repeated = false;
    if (game.repetition_count[b.position_hash & 0xFFFF] > 1 && count_repetitions(game) >= 1) {
        if (game.repetition_score == 0) {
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
    if (game.loneking_score != 0 && (b.colour_bb[mover] & ~b.royal_bb) == 0) {
        score = SCORE_BARE_KING;
        return node_verdict_t::score;
    }
    return repeated ? node_verdict_t::repeated : node_verdict_t::search;
}

node_verdict_t repeated_node(const game_t &game, bool in_check, int &score) {
    if (in_check) return node_verdict_t::search;
    score = game.repetition_score;
    return node_verdict_t::score;
}
