// The quiescence search: stand pat on the static score, then captures and promotions ordered by
// their exchange value; every move while in check.
#include "search/search.h"

#include <algorithm>

#include "board/play.h"
#include "board/position.h"
#include "eval/eval_cache.h"
#include "eval/evaluate.h"
#include "rules/attacks.h"
#include "rules/movegen.h"
#include "search/exchange.h"
#include "search/ordering.h"
#include "search/time_control.h"

namespace {

// With several workers each of them holds the node limit against the sum of all the workers'
// counts. A worker publishes its count and adds up the others' only at a distance from the limit
// that shrinks as the sum nears it, a 32nd of the rest shared out among the workers: far from the
// limit it looks seldom, and the counts not yet published never add up to more than a 32nd of what
// was left when their workers last looked, even when a busy machine lets some workers fall behind
// the others. Near the limit every worker looks at every node.
void check_shared_node_limit(search_worker_t &w) {
    const search_shared_t &shared = *w.shared;
    w.published_moves.store(w.stats.moves_searched, std::memory_order_relaxed);
    uint64_t total = 0;
    for (int i = 0; i < shared.worker_count; i++)
        total += shared.workers[i]->published_moves.load(std::memory_order_relaxed);
    if (total >= shared.node_limit) {
        stop_search(w);
        return;
    }
    const uint64_t share = (shared.node_limit - total) / (32 * static_cast<uint64_t>(shared.worker_count));
    w.limit_check_at = w.stats.moves_searched + std::max<uint64_t>(1, share);
}

// Checks the node and time limits at the entry of every node. Only worker 0 keeps time; the
// helpers publish their counts and follow the stop flag.
inline bool limits_reached(search_worker_t &w) {
    // Polled every 1024 evaluated nodes rather than every 32768: on slow variants and machines a
    // longer gap could overrun the clock's safety margin.
    const bool poll = (w.stats.nodes_visited & 0x3FF) == 0;
    const search_shared_t &shared = *w.shared;
    if (shared.node_limit != 0) {
        if (shared.worker_count == 1) {
            if (w.stats.moves_searched >= shared.node_limit) stop_search(w);
        } else if (w.stats.moves_searched >= w.limit_check_at) {
            check_shared_node_limit(w);
        }
    }
    if (w.id != 0) {
        if (poll) w.published_moves.store(w.stats.moves_searched, std::memory_order_relaxed);
        return search_stopped(w);
    }
    game_t &game = w.game;
    if (game.time_check_fn && poll && game.time_check_fn(&game)) stop_search(w);
    return search_stopped(w);
}

// In check without a legal evasion at an even quiescence ply: mate when the side was in check at
// every one of its quiescence plies back to where the quiescence search began.
bool checked_throughout(const game_t &game, int depth) {
    for (int back = 2; back <= -depth; back += 2)
        if (!game.check_history[game.history_length - back]) return false;
    return true;
}

} // namespace

bool search_limits_reached(search_worker_t &w) { return limits_reached(w); }

template <class B> int quiescence(search_worker_t &w, int alpha, int beta, int depth, int ply) {
    game_t &game = w.game;
    search_memory_t &m = *game.search;
    board_t &board = game.board;
    const int P = ply + 1;
    m.pv_qdepth[P] = -depth;
    m.pv_length[P] = P - 1;
    m.pv_from_hash[P] = 0;
    if (P > w.seldepth) w.seldepth = P;
    if (limits_reached(w)) return 0;

    const int side = board.side_to_move;
    const bool in_check = in_check_test<B>(board, side);
    game.check_history[game.history_length] = in_check;
    const int stand = evaluate<B>(&game, side, alpha, beta);
    w.stats.nodes_visited++;
    if (P >= SEARCH_PLY_LIMIT) return stand;
    // Each quiescence search from the horizon visits a bounded number of nodes: where dozens of
    // pieces can take each other (walls of pawns in contact), the captures would otherwise cross
    // into a tree that no depth limit of the full-width search keeps small. Ordinary positions
    // stay far below the bound.
    if (depth == 0) w.quiescence_left = QUIESCENCE_NODE_BUDGET;
    if (--w.quiescence_left < 0) return stand;

    if (stand > alpha) {
        if (stand >= beta || depth < -20) return stand;
        alpha = stand;
    } else if (stand < alpha - play_params.q_futility_margin && !in_check) {
        return stand;
    }

    move_list_t list;
    if (in_check) {
        board.in_check = true;
        generate_moves<B>(list, board, side);
    } else {
        generate_captures<B>(list, board, side);
    }
    if (list.count == 0) return stand;

    int scores[MOVE_LIST_CAPACITY];
    int max_gain = 0, best_order = -16000;
    const piece_table_t &pt = game.pieces;
    for (int i = 0; i < list.count; i++) {
        const move_t mv = list.moves[i];
        int s;
        if (is_capture(mv)) {
            s = static_exchange(game, mv);
            max_gain = std::max(max_gain, s);
        } else if (is_promotion(mv) && (depth == 0 || !pt.promotes_almost_everywhere)) {
            s = pt.piece_value[field_type(mv, pickup_count(mv))] - pt.piece_value[field_type(mv, 0)];
            max_gain = std::max(max_gain, s);
        } else {
            // Where nearly every move promotes, quiet promotions past the first ply would make
            // the quiescence search a full-width one.
            s = -100;
        }
        scores[i] = s;
        best_order = std::max(best_order, s);
    }
    if (!in_check) {
        if (best_order <= 0) return stand;
        if (const int reach = stand + max_gain + play_params.q_delta_margin; reach < alpha) return reach;
    }
    move_order_t order;
    order_moves(order, scores, list.count);

    int legal = list.count, best = stand;
    // Built when the first move is tried (in check it would decide nothing): it decides most
    // captures without making them, and the check test takes the rest.
    legality_probe_t<B> probe;
    bool probe_built = in_check;
    for (int k = 0; k < list.count; k++) {
        const int i = next_move_index(order);
        // Highest score first: after the first losing capture only losing ones follow.
        if (scores[i] < 0 && !in_check) break;
        const move_t mv = list.moves[i];
        if (!probe_built) {
            probe = make_legality_probe<B>(board, side, false);
            probe_built = true;
        }
        const legality_t legality = probe_legality(probe, board, mv);
        if (legality == ILLEGAL) {
            legal--;
            continue;
        }
        make_move<B>(game, mv);
        cache_prefetch(game.eval_cache, eval_cache_key(board));
        if (legality == LEGALITY_UNKNOWN && in_check_test<B>(board, side)) {
            unmake_move<B>(game);
            legal--;
            continue;
        }
        const int upper = k == 0 ? beta : alpha + 1;
        w.stats.moves_searched++;
        const int v = -quiescence<B>(w, -upper, -alpha, depth - 1, P);
        unmake_move<B>(game);
        if (search_stopped(w)) return 0;
        if (v > best) {
            if (v > alpha) {
                if (v >= upper) {
                    w.stats.branches_pruned++;
                    return v;
                }
                update_line(m, P, mv, depth);
                alpha = v;
            }
            best = v;
        }
    }
    if (legal > 0) return best;
    if (!in_check || (-depth) % 2 == 1) return best;
    return checked_throughout(game, depth) ? game.checkmate_score : best;
}

template int quiescence<uint64_t>(search_worker_t &, int, int, int, int);
template int quiescence<u128>(search_worker_t &, int, int, int, int);
