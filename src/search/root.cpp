// The root: orders the root moves, deepens iteratively with aspiration windows, prints the
// thinking output and returns the chosen move and the expected reply.
#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "board/play.h"
#include "board/position.h"
#include "board/zobrist.h"
#include "eval/eval_cache.h"
#include "eval/piece_analysis.h"
#include "rules/attacks.h"
#include "rules/game_end.h"
#include "rules/movegen.h"
#include "search/exchange.h"
#include "search/ordering.h"
#include "search/search.h"
#include "search/time_control.h"
#include "search/tt.h"
#include "search/workers.h"

template <class B> bool is_legal_move(game_t &game, move_t move) {
    move_list_t list;
    game.board.in_check = false;
    generate_moves<B>(list, game.board, game.board.side_to_move);
    for (int i = 0; i < list.count; i++) {
        if (list.moves[i] != move) continue;
        const int side = game.board.side_to_move;
        make_move<B>(game, move);
        const bool legal = !in_check_test<B>(game.board, side);
        unmake_move<B>(game);
        return legal;
    }
    return false;
}

template bool is_legal_move<uint64_t>(game_t &, move_t);
template bool is_legal_move<u128>(game_t &, move_t);

bool is_legal_move(game_t &game, move_t move) {
    return game.board.wide ? is_legal_move<u128>(game, move) : is_legal_move<uint64_t>(game, move);
}

namespace {

bool exclusion_holds(const game_t &game) {
    return game.excluded_ply == game.history_length && game.excluded_key == game.board.position_hash;
}

// The set of the current position: an older position's set is dropped.
move_list_t &current_exclusion(game_t &game) {
    if (!exclusion_holds(game)) {
        game.excluded_moves.count = 0;
        game.excluded_key = game.board.position_hash;
        game.excluded_ply = game.history_length;
    }
    return game.excluded_moves;
}

} // namespace

bool root_move_excluded(const game_t &game, move_t move) {
    if (!exclusion_holds(game)) return false;
    const move_list_t &set = game.excluded_moves;
    return std::find(set.moves, set.moves + set.count, move) != set.moves + set.count;
}

void exclude_root_move(game_t &game, move_t move) {
    move_list_t &set = current_exclusion(game);
    if (!root_move_excluded(game, move) && set.count < MOVE_LIST_CAPACITY) set.moves[set.count++] = move;
}

void include_root_move(game_t &game, move_t move) {
    move_list_t &set = current_exclusion(game);
    move_t *end = std::remove(set.moves, set.moves + set.count, move);
    set.count = static_cast<int>(end - set.moves);
}

void exclude_all_root_moves(game_t &game) {
    ensure_history_room(game, 1);
    move_list_t legal;
    generate_legal_moves(game, legal);
    current_exclusion(game) = legal;
}

void include_all_root_moves(game_t &game) { current_exclusion(game).count = 0; }

namespace {

template <class B> search_result_t instant_reply_width(game_t &game) {
    search_result_t result;
    const int side = game.board.side_to_move;
    game.clock_side = side;
    game.clock_ply = game.history_length;
    game.extra_time = 0;
    clock_start(&game);
    ensure_history_room(game, 1);
    if (tt_data_t e; tt_probe(game.transposition_table, game.board.position_hash, e) && e.move &&
                     !root_move_excluded(game, e.move) && is_legal_move<B>(game, e.move))
        result.best = e.move;
    move_list_t list;
    game.board.in_check = false;
    generate_moves<B>(list, game.board, side);
    // The first legal move the interface did not leave out, else the first legal move.
    move_t first_legal = 0;
    for (int i = 0; i < list.count && !result.best; i++) {
        make_move<B>(game, list.moves[i]);
        if (!in_check_test<B>(game.board, side)) {
            if (!first_legal) first_legal = list.moves[i];
            if (!root_move_excluded(game, list.moves[i])) result.best = list.moves[i];
        }
        unmake_move<B>(game);
    }
    if (!result.best) result.best = first_legal;
    result.found = result.best != 0;
    result.root_in_check = game.root_in_check = in_check_test<B>(game.board, side);
    return result;
}

} // namespace

search_result_t instant_reply(game_t *game) {
    return game->board.wide ? instant_reply_width<u128>(*game) : instant_reply_width<uint64_t>(*game);
}

