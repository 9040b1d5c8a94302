#include "search/ordering.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>

#include "board/play.h"
#include "search/exchange.h"

namespace {

bool is_quiet_shape(move_t move) { return !is_capture(move) && !is_promotion(move); }

int origin_of(move_t move) { return pickup_count(move) ? move_from(move) : move_to(move); }

} // namespace

int piece_square_gain(const game_t &game, move_t move) {
    if (pickup_count(move) == 0) return 0;
    const int type = field_type(move, 0), side = field_side(move, 0);
    const int16_t *table = game.pieces.piece_square_table;
    const int gain =
        table[psq_index(type, side, move_to(move))] - table[psq_index(type, side, move_from(move))];
    return side == WHITE ? gain : -gain;
}

order_context_t order_context(const game_t &game, const search_memory_t &memory, move_t hash_move,
                              move_t previous, int slot) {
    const move_t counter =
        previous ? memory.countermove[game.board.side_to_move][origin_of(previous)][move_to(previous)] : 0;
    return {hash_move, previous, slot, counter, game.board.side_to_move};
}

bool hash_move_leads_order(const piece_table_t &pt) {
    // A capture gains at most two piece values (the victim and a promotion); a promotion scores
    // a value and 1150; a quiet move at most 1000 and a piece-square gain, or 2080.
    for (int t = 0; t < pt.piece_count; t++)
        if (pt.piece_value[t] < 0 || pt.piece_value[t] > 7400) return false;
    for (const int16_t v : pt.piece_square_table)
        if (v <= -7000 || v >= 7000) return false;
    return true;
}

namespace {

// The moves a node's tables single out, read once for all of its moves. A move word is never 0,
// so an empty entry (or one the rules do not consult at this node) matches no move.
struct node_moves_t {
    move_t hash, mate_killer, threat;
    move_t capture_killer1, capture_killer2;
    move_t killer1, killer2, countermove;
    move_t older_killer1, older_killer2;         // two plies earlier, from slot 3 on
    const int16_t (*quiet_history)[MAX_SQUARES]; // the side to move's, where the play orders by it
};

node_moves_t node_moves(const search_memory_t &memory, const order_context_t &context) {
    const int s = context.slot;
    const move_t prev = context.previous;
    return node_moves_t{
        context.hash_move,
        memory.mate_killer[s],
        memory.threat_move[s],
        memory.capture_killer1[s],
        memory.capture_killer2[s],
        memory.killer1[s],
        memory.killer2[s],
        prev ? context.countermove : 0,
        s >= 3 ? memory.killer1[s - 2] : 0,
        s >= 3 ? memory.killer2[s - 2] : 0,
        play_params.quiet_history_divisor ? memory.quiet_history[context.side] : nullptr,
    };
}

int history_bonus(const node_moves_t &n, move_t move) {
    if (!n.quiet_history) return 0;
    const int span = play_params.quiet_history_span;
    return std::clamp(n.quiet_history[origin_of(move)][move_to(move)] / play_params.quiet_history_divisor,
                      -span, span);
}

// Rules 6 to 12, for a move that is neither a capture nor a promotion; gain() is its piece-square
// gain, asked for only when no table move matches.
template <class Gain> inline int quiet_score(const node_moves_t &n, move_t move, Gain gain) {
    if (move == n.killer1) return 1100;
    if (move == n.killer2) return 1090;
    if (move == n.countermove) return 1000;
    const bool threat = move == n.threat;
    if (move == n.older_killer1) return threat ? 2080 : 1080;
    if (move == n.older_killer2) return threat ? 2070 : 1070;
    if (is_castling(move)) return threat ? 1500 : 500;
    return (threat ? 1000 : 0) + gain() + history_bonus(n, move);
}

inline int capture_score(const game_t &game, const node_moves_t &n, move_t move) {
    if (move == n.capture_killer1 || move == n.capture_killer2) return 1050;
    const int e = static_exchange(game, move);
    return e > 0 ? e + 1100 : e;
}

inline int promotion_score(const game_t &game, move_t move) {
    return game.pieces.piece_value[field_type(move, pickup_count(move))] + 1150;
}

inline int score_move(const game_t &game, const node_moves_t &n, move_t move) {
    if (move == n.hash) return ORDER_HASH;
    if (move == n.mate_killer) return ORDER_MATE_KILLER;
    // The two common shapes first, with their promotion tests spelt out.
    const move_t shape = move & MOVE_SHAPE_MASK;
    if (shape == STEP_SHAPE) {
        if (field_type(move, 1) != field_type(move, 0)) return promotion_score(game, move);
        return quiet_score(n, move, [&] {
            const int type = field_type(move, 0), side = field_side(move, 0);
            const int16_t *table = game.pieces.piece_square_table;
            const int gain = table[psq_index(type, side, field_square(move, 1))] -
                             table[psq_index(type, side, field_square(move, 0))];
            return side == WHITE ? gain : -gain;
        });
    }
    if (shape == CAPTURE_SHAPE) {
        if (field_type(move, 2) != field_type(move, 0)) return promotion_score(game, move);
        return capture_score(game, n, move);
    }
    if (is_promotion(move)) return promotion_score(game, move);
    if (is_capture(move)) return capture_score(game, n, move);
    return quiet_score(n, move, [&] { return piece_square_gain(game, move); });
}

} // namespace

