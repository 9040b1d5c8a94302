// Perft: every node sets the in-check flag, as the search does, so the check-evasion mask of the
// generator is part of what the counts verify.
#include "rules/perft.h"

#include "board/position.h"
#include "rules/attacks.h"
#include "rules/movegen.h"

namespace {

template <class B> uint64_t count_leaves(game_t &game, int depth) {
    board_t &board = game.board;
    const int side = board.side_to_move;
    board.in_check = in_check_test<B>(board, side);
    move_list_t list;
    generate_moves<B>(list, board, side);
    uint64_t leaves = 0;
    for (int i = 0; i < list.count; i++) {
        make_move<B>(game, list.moves[i]);
        if (!in_check_test<B>(board, side)) leaves += depth > 1 ? count_leaves<B>(game, depth - 1) : 1;
        unmake_move<B>(game);
    }
    return leaves;
}

template <class B> uint64_t divide(game_t &game, int depth, perft_report_t report, void *context) {
    board_t &board = game.board;
    const int side = board.side_to_move;
    board.in_check = in_check_test<B>(board, side);
    move_list_t list;
    generate_moves<B>(list, board, side);
    uint64_t total = 0;
    for (int i = 0; i < list.count; i++) {
        const move_t move = list.moves[i];
        make_move<B>(game, move);
        if (!in_check_test<B>(board, side)) {
            const uint64_t leaves = depth > 1 ? count_leaves<B>(game, depth - 1) : 1;
            total += leaves;
            if (report) report(context, move, leaves);
        }
        unmake_move<B>(game);
    }
    return total;
}

} // namespace

uint64_t perft(game_t &game, int depth) {
    if (depth <= 0) return 1;
    ensure_history_room(game, depth);
    return game.board.wide ? count_leaves<u128>(game, depth) : count_leaves<uint64_t>(game, depth);
}

uint64_t perft_divide(game_t &game, int depth, perft_report_t report, void *context) {
    if (depth <= 0) return 1;
    ensure_history_room(game, depth);
    return game.board.wide ? divide<u128>(game, depth, report, context)
                           : divide<uint64_t>(game, depth, report, context);
}
