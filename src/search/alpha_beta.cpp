// The full-width search: a negamax principal-variation search with the transposition table, check
// extension, null move with threat detection, internal iterative deepening, late-move and history
// reductions, and mate-distance bookkeeping. The steps follow the order in which a node runs them.
#include <algorithm>

#include "board/play.h"
#include "board/position.h"
#include "eval/eval_cache.h"
#include "eval/evaluate.h"
#include "rules/attacks.h"
#include "rules/game_end.h"
#include "rules/movegen.h"
#include "search/ordering.h"
#include "search/search.h"
#include "search/time_control.h"
#include "search/tt.h"

namespace {

bool is_mate_score(int v) { return v < -MATE_BOUND || v > MATE_BOUND; }

// Number of piece types of which the side has a piece on the board.
template <class B> int types_on_board(const board_t &board, int side) {
    const B own = bb_load<B>(board.colour_bb[side]);
    int n = 0;
    for (int t = 0; t < board.pieces->piece_count; t++) n += (bb_load<B>(board.piece_bb[t]) & own) != 0;
    return n;
}

// Gives a node's subtree a reach of its own and hands the lowest reach of the subtree on to the
// parent when the node returns.
struct repetition_reach_scope_t {
    search_worker_t &w;
    const int outer;
    explicit repetition_reach_scope_t(search_worker_t &worker) : w(worker), outer(worker.repetition_reach) {
        w.repetition_reach = NO_REPETITION_REACH;
    }
    ~repetition_reach_scope_t() { w.repetition_reach = std::min(w.repetition_reach, outer); }
    repetition_reach_scope_t(const repetition_reach_scope_t &) = delete;
    repetition_reach_scope_t &operator=(const repetition_reach_scope_t &) = delete;
};

int static_score(const board_t &b) {
    const int s = b.side_to_move;
    return b.material[s] - b.material[1 - s] + (s == WHITE ? b.psq_sum : -b.psq_sum);
}

} // namespace

