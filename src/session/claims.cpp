/*
 * Decides whether a position ends the game and words the result with its reason. The verdict for a
 * side without a move relies on root_in_check, which finish_search copies back from worker 0, so
 * it is asked for after a search. The test for nothing to search comes before one, and dropping
 * the history first lets play go on past the fifty-move and repetition limits.
 */
#include "session/claims.h"

#include <algorithm>

#include "board/position.h"
#include "rules/game_end.h"
#include "rules/movegen.h"
#include "search/search.h"

game_verdict_t no_move_verdict(const game_t &game) {
    const int stm = game.board.side_to_move;
    // Check is looked at first, so a mate with the fifty count at 100 is still scored as a mate.
    if (game.root_in_check) {
        const int s = game.checkmate_score;
        if (s < 0)
            return stm == BLACK ? game_verdict_t{"1-0", "White mates"} : game_verdict_t{"0-1", "Black mates"};
        if (s > 0)
            return stm == WHITE ? game_verdict_t{"1-0", "White is mated and wins"}
                                : game_verdict_t{"0-1", "Black is mated and wins"};
        return {"1/2-1/2", "Checkmate"};
    }
    if (fifty_count(game) > 99) return {"1/2-1/2", "Draw by 50 move rule"};
    if (count_repetitions(game) > 2) {
        // Under the perpetual-check rule the side to move that kept checking has lost.
        if ((game.board.rule_flags & RULE_PERPETUAL_CHECK) &&
            perpetual_check_score(game, game.check_history[game.history_length]) < 0)
            return stm == WHITE ? game_verdict_t{"0-1", "White checks perpetually"}
                                : game_verdict_t{"1-0", "Black checks perpetually"};
        return {"1/2-1/2", "Draw by repetition rule"};
    }
    const int s = game.stalemate_score;
    if (s == 0) return {"1/2-1/2", "Stalemate"};
    // The score is the side to move's own: -5 with Black to move and 5 with White to move both
    // give 1-0, -5 with White to move gives 0-1.
    if ((s < 0) == (stm == BLACK)) return {"1-0", "Stalemate"};
    return {"0-1", "Stalemate"};
}

int no_move_score(const game_t &game) {
    return game.root_in_check ? game.checkmate_score : game.stalemate_score;
}

void forget_ended_history(game_t &game) {
    if (fifty_count(game) <= 99 && count_repetitions(game) <= 2) return;
    game.history_length = 0;
    game.fifty_history[0] = 0;
    std::fill(game.repetition_count.begin(), game.repetition_count.end(), 0);
    // The current position stays counted once, in the slot its hash's low 16 bits select.
    game.repetition_count[game.board.position_hash & 0xFFFF] = 1;
}

bool bare_king_verdict(const game_t &game, game_verdict_t &verdict) {
    const board_t &b = game.board;
    if (game.loneking_score == 0) return false;
    const int stm = b.side_to_move;
    const bool other_bare = (b.colour_bb[1 - stm] & ~b.royal_bb) == 0;
    const bool own_bare = (b.colour_bb[stm] & ~b.royal_bb) == 0;
    if (!other_bare || own_bare) return false;
    verdict = stm == WHITE ? game_verdict_t{"1-0", "Bare king"} : game_verdict_t{"0-1", "Bare king"};
    return true;
}

bool nothing_to_search(game_t &game) {
    // The same limits stand in forget_ended_history and prepare_search, and must change together.
    if (fifty_count(game) > 99 || count_repetitions(game) > 2) return true;
    ensure_history_room(game, 1);
    move_list_t list;
    generate_moves(list, game.board, game.board.side_to_move);
    for (int i = 0; i < list.count; i++)
        if (is_legal_move(game, list.moves[i])) return false;
    return true;
}