int order_score(const game_t &game, const search_memory_t &memory, const order_context_t &context,
                move_t move) {
    return score_move(game, node_moves(memory, context), move);
}

void score_moves(const game_t &game, const search_memory_t &memory, const order_context_t &context,
                 const move_list_t &list, int *scores) {
    const node_moves_t n = node_moves(memory, context);
    const int count = list.count;
    for (int i = 0; i < count; i++) scores[i] = score_move(game, n, list.moves[i]);
}

void sort_by_score(const int *scores, int count, int *order) {
    // One key per move, score above index: descending keys give the highest score first and, among
    // equal scores, the later generated move first.
    int64_t keys[MOVE_LIST_CAPACITY];
    for (int i = 0; i < count; i++) keys[i] = static_cast<int64_t>(scores[i]) * MOVE_LIST_CAPACITY + i;
    std::sort(keys, keys + count, std::greater<>());
    static_assert((MOVE_LIST_CAPACITY & (MOVE_LIST_CAPACITY - 1)) == 0);
    for (int i = 0; i < count; i++) order[i] = static_cast<int>(keys[i] & (MOVE_LIST_CAPACITY - 1));
}

void order_moves(move_order_t &order, const int *scores, int count) {
    for (int i = 0; i < count; i++) order.keys[i] = static_cast<int64_t>(scores[i]) * MOVE_LIST_CAPACITY + i;
    order.count = count;
    order.taken = 0;
}

int next_move_index(move_order_t &order) {
    // The keys are distinct, so picking the largest left and sorting the rest give one order.
    constexpr int PICKS_BEFORE_SORT = 3;
    const int t = order.taken++;
    int64_t *keys = order.keys;
    if (t < PICKS_BEFORE_SORT) {
        int best = t;
        for (int i = t + 1; i < order.count; i++)
            if (keys[i] > keys[best]) best = i;
        std::swap(keys[t], keys[best]);
    } else if (t == PICKS_BEFORE_SORT) {
        std::sort(keys + t, keys + order.count, std::greater<>());
    }
    return static_cast<int>(keys[t] & (MOVE_LIST_CAPACITY - 1));
}

void update_history(search_memory_t &memory, move_t move, bool raised_alpha) {
    history_counter(memory, move) += raised_alpha ? 5 : -1;
}

void update_quiet_history(search_memory_t &memory, int side, move_t move, int depth, const move_t *tried,
                          int count) {
    if (!is_quiet_shape(move)) return;
    const int bonus = std::min(depth * depth, 400);
    const auto add = [&](move_t m, int b) {
        int16_t &h = memory.quiet_history[side][origin_of(m)][move_to(m)];
        h = static_cast<int16_t>(h + b - h * std::abs(b) / 16384);
    };
    add(move, bonus);
    for (int i = 0; i < count; i++)
        if (tried[i] != move) add(tried[i], -bonus);
}

void update_countermove(search_memory_t &memory, int side, move_t previous, move_t move, bool in_check) {
    if (in_check || !is_quiet_shape(move) || previous == 0) return;
    memory.countermove[side][origin_of(previous)][move_to(previous)] = move;
}

void update_killers(search_memory_t &memory, int slot, move_t move, int order, int score, bool in_check) {
    if (!in_check && is_quiet_shape(move) && move != memory.killer1[slot]) {
        memory.killer2[slot] = memory.killer1[slot];
        memory.killer1[slot] = move;
    }
    if (is_capture(move) &&
        (order <= 1100 || move == memory.capture_killer1[slot] || move == memory.capture_killer2[slot]) &&
        move != memory.capture_killer1[slot]) {
        memory.capture_killer2[slot] = memory.capture_killer1[slot];
        memory.capture_killer1[slot] = move;
    }
    if (score >= MATE_BOUND) memory.mate_killer[slot] = move;
}