template <class B> int alpha_beta(search_worker_t &w, int alpha, int beta, int depth, int ply) {
    game_t &game = w.game;
    search_memory_t &m = *game.search;
    board_t &board = game.board;
    const int P = ply + 1;
    const int alpha_in = alpha, beta_in = beta;
    m.pv_length[P] = P - 1;
    m.pv_from_hash[P] = 0;
    if (P > w.seldepth) w.seldepth = P;

    // A. Immediate results.
    int rule_score = 0;
    const node_verdict_t verdict = node_rules(game, rule_score);
    if (verdict == node_verdict_t::score) return rule_score;
    const bool repeated = verdict == node_verdict_t::repeated;
    // A score decided by a repetition of a position above this one belongs to the line, not to
    // the position: the table keeps nothing of such a node.
    const repetition_reach_scope_t reach_scope(w);
    const auto depends_on_line = [&] { return w.repetition_reach < game.history_length; };
    const int side = board.side_to_move;
    if (search_limits_reached(w)) return 0;

    // B. Window for mate distances.
    const int k = ply;
    int beta2 = std::min(beta, MATE - 1 - k);
    if (alpha < k - MATE) alpha = k - (MATE - 1);
    const bool pv_node = alpha + 1 < beta;
    if (alpha >= beta2) {
        if (!pv_node) return alpha;
        depth = 0;
    }
    if (alpha < -MATE_BOUND) alpha--;
    if (beta2 <= -15001) beta2--;
    if (alpha > MATE_BOUND) alpha++;
    if (beta2 > MATE_BOUND) beta2++;
    beta2 = std::min(beta2, MATE - 1 - k);
    if (alpha < k - MATE) alpha = k - (MATE - 1);
    if (alpha >= beta2) {
        if (!pv_node) return alpha;
        beta2 = alpha + 1;
        depth = 0;
    }
    beta = beta2;

    // C. Transposition table.
    const uint64_t key = board.position_hash;
    move_t hash_move = 0;
    bool avoid_null = false;
    const int fifty = fifty_count(game);
    // A search that leaves a move out neither reads nor writes the table, so it has no hash move.
    const move_t excluded = m.excluded[ply];
    tt_data_t entry;
    const bool table_hit = excluded == 0 && tt_probe(game.transposition_table, key, entry);
    if (table_hit) {
        const tt_data_t *e = &entry;
        w.stats.tt_hits++;
        hash_move = e->move;
        // A repeated position is scored by the repetition rule below, whatever the table holds of
        // it from other lines: a perpetual check is lost however the position scores otherwise.
        if (!repeated && depth < e->depth + w.table_depth_slack && fifty <= 79) {
            if (e->bound == BOUND_EXACT) {
                // The line takes the table's move only when it is a move of this position: another
                // thread's store, or another position with the same key, may have written it.
                if (e->move != 0 && P < MAX_PLY && is_legal_move<B>(game, e->move)) {
                    m.pv[P][P] = e->move;
                    m.pv_length[P] = P;
                    m.pv_from_hash[P] = 1;
                    take_child_line(m, P);
                }
                return e->score;
            }
            if (e->bound == BOUND_UPPER && alpha >= e->score) {
                m.pv_from_hash[P] = 1;
                return e->score;
            }
            if (e->bound == BOUND_LOWER && e->score >= beta) {
                m.pv_from_hash[P] = 1;
                return e->score;
            }
        } else {
            avoid_null = depth <= 3 && e->depth > 3 && (e->bound == BOUND_EXACT || e->bound == BOUND_LOWER) &&
                         e->score < beta;
            if (e->bound == BOUND_UPPER) hash_move = 0;
        }
    }

    // D. Check, repetition and leaves. Near the end of the ply tables nothing is extended.
    const bool in_check = in_check_test<B>(board, side);
    game.check_history[game.history_length] = in_check;
    if (in_check && P < SEARCH_PLY_LIMIT - 2) depth++;
    if (repeated && repeated_node(game, in_check, rule_score, w.repetition_reach) == node_verdict_t::score)
        return rule_score;
    if (depth < 1 || P >= SEARCH_PLY_LIMIT - 1) return quiescence<B>(w, alpha, beta, 0, ply);

    // E. Static score and internal iterative deepening.
    const int static_value = static_score(board);
    w.stats.nodes_visited++;
    // The evaluation, where the play prunes on it.
    const play_params_t &pp = play_params;
    const bool shallow = depth <= pp.rfp_depth || depth <= pp.futility_depth;
    const bool evaluated = !in_check && (shallow || pp.improving);
    const int node_eval = evaluated ? evaluate<B>(&game, side, -MATE, MATE) : static_value;
    bool improving = true;
    if (pp.improving) {
        m.node_eval[ply] = in_check ? NO_EVAL : node_eval;
        improving =
            !in_check && ply >= 2 && m.node_eval[ply - 2] != NO_EVAL && node_eval > m.node_eval[ply - 2];
    }
    if (depth <= pp.rfp_depth && !pv_node && !in_check && beta > -MATE_BOUND && beta < MATE_BOUND &&
        node_eval - pp.rfp_margin * (depth - (pp.improving && improving)) >= beta)
        return node_eval;
    if (depth > 4 && hash_move == 0 && excluded == 0) {
        m.best_at_ply[ply] = 0;
        alpha_beta<B>(w, alpha_in, beta_in, depth / 2 + 1, ply);
        if (search_stopped(w)) return 0;
        hash_move = m.best_at_ply[ply];
    }

    // F. Null move.
    const int hl = game.history_length;
    const move_t previous = hl > 0 ? game.move_history[hl - 1] : 0;
    const bool previous_in_check = hl > 0 && game.check_history[hl - 1];
    bool mate_threat = false;
    int extension = 0;
    if (!avoid_null && excluded == 0 && !pv_node && !in_check && !previous_in_check && previous != 0 &&
        beta >= -MATE_BOUND && beta <= MATE_BOUND && game.pieces.piece_count >= 1 &&
        types_on_board<B>(board, side) > 3) {
        const int R =
            pp.null_base + (depth >= pp.null_deep_depth) + (pp.null_divisor ? depth / pp.null_divisor : 0);
        make_move<B>(game, 0);
        tt_prefetch(game.transposition_table, board.position_hash);
        const int v = -alpha_beta<B>(w, -beta, 1 - beta, depth - R, P);
        unmake_move<B>(game);
        if (search_stopped(w)) return 0;
        if (v >= beta && v >= -MATE_BOUND && v <= MATE_BOUND) {
            if (!depends_on_line()) tt_store(game.transposition_table, key, depth, v, BOUND_LOWER, 0);
            return v;
        }
        const move_t reply = m.best_at_ply[P];
        if (!is_capture(reply)) m.threat_move[P] = reply;
        if (is_mate_score(v) && depth <= 5) {
            mate_threat = true;
            extension = 1;
            if (v >= MATE_BOUND) m.mate_killer[P] = reply;
        }
    }

    // Singular extension of the hash move.
    int singular = 0;
    if (pp.singular_depth && depth >= pp.singular_depth && excluded == 0 && table_hit && hash_move != 0 &&
        entry.move == hash_move && entry.bound != BOUND_UPPER && entry.depth >= depth - 3 &&
        !is_mate_score(entry.score) && P < SEARCH_PLY_LIMIT / 2) {
        const int singular_beta = entry.score - pp.singular_margin * depth;
        m.excluded[ply] = hash_move;
        const int v = alpha_beta<B>(w, singular_beta - 1, singular_beta, (depth - 1) / 2, ply);
        m.excluded[ply] = 0;
        m.pv_length[P] = P - 1;
        if (search_stopped(w)) return 0;
        if (v < singular_beta)
            singular = 1;
        else if (!pv_node && singular_beta >= beta)
            return singular_beta;
    }

    // G. Moves. Where the hash move leads every order it is tried before the other moves are
    // generated and scored: a cut-off by it saves that work, and otherwise the loop goes on with
    // the second move of the same order.
    board.in_check = in_check;
    move_list_t list;
    const order_context_t context = order_context(game, m, hash_move, previous, ply);
    const legality_probe_t<B> probe = make_legality_probe<B>(board, side, in_check);
    int best = -MATE, bound = BOUND_UPPER;
    move_t best_move = 0;
    bool searched_any = false;
    int illegal = 0;
    // The quiet moves searched so far, the first of them kept for the quiet history.
    int quiets = 0;
    move_t tried_quiets[64];
    const bool futile = depth <= pp.futility_depth && !in_check && alpha > -MATE_BOUND &&
                        alpha < MATE_BOUND && node_eval + pp.futility_margin * depth <= alpha;
    enum class step_t { next, cut, stopped };
    // H. One move of the loop, the pos-th of the order.
    const auto search_move = [&](int pos, move_t mv, int order_value) {
        const bool quiet = !is_capture(mv) && !is_promotion(mv);
        // Late quiet moves the play does not search at all.
        if (searched_any && quiet && order_value <= ORDER_QUIET_LIMIT && !mate_threat) {
            if (depth <= pp.lmp_depth && !pv_node && !in_check &&
                quiets >= (pp.lmp_base + depth * depth) / (improving ? 1 : 2))
                return step_t::next;
            if (futile) {
                best = std::max(best, node_eval + pp.futility_margin * depth);
                return step_t::next;
            }
        }
        int adj = 0;
        if (!searched_any) {
            adj = std::max(extension, mv == hash_move ? singular : 0);
        } else if (order_value <= ORDER_QUIET_LIMIT && !mate_threat && previous != 0 && depth > 2) {
            if (!pp.lmr_table || !quiet) {
                adj = !quiet ? -1 : (in_check || previous_in_check) ? -1 : -2;
            } else {
                int r = late_move_reduction(depth, pos + 1) - pv_node - (in_check || previous_in_check) +
                        !improving;
                adj = -std::clamp(r, 1, depth - 2);
            }
        } else if (order_value <= ORDER_QUIET_LIMIT && depth > 1 && !is_capture(mv) && !in_check &&
                   !previous_in_check && static_value <= alpha + 24 && history_counter(m, mv) <= 49) {
            history_counter(m, mv) = 50;
            adj = -1;
        }
        // The probe decides most moves without making them; the check test takes the rest.
        const legality_t legality = probe_legality(probe, board, mv);
        if (legality == ILLEGAL) {
            illegal++;
            return step_t::next;
        }
        make_move<B>(game, mv);
        // The child looks its position up in the table first, and near the leaves in the
        // evaluation cache: the memory is fetched while the legality test runs.
        tt_prefetch(game.transposition_table, board.position_hash);
        if (depth + adj <= 2) cache_prefetch(game.eval_cache, eval_cache_key(board));
        if (legality == LEGALITY_UNKNOWN && in_check_test<B>(board, side)) {
            unmake_move<B>(game);
            illegal++;
            return step_t::next;
        }
        const int upper = pos == 0 ? beta : alpha + 1;
        w.stats.moves_searched++;
        // The window is this node's: the child's score is compared after its mate step, or a
        // child that fails against the null window by the step's one point would pass for a score
        // inside the full window, unsearched.
        int v = mate_step(-alpha_beta<B>(w, -upper, -alpha, depth - 1 + adj, P));
        if (v > alpha && adj < 0 && !search_stopped(w))
            v = mate_step(-alpha_beta<B>(w, -upper, -alpha, depth - 1, P));
        if (alpha < v && v < beta && pos > 0 && !search_stopped(w))
            v = mate_step(-alpha_beta<B>(w, -beta, -alpha, depth - 1, P));
        unmake_move<B>(game);
        if (search_stopped(w)) return step_t::stopped;
        update_history(m, mv, v > alpha);
        searched_any = true;
        if (quiet) {
            if (quiets < 64) tried_quiets[quiets] = mv;
            quiets++;
        }
        if (v > best) {
            best = v;
            best_move = mv;
            if (v > alpha) {
                update_countermove(m, side, previous, mv, in_check);
                update_line(m, P, mv, depth);
                if (v >= upper) {
                    update_killers(m, ply, mv, order_value, v, in_check);
                    if (pp.quiet_history_divisor && quiet)
                        update_quiet_history(m, side, mv, depth, tried_quiets, std::min(quiets, 64));
                    w.stats.branches_pruned++;
                    bound = BOUND_LOWER;
                    return step_t::cut;
                }
                alpha = v;
                bound = BOUND_EXACT;
            }
        }
        return step_t::next;
    };
    bool hash_tried = false, hash_cut = false;
    if (hash_move != 0 && w.hash_move_first && generates_move<B>(list, board, side, hash_move)) {
        const step_t step = search_move(0, hash_move, ORDER_HASH);
        if (step == step_t::stopped) return 0;
        hash_tried = true;
        hash_cut = step == step_t::cut;
    }
    int legal = 1;
    if (!hash_cut) {
        generate_moves<B>(list, board, side);
        if (list.count == 0) {
            m.best_at_ply[ply] = 0;
            return in_check ? game.checkmate_score : game.stalemate_score;
        }
        int scores[MOVE_LIST_CAPACITY];
        score_moves(game, m, context, list, scores);
        move_order_t order;
        order_moves(order, scores, list.count);
        for (int pos = 0; pos < list.count; pos++) {
            const int i = next_move_index(order);
            // The hash move, searched already, comes first, unless a full list (see
            // MOVE_LIST_CAPACITY) lost it.
            if (hash_tried && pos == 0 && list.moves[i] == hash_move) continue;
            if (list.moves[i] == excluded) continue;
            const step_t step = search_move(pos, list.moves[i], scores[i]);
            if (step == step_t::stopped) return 0;
            if (step == step_t::cut) break;
        }
        legal = list.count - illegal;
    }

    // I. After the loop.
    if (legal == 0) {
        m.best_at_ply[ply] = 0;
        return in_check ? game.checkmate_score : game.stalemate_score;
    }
    if (bound != BOUND_UPPER) {
        m.best_at_ply[ply] = best_move;
    } else {
        best_move = 0;
        m.best_at_ply[ply] = 0;
    }
    if (search_stopped(w)) return best;
    // What the table holds for the position from another line stays: an entry without a score
    // would replace it.
    if (!depends_on_line() && excluded == 0)
        tt_store(game.transposition_table, key, depth, best, bound, best_move);
    return best;
}

template int alpha_beta<uint64_t>(search_worker_t &, int, int, int, int);
template int alpha_beta<u128>(search_worker_t &, int, int, int, int);