namespace {

// Key of the position after move, from the key before it.
uint64_t key_after(uint64_t key, move_t move) {
    const int fields = pickup_count(move) + drop_count(move);
    for (int i = 0; i < fields; i++)
        key ^= key_of(field_type(move, i), field_side(move, i), field_square(move, i));
    return (move & MOVE_KEEP_SIDE) ? key : key ^ side_key;
}

bool is_edge_square(const board_t &b, int s) {
    if (!b.wide) {
        const int f = s & 7, r = s >> 3;
        return f == 0 || f == 7 || r == 0 || r == 7;
    }
    return (geometry.edge_mask >> s) & 1;
}

// The opening's random ordering term: worker 0 draws from the process's generator, so that a seed
// repeats a game; a helper from its own.
uint32_t root_random(search_worker_t &w) {
    if (w.id == 0) return random_next();
    uint64_t &x = w.random_state;
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    return static_cast<uint32_t>(x >> 32);
}

// Ordering value of a legal root move beyond its quiescence score.
int root_bonus(search_worker_t &w, move_t m) {
    const game_t &game = w.game;
    const board_t &b = game.board;
    const piece_table_t &pt = game.pieces;
    if (is_promotion(m)) return pt.piece_value[field_type(m, pickup_count(m))] + 1050;
    if (is_castling(m)) return 1000;
    int bonus = 0;
    const bool opening = game.history_length <= 9;
    // The moving piece is the first piece field's: for a drop, the dropped piece on its square.
    if (opening) {
        const int type = field_type(m, 0), F = geometry.board_files, R = geometry.board_ranks;
        const int from = move_from(m), to = move_to(m);
        if (type == pt.pawn_type[b.side_to_move]) {
            const int ff = square_file(from), fr = square_rank(from), tr = square_rank(to);
            const bool home_rank = fr == 1 || fr == R - 2;
            if (ff < F / 2 && home_rank) bonus -= 100;
            if (ff > F / 2 + 1 && home_rank) bonus -= 100;
            if (ff >= F / 2 && ff <= F / 2 + 1 && std::abs(tr - fr) > 2) bonus += 500;
        } else if (!(pt.piece_flags[type] & PF_ROYAL)) {
            const int weight = game.king_attack_weight[type];
            if (weight > 8)
                bonus -= 20 * weight;
            else if (((b.unmoved_bb >> from) & 1) && !is_edge_square(b, from))
                bonus += 200;
        }
    }
    if (is_capture(m)) bonus += static_exchange(game, m) + 950;
    bonus += 4 * piece_square_gain(game, m);
    if (opening) bonus += static_cast<int>(root_random(w) & 511);
    return bonus;
}

// Room for a thinking line: its numbers, the pondered move and a line of MAX_PLY moves, each far
// shorter than the move text's buffer (a letter, two squares of three characters and a promotion).
constexpr size_t THINKING_LINE_SIZE = 64 + (MAX_PLY + 1) * 16;

// Appends the move's text and a space; a text that does not fit ends the line there.
void append_move(char *line, size_t &length, const game_t &game, move_t move) {
    char buffer[MOVE_TEXT_SIZE];
    const int n = std::snprintf(line + length, THINKING_LINE_SIZE - length, "%s ",
                                game.thinking_move_text ? game.thinking_move_text(game, move, buffer) : "?");
    if (n > 0 && length + static_cast<size_t>(n) < THINKING_LINE_SIZE) length += static_cast<size_t>(n);
    line[length] = 0;
}

struct iteration_t {
    search_worker_t *worker;
    int64_t t0;
    int printed_depth;
    // While pondering: the opponent's expected move, with which the printed line begins.
    move_t pondered;
    // The root's own moves made so far, which the count of moves searched below it leaves out: a
    // search answered from the table has still searched them.
    uint64_t root_moves;
};

// While pondering: the opponent's expected move, the last one played, with which the printed
// lines begin; 0 otherwise.
move_t pondered_move(const game_t &game) {
    return game.pondering && !game.analysing && game.history_length > 0
               ? game.move_history[game.history_length - 1]
               : 0;
}

// Helpers search the same root as worker 0 but not in step with it, so that they fill the shared
// table with the positions worker 0 reaches next. Each leaves out iterations in a pattern of its
// own: runs of 1 to 4 iterations searched, then as many left out, each run begun at a different
// iteration, so that about half the helpers search each depth. A helper never searches an
// iteration worker 0 has completed: it goes on at the next.
constexpr int SKIP_PATTERNS = 20;
constexpr int skip_size[SKIP_PATTERNS] = {1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 4, 4, 4, 4, 4, 4, 4, 4};
constexpr int skip_phase[SKIP_PATTERNS] = {0, 1, 0, 1, 2, 3, 0, 1, 2, 3, 4, 5, 0, 1, 2, 3, 4, 5, 6, 7};
bool skips_iteration(int id, int d) {
    if (id == 0) return false;
    const int i = (id - 1) % SKIP_PATTERNS;
    return (d + skip_phase[i]) / skip_size[i] % 2 != 0;
}

// True when a helper's iteration d is no longer worth finishing: worker 0 has completed it.
bool iteration_overtaken(const search_worker_t &w, int d) {
    return w.id != 0 && w.shared->completed_depth.load(std::memory_order_relaxed) >= d;
}

// The root line becomes move followed by the line its child search left.
void take_root_line(search_memory_t &m, move_t move) {
    if (m.pv_length[1] < 1) return;
    m.pv[0][0] = move;
    for (int i = 1; i < m.pv_length[1]; i++) m.pv[0][i] = m.pv[1][i];
    m.pv_length[0] = std::max(1, m.pv_length[1]);
    m.pv_qdepth[0] = m.pv_qdepth[1];
    m.pv_from_hash[0] = m.pv_from_hash[1];
}

// Extends the root line with exact table moves while the positions are new and the moves legal.
template <class B> void walk_line(search_worker_t &w) {
    game_t &game = w.game;
    uint8_t *seen = w.seen;
    search_memory_t &m = *game.search;
    std::memcpy(seen, game.repetition_count.data(), sizeof w.seen);
    uint64_t key = game.board.position_hash;
    // The line of a child that never raised alpha can keep moves of another branch: the line ends
    // before the first move that is not legal where it stands.
    for (int i = 0; i < m.pv_length[0]; i++) {
        if (!is_legal_move<B>(game, m.pv[0][i])) {
            for (int j = 0; j < i; j++) unmake_move<B>(game);
            m.pv_length[0] = i;
            return;
        }
        key = key_after(key, m.pv[0][i]);
        seen[key & 0xFFFF]++;
        make_move<B>(game, m.pv[0][i]);
    }
    tt_data_t e;
    while (m.pv_length[0] < MAX_PLY && seen[key & 0xFFFF] <= 1) {
        if (!tt_probe(game.transposition_table, key, e) || e.bound != BOUND_EXACT || e.move == 0) break;
        if (!is_legal_move<B>(game, e.move)) break;
        m.pv[0][m.pv_length[0]++] = e.move;
        make_move<B>(game, e.move);
        key = key_after(key, e.move);
        seen[key & 0xFFFF]++;
    }
    for (int i = 0; i < m.pv_length[0]; i++) unmake_move<B>(game);
}

// Stores the root line so that the next search tries it first. Scores are the root's value seen
// from each position's side to move, mate distances counted from there.
void store_line(game_t &game, int E) {
    if (E == 0) return;
    search_memory_t &m = *game.search;
    uint64_t key = game.board.position_hash;
    const int length = m.pv_length[0];
    for (int j = 0; j < length; j++) {
        const move_t mv = m.pv[0][j];
        if (tt_data_t e; !tt_probe(game.transposition_table, key, e) && !is_capture(mv)) {
            int s = E;
            if (s > MATE_BOUND)
                s = std::min(MATE, s + j);
            else if (s < -MATE_BOUND)
                s = std::max(-MATE, s - j);
            tt_store(game.transposition_table, key, length - j, j % 2 ? -s : s, BOUND_EXACT, mv);
        }
        key = key_after(key, mv);
    }
}

// The score of a thinking line as xboard reads it: mates as XBOARD_MATE + the moves to the mate.
int interface_score(int E) {
    if (E > MATE_BOUND) return XBOARD_MATE + std::max(1, (MATE - E + 1) / 2);
    if (E < -MATE_BOUND) return -XBOARD_MATE - std::max(1, (MATE + E + 1) / 2);
    return E;
}

// The last thinking line printed (by worker 0, the only one that prints). While the engine thinks or ponders,
// a line already shown with the same score is not shown again by an iteration that searched nothing
// (answered from the table, which costs at most a move searched per root move); analysis shows every depth.
struct printed_line_t {
    bool any = false;
    uint64_t key = 0;
    int depth = 0, score = 0, length = 0;
    move_t line[MAX_PLY + 1];
};
printed_line_t last_printed;

bool shown_already(const iteration_t &it, int E, bool searched) {
    const search_memory_t &m = *it.worker->game.search;
    const printed_line_t &p = last_printed;
    return p.any && !it.worker->game.analysing && (!searched || it.printed_depth <= p.depth) &&
           p.key == it.worker->game.board.position_hash && p.score == E && p.length == m.pv_length[0] &&
           p.line[0] == it.pondered && std::equal(m.pv[0], m.pv[0] + m.pv_length[0], p.line + 1);
}

// Writes the thinking line of score E, `nodes` moves searched and the moves of pv, to the
// printer or the receiver of the iterations. False when there is neither.
bool write_line(const iteration_t &it, int E, const move_t *pv, int pv_length, int multipv, uint64_t nodes) {
    const search_worker_t &w = *it.worker;
    printer_t out = w.shared->thinking_out.load(std::memory_order_relaxed);
    const iteration_report_fn_t report = w.shared->iteration_report.load(std::memory_order_relaxed);
    if (!out && !report) return false;
    if (report) {
        const int64_t ms = (clock_now_us() - it.t0) / 1000;
        report({it.printed_depth, E, ms, nodes, pv, pv_length, multipv, w.seldepth});
        return true;
    }
    const uint64_t centiseconds = static_cast<uint64_t>(clock_now_us() - it.t0) / 10000;
    // One call prints the whole line: the front end may answer a command meanwhile, and its
    // line must not land inside this one.
    char line[THINKING_LINE_SIZE];
    const int n = std::snprintf(line, sizeof line, "% 3d % 3d %5" PRIu64 " %9" PRIu64 " ", it.printed_depth,
                                interface_score(E), centiseconds, nodes);
    size_t length = n > 0 ? static_cast<size_t>(n) : 0;
    if (it.pondered) append_move(line, length, w.game, it.pondered);
    for (int i = 0; i < pv_length; i++) append_move(line, length, w.game, pv[i]);
    out("%s\n", line);
    return true;
}

// Prints the thinking line of score E and the moves of pv, for an iteration that ran to its end;
// one cut short by a stop is not shown, so that a client reads, as the answer of a search it
// stopped, its deepest completed iteration. False when nothing is printed.
bool print_line(const iteration_t &it, int E, const move_t *pv, int pv_length, int multipv = 1) {
    const search_worker_t &w = *it.worker;
    if (w.id != 0 || search_stopped(w)) return false;
    return write_line(it, E, pv, pv_length, multipv, total_moves_searched(w) + it.root_moves);
}

void print_thinking(const iteration_t &it, int E, bool searched) {
    const search_worker_t &w = *it.worker;
    const search_memory_t &m = *w.game.search;
    if (w.id != 0 || shown_already(it, E, searched)) return;
    if (!print_line(it, E, m.pv[0], m.pv_length[0])) return;
    printed_line_t &p = last_printed;
    p.any = true;
    p.key = w.game.board.position_hash;
    p.depth = it.printed_depth;
    p.score = E;
    p.length = m.pv_length[0];
    p.line[0] = it.pondered;
    std::copy(m.pv[0], m.pv[0] + m.pv_length[0], p.line + 1);
}

// The search of worker w's game, which the caller has prepared (worker_take_game) with room for
// the search's plies in its history.
template <class B> search_result_t think_width(search_worker_t &w, int depth_limit) {
    game_t &game = w.game;
    board_t &board = game.board;
    search_memory_t &m = *game.search;
    const int side = board.side_to_move;
    search_result_t result;
    const bool analysing = game.analysing;
    if (w.id == 0) last_printed.any = false;
    // Pondering searches the position after the opponent's expected move, the last one played.
    const move_t pondered = pondered_move(game);

    // Start.
    w.stats = search_stats_t{};
    w.hash_move_first = hash_move_leads_order(game.pieces);
    w.limit_check_at = 0;
    w.table_depth_slack = w.shared->worker_count > 1 ? 1 : 0;
    w.completed = completed_iteration_t{};
    game.root_in_check = false;
    game.extra_time = 0;
    game.clock_side = side;
    game.clock_ply = game.history_length;
    if (game.board.rule_flags & RULE_PERPETUAL_CHECK) record_checks(game);
    if (root_game_over(game)) return result;
    const int64_t t0 = clock_now_us();
    clock_start(&game);
    cache_new_search(game.eval_cache);
    game.root_board = board;
    // No line of an earlier search may be copied into this one's.
    std::memset(m.pv, 0, sizeof m.pv);
    std::memset(m.pv_length, 0, sizeof m.pv_length);
    std::memset(m.pv_qdepth, 0, sizeof m.pv_qdepth);
    std::memset(m.pv_from_hash, 0, sizeof m.pv_from_hash);
    for (auto &per_type : m.history)
        for (auto &per_side : per_type)
            for (int &h : per_side) h = 100;
    if (play_params.quiet_history_divisor)
        for (auto &per_side : m.quiet_history)
            for (auto &per_origin : per_side)
                for (int16_t &h : per_origin) h = static_cast<int16_t>(h / 2);

    root_moves_t &root = w.root;
    root.list.count = 0;
    generate_moves<B>(root.list, board, side);
    tt_data_t root_entry;
    const bool e = tt_probe(game.transposition_table, board.position_hash, root_entry);
    const move_t hash_move = e ? root_entry.move : 0;
    const int hash_score = e ? root_entry.score : 0;

    // Root ordering. Moves the interface left out count as illegal, unless every legal move is
    // left out: play then chooses among them all, analysis shows nothing.
    const int n = root.list.count;
    root.legal = n;
    uint64_t root_moves = 0;
    bool restricted = false;
    if (exclusion_holds(game) && game.excluded_moves.count > 0) {
        for (int i = 0; i < n && !restricted; i++)
            restricted =
                !root_move_excluded(game, root.list.moves[i]) && is_legal_move<B>(game, root.list.moves[i]);
        if (!restricted && analysing) return result;
    }
    for (int i = 0; i < n; i++) {
        const move_t mv = root.list.moves[i];
        root.index[i] = i;
        root.nodes[i] = 0;
        const bool excluded = restricted && root_move_excluded(game, mv);
        if (!excluded) make_move<B>(game, mv);
        if (excluded || in_check_test<B>(board, side)) {
            if (!excluded) unmake_move<B>(game);
            root.score[i] = root.order_value[i] = SCORE_ILLEGAL_ROOT;
            root.gives_check[i] = false;
            root.legal--;
            continue;
        }
        root_moves++;
        root.gives_check[i] = in_check_test<B>(board, 1 - side);
        root.score[i] = -alpha_beta<B>(w, -MATE, MATE, 0, 0);
        unmake_move<B>(game);
        root.order_value[i] = root.score[i];
        if (e && mv == hash_move) {
            root.score[i] = hash_score;
            root.order_value[i] = hash_score + ORDER_HASH;
        } else {
            root.order_value[i] += root_bonus(w, mv);
        }
        // However bad, a legal move goes before every illegal one.
        root.order_value[i] = std::max(root.order_value[i], SCORE_ILLEGAL_ROOT + 1);
    }
    if (root.legal == 0) {
        result.root_in_check = game.root_in_check = in_check_test<B>(board, side);
        return result;
    }
    const bool root_in_check = in_check_test<B>(board, side);
    game.check_history[game.history_length] = root_in_check;
    sort_by_score(root.order_value, n, root.index);
    move_t best = root.list.moves[root.index[0]];
    int E = root.score[root.index[0]];
    // A single legal move is played without a search; analysis searches it all the same.
    const int max_depth = root.legal == 1 && !analysing ? 0 : std::min(depth_limit, SEARCH_MAX_ITERATIONS);

    int mate_depth = -1;
    // With several lines, each iteration searches them one after another: line k is the best of
    // the moves from place k of the order on, and its move then takes place k.
    const int lines = std::min(w.shared->multi_pv, root.legal);
    // A line's search begins around the score its first move had in the iteration before.
    int previous_score[MOVE_LIST_CAPACITY];
    m.pv[0][0] = best;
    m.pv_length[0] = 1;
    for (int d = 1; d < max_depth; d++) {
        if (w.id != 0) d = std::max(d, w.shared->completed_depth.load(std::memory_order_relaxed) + 1);
        if (d >= max_depth) break;
        if (skips_iteration(w.id, d)) continue;
        iteration_t it{&w, t0, d + 1, pondered, 0};
        bool complete = true;
        w.seldepth = 0;
        const uint64_t searched_before = w.stats.moves_searched;
        w.repetition_reach = NO_REPETITION_REACH;
        if (lines > 1) std::copy(root.score, root.score + n, previous_score);
        int lines_done = 0;
        for (int k = 0; k < lines && complete; k++) {
            move_t line_best = k == 0 ? best : root.list.moves[root.index[k]];
            int line_E = k == 0 ? E : previous_score[root.index[k]];
            w.repetition_reach = NO_REPETITION_REACH;
            m.pv[0][0] = line_best;
            m.pv_length[0] = 1;
            for (int M = k; M < root.legal; M++) {
                // The move's place among the moves this line looks at.
                const int place = M - k;
                if (place > 0 && iteration_overtaken(w, d)) {
                    complete = false;
                    break;
                }
                const int i = root.index[M];
                const move_t mv = root.list.moves[i];
                const bool is_best = mv == line_best;
                int lo, hi;
                if (is_best && line_E <= MATE_BOUND) {
                    lo = line_E - 50;
                    hi = line_E + 50;
                } else {
                    lo = line_E;
                    hi = line_E + 1;
                }
                int r = 0;
                if (!is_promotion(mv) && !is_capture(mv) && !root_in_check && !root.gives_check[i])
                    r = (place > 2 && d > 2 ? 1 : 0) + (place > 10 && d > 6 ? 1 : 0);
                const uint64_t before = w.stats.moves_searched;
                make_move<B>(game, mv);
                root_moves++;
                // Aspiration loop.
                int v = 0, step_lo = 1, step_hi = 1, passes = 0;
                for (;;) {
                    if (hi < -MATE_BOUND || hi > MATE_BOUND) hi += step_hi != 1 ? 2 : 1;
                    if (lo < -MATE_BOUND || lo > MATE_BOUND) lo -= step_lo != 1 ? 2 : 1;
                    v = mate_step(-alpha_beta<B>(w, -hi, -lo, d - r, 0));
                    if (search_stopped(w)) break;
                    if (passes <= 2 && (v < -MATE_BOUND || v > MATE_BOUND) &&
                        ((v <= lo && place == 0) || v > hi)) {
                        lo = std::max(-MATE, v - 2);
                        hi = std::min(MATE, v + 2);
                        passes++;
                        continue;
                    }
                    if (v <= lo && place == 0) {
                        // Below the lowest score there is nothing left to widen.
                        if (lo <= -MATE - 2) break;
                        if (v > MATE_BOUND)
                            lo = v - 2;
                        else {
                            lo = std::max(-MATE, v - step_lo);
                            step_lo = std::min(step_lo * 100, 1000000);
                        }
                        // The best move failing low is worth more time; another line's is not.
                        if (k == 0)
                            game.extra_time =
                                static_cast<int>(clock_elapsed_ms(&game) / 2) + game.increment[side];
                        r = 0;
                        continue;
                    }
                    if (v < hi || hi >= MATE + 2) break;
                    r = 0;
                    if (v > MATE_BOUND)
                        hi = std::min(MATE, v + d);
                    else {
                        hi = std::min(MATE, v + step_hi);
                        step_hi = std::min(step_hi * 100, 1000000);
                    }
                }
                unmake_move<B>(game);
                if (search_stopped(w)) {
                    complete = false;
                    break;
                }
                root.score[i] = v;
                root.nodes[i] = w.stats.moves_searched - before;
                // The best move failing low still gives its line.
                if (place == 0 && v < line_E - 50 && d > 1) take_root_line(m, mv);
                if (place > 0 && v <= line_E) continue;
                line_best = mv;
                take_root_line(m, mv);
                line_E = v;
            }
            if (k == 0) {
                best = line_best;
                E = line_E;
            }
            if (lines == 1 || !complete) break;
            // The line is complete: its move takes place k, and its line is kept.
            walk_line<B>(w);
            if (w.repetition_reach == NO_REPETITION_REACH) store_line(game, line_E);
            completed_iteration_t &l = w.lines[k];
            l.depth = d;
            l.best = line_best;
            l.score = line_E;
            l.line_length = m.pv[0][0] == line_best ? std::min(m.pv_length[0], MAX_PLY) : 0;
            std::copy(m.pv[0], m.pv[0] + l.line_length, l.line);
            int *place_of = std::find_if(root.index + k, root.index + root.legal,
                                         [&](int j) { return root.list.moves[j] == line_best; });
            std::rotate(root.index + k, place_of, place_of + 1);
            lines_done = k + 1;
        }
        if (lines > 1 && lines_done > 0) {
            // Best first; the best line's move is the one played, its line the one kept.
            if (lines_done == lines) {
                std::stable_sort(w.lines, w.lines + lines,
                                 [](const completed_iteration_t &a, const completed_iteration_t &b) {
                                     return a.score > b.score;
                                 });
                for (int k = 0; k < lines; k++)
                    for (int j = k; j < root.legal; j++)
                        if (root.list.moves[root.index[j]] == w.lines[k].best) {
                            std::swap(root.index[k], root.index[j]);
                            break;
                        }
                best = w.lines[0].best;
                E = w.lines[0].score;
            }
            const completed_iteration_t &top = w.lines[0];
            std::copy(top.line, top.line + top.line_length, m.pv[0]);
            m.pv_length[0] = top.line_length;
            if (complete) {
                it.root_moves = root_moves;
                for (int k = 0; k < lines; k++)
                    print_line(it, w.lines[k].score, w.lines[k].line, w.lines[k].line_length, k + 1);
                w.completed = top;
                if (w.id == 0) w.shared->completed_depth.store(d, std::memory_order_relaxed);
            }
            // Next iteration: the lines' moves in their order, then the most laborious moves.
            std::stable_sort(root.index + lines, root.index + root.legal,
                             [&](int a, int b) { return root.nodes[a] > root.nodes[b]; });
        } else {
            if (complete || w.id == 0) {
                walk_line<B>(w);
                // A line whose score came from a repetition verdict keeps it out of the table: the
                // positions along it may be reached by other lines.
                if (w.repetition_reach == NO_REPETITION_REACH) store_line(game, E);
                it.root_moves = root_moves;
                print_thinking(it, E,
                               w.stats.moves_searched - searched_before > static_cast<uint64_t>(root.legal));
            }
            if (complete) {
                completed_iteration_t &c = w.completed;
                c.depth = d;
                c.best = best;
                c.score = E;
                c.line_length = m.pv[0][0] == best ? std::min(m.pv_length[0], MAX_PLY) : 0;
                std::copy(m.pv[0], m.pv[0] + c.line_length, c.line);
                if (w.id == 0) {
                    w.shared->completed_depth.store(d, std::memory_order_relaxed);
                } else if (w.shared->depth_limit != 0 && d + 1 >= w.shared->depth_limit) {
                    stop_search(w); // the search's last iteration: this answer ends the search
                }
            }
            // Next iteration: the most laborious moves first, the best move in front.
            std::stable_sort(root.index, root.index + root.legal, [&](int a, int b) {
                const bool a_best = root.list.moves[a] == best, b_best = root.list.moves[b] == best;
                if (a_best != b_best) return a_best;
                return root.nodes[a] > root.nodes[b];
            });
        }
        // A mate ends the search at its depth; analysis goes on deepening, each depth with its line.
        if (!analysing && (E >= MATE_BOUND || E <= -MATE_BOUND)) {
            const int plies = MATE - std::abs(E);
            if (mate_depth < 0 || plies < mate_depth) mate_depth = plies;
            if (d >= mate_depth || m.pv_length[0] == mate_depth) break;
        }
        if (search_stopped(w)) break;
        if (w.id == 0 && clock_elapsed_ms(&game) > time_allotment(&game) / 2) break;
    }

    result.found = true;
    result.best = best;
    result.score = E;
    result.root_in_check = root_in_check;
    result.nodes = total_moves_searched(w);
    if (!game.pondering && m.pv_length[0] > 1 && m.pv[0][0] == best) result.ponder = m.pv[0][1];
    if (m.pv[0][0] == best) {
        result.line_length = std::min(m.pv_length[0], MAX_PLY);
        std::copy(m.pv[0], m.pv[0] + result.line_length, result.line);
    }
    return result;
}

} // namespace

void print_reached_depth(search_worker_t &w, const search_result_t &result, int depth) {
    if (!result.found || result.line_length == 0 || (last_printed.any && last_printed.depth >= depth)) return;
    const iteration_t it{&w, w.game.search_start_us, depth, pondered_move(w.game), 0};
    write_line(it, result.score, result.line, result.line_length, 1, result.nodes);
}

search_result_t search_on_worker(search_worker_t &w, int depth_limit) {
    return w.game.board.wide ? think_width<u128>(w, depth_limit) : think_width<uint64_t>(w, depth_limit);
}
