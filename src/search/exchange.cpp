#include "search/exchange.h"

#include <algorithm>

#include "board/position.h"
#include "rules/attacks.h"

namespace {

// Material change of a move's fields from White's view.
int white_gain(const piece_table_t &pt, move_t move) {
    int sum = 0;
    const int pickups = pickup_count(move), fields = pickups + drop_count(move);
    for (int i = 0; i < fields; i++) {
        const int value = pt.piece_value[field_type(move, i)];
        const bool white = field_side(move, i) == WHITE;
        sum += (i < pickups) == white ? -value : value;
    }
    return sum;
}

// Pieces of both sides whose capture movement reaches the square.
template <class B> B attackers_of(const board_t &board, int square) {
    const piece_table_t &pt = *board.pieces;
    const B occupied = bb_load<B>(board.colour_bb[WHITE]) | bb_load<B>(board.colour_bb[BLACK]);
    const B target = bb_square<B>(square);
    B candidates = occupied & bb_load<B>(move_tables.super_mask[square]) & ~target;
    B found = 0;
    bb_for_each(candidates, [&](int q) {
        const int t = board.piece_on[q];
        const int side = (bb_load<B>(board.colour_bb[BLACK]) >> q) & 1;
        const move_flags_t capture = pt.capture_flags[t];
        B reach = attack_detail::capture_targets(capture, side, q, occupied);
        if (const int st = stepper_number(capture))
            reach |= attack_detail::stepper_reach(bb_square<B>(q), movement.stepper_steps[st], occupied);
        if (reach & target) found |= bb_square<B>(q);
    });
    return found;
}

template <class B> int exchange(const game_t &game, move_t move) {
    const board_t &board = game.board;
    const piece_table_t &pt = *board.pieces;
    const int stm = board.side_to_move;
    const int gain0 = stm == WHITE ? white_gain(pt, move) : -white_gain(pt, move);
    if (pt.piece_value[move_piece(move)] < gain0) return gain0;

    board_t copy = board;
    apply_move<B>(copy, move);
    const int to = move_to(move);
    int side = (move & MOVE_KEEP_SIDE) ? stm : 1 - stm;
    B attackers = attackers_of<B>(copy, to);
    if (!attackers) return gain0;

    int gain[MAX_SQUARES + 2];
    gain[0] = gain0;
    gain[1] = pt.piece_value[copy.piece_on[to]] - gain[0];
    int d = 1;
    for (;;) {
        const B own = attackers & bb_load<B>(copy.colour_bb[side]);
        if (!own || d > MAX_SQUARES) break;
        int from = -1;
        for (int i = 0; i < pt.piece_count && from < 0; i++) {
            const B of_type = own & bb_load<B>(copy.piece_bb[pt.value_order[i]]);
            if (of_type) from = bb_lowest(of_type);
        }
        if (from < 0) break;
        const int mover = copy.piece_on[from], victim = copy.piece_on[to];
        const move_t capture = move_builder_t{}
                                   .pickup(mover, side, from)
                                   .pickup(victim, 1 - side, to)
                                   .drop(mover, side, to)
                                   .done();
        apply_move<B>(copy, capture);
        attackers &= ~bb_square<B>(from);
        side = 1 - side;
        d++;
        gain[d] = pt.piece_value[copy.piece_on[to]] - gain[d - 1];
    }
    for (int i = d - 1; i >= 1; i--) gain[i - 1] = -std::max(-gain[i - 1], gain[i]);
    return gain[0];
}

} // namespace

int static_exchange(const game_t &game, move_t move) {
    return game.board.wide ? exchange<u128>(game, move) : exchange<uint64_t>(game, move);
}
