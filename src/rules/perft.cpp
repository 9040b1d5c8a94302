// Perft: every node sets the in-check flag, as the search does, so the check-evasion mask of the
// generator is part of what the counts verify. A move whose legality the probe decides needs no
// check test after it is made, and on the last ply it is counted without being made.
#include "rules/perft.h"

#include "board/position.h"
#include "rules/attacks.h"
#include "rules/movegen.h"

namespace {

// Leaves of the legal move tree depth plies deep; report, when given, hears each legal move of
// this node with its own count.
template <class B>
uint64_t count_leaves(game_t &game, int depth, perft_report_t report = nullptr, void *context = nullptr) {
    board_t &board = game.board;
    const int side = board.side_to_move;
    board.in_check = in_check_test<B>(board, side);
    move_list_t list;
    generate_moves<B>(list, board, side);
    const legality_probe_t<B> probe = make_legality_probe<B>(board, side, board.in_check);
    uint64_t total = 0;
    for (int i = 0; i < list.count; i++) {
        const move_t move = list.moves[i];
        const legality_t legality = probe_legality(probe, board, move);
        if (legality == ILLEGAL) continue;
        if (legality == LEGAL && depth == 1 && !report) {
            total++;
            continue;
        }
        make_move<B>(game, move);
        if (legality == LEGAL || !in_check_test<B>(board, side)) {
            const uint64_t leaves = depth > 1 ? count_leaves<B>(game, depth - 1) : 1;
            total += leaves;
            if (report) report(context, move, leaves);
        }
        unmake_move<B>(game);
    }
    return total;
}

} // namespace

uint64_t perft_divide(game_t &game, int depth, perft_report_t report, void *context) {
    if (depth <= 0) return 1;
    ensure_history_room(game, depth);
    return game.board.wide ? count_leaves<u128>(game, depth, report, context)
                           : count_leaves<uint64_t>(game, depth, report, context);
}

uint64_t perft(game_t &game, int depth) { return perft_divide(game, depth, nullptr, nullptr); }
