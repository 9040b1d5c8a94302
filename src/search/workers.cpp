#include "search/workers.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <new>
#include <pthread.h>
#include <thread>

#include "board/play.h"
#include "board/position.h"
#include "eval/eval_cache.h"
#include "rules/game_end.h"
#include "search/time_control.h"
#include "search/tt.h"

namespace {

search_shared_t shared;
struct worker_deleter_t {
    void operator()(search_worker_t *w) const {
        search_memory_destroy(w->memory);
        cache_destroy(w->cache);
        delete w;
    }
};

// Worker 0 and the helpers, made when first needed and kept for later searches.
std::unique_ptr<search_worker_t, worker_deleter_t> workers[MAX_SEARCH_WORKERS];
search_worker_t *worker_list[MAX_SEARCH_WORKERS];
int worker_count = 1; // for the next search
int multi_pv = 1;     // for the next search

// The search the front end started.
pthread_t search_thread;
bool thread_running = false;
std::atomic<bool> finished{true};
game_t *searched_game = nullptr;
int searched_depth = 0;
search_result_t thread_result;
std::atomic<void (*)()> end_notice{nullptr};

// Worker i, made with its own tables when first needed; false when memory is short.
bool make_worker(int i) {
    if (workers[i]) return true;
    std::unique_ptr<search_worker_t, worker_deleter_t> w(new (std::nothrow) search_worker_t);
    if (!w) return false;
    w->id = i;
    w->random_state = 0x9E3779B97F4A7C15ull * static_cast<uint64_t>(i + 1);
    if (i > 0) {
        w->memory = search_memory_create();
        w->cache = cache_create(EVAL_CACHE_DEFAULT_ENTRIES);
        if (!w->memory || !w->cache) return false; // the deleter frees what was made
    }
    worker_list[i] = w.get();
    workers[i] = std::move(w);
    return true;
}

// Copies the game into the workers and sets the shared part up; on the caller's thread, before
// any worker runs.
void prepare_search(game_t *game) {
    select_play_variant(play_variant(*game));
    // The allotment as the search will see it: think sets these clock fields the same way.
    game->clock_side = game->board.side_to_move;
    game->clock_ply = game->history_length;
    game->extra_time = 0;
    const int wanted = time_allotment(game) < HELPER_MIN_ALLOTMENT_MS ? 1 : worker_count;
    int count = 0;
    while (count < wanted && make_worker(count)) count++;
    shared.stop.store(false, std::memory_order_relaxed);
    shared.completed_depth.store(0, std::memory_order_relaxed);
    shared.table = game->transposition_table;
    shared.node_limit = game->node_limit;
    shared.thinking_out.store(game->thinking_out, std::memory_order_relaxed);
    shared.worker_count = count;
    shared.multi_pv = multi_pv;
    shared.workers = worker_list;
    // A search that ends at once on the fifty-move rule or a repetition leaves the table's age.
    if (fifty_count(*game) <= 99 && count_repetitions(*game) <= 2) tt_new_search(game->transposition_table);
    ensure_history_room(*game, 2 * MAX_PLY + 8);
    for (int i = 0; i < count; i++) {
        search_worker_t &w = *worker_list[i];
        w.shared = &shared;
        worker_take_game(w, *game);
        // The counts of the search before are cleared before any thread starts: worker 0 may add
        // up the helpers' counts (its first line, the node limit) before a helper has begun.
        w.published_moves.store(0, std::memory_order_relaxed);
    }
}

void *helper_main(void *worker) {
    search_worker_t &w = *static_cast<search_worker_t *>(worker);
    search_on_worker(w, SEARCH_MAX_ITERATIONS);
    // A helper that ends before worker 0 (a mate found) leaves its whole count to the node limit.
    w.published_moves.store(w.stats.moves_searched, std::memory_order_relaxed);
    return nullptr;
}

bool start_thread(pthread_t &thread, void *(*body)(void *), void *argument) {
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, SEARCH_STACK_BYTES);
    const bool started = pthread_create(&thread, &attributes, body, argument) == 0;
    pthread_attr_destroy(&attributes);
    return started;
}

// Worker 0 searches on this thread, the helpers on threads of their own until worker 0 is done.
search_result_t run_search(int depth_limit) {
    pthread_t helpers[MAX_SEARCH_WORKERS];
    bool started[MAX_SEARCH_WORKERS] = {};
    // Several lines are worker 0's alone; without a limit the search ends on worker 0's decision.
    shared.depth_limit = depth_limit < SEARCH_MAX_ITERATIONS && shared.multi_pv == 1 ? depth_limit : 0;
    for (int i = 1; i < shared.worker_count; i++)
        started[i] = start_thread(helpers[i], helper_main, worker_list[i]);
    search_result_t result = search_on_worker(*worker_list[0], depth_limit);
    shared.stop.store(true, std::memory_order_relaxed);
    // Worker 0's total holds the helpers' counts as last published: the true ones replace them.
    result.nodes = worker_list[0]->stats.moves_searched;
    // A helper that completed the search's last iteration ended it.
    bool reached = false;
    for (int i = 1; i < shared.worker_count; i++) {
        search_worker_t &helper = *worker_list[i];
        if (!started[i]) {
            // A helper whose thread never ran has nothing of this search to offer: what it keeps
            // is an earlier search's, maybe of another position.
            helper.completed = completed_iteration_t{};
            continue;
        }
        pthread_join(helpers[i], nullptr);
        result.nodes += helper.stats.moves_searched;
        reached = reached || (shared.depth_limit != 0 && helper.completed.depth + 1 >= shared.depth_limit);
    }
    take_deepest_result(worker_list, shared.worker_count, result, reached);
    // A helper ended the search: the line of the depth is shown, as worker 0 shows its own.
    if (reached) print_reached_depth(*worker_list[0], result, depth_limit);
    return result;
}

// The search's bookkeeping that outlives it: the check flags of the root and its line, the root
// board the evaluation compares with, the clock fields of this move.
void finish_search(game_t *game) {
    const game_t &searched = worker_list[0]->game;
    game->board = searched.board;
    game->board.pieces = &game->pieces;
    game->check_history = searched.check_history;
    game->root_board = searched.root_board;
    game->root_in_check = searched.root_in_check;
    game->extra_time = searched.extra_time;
    game->clock_side = searched.clock_side;
    game->clock_ply = searched.clock_ply;
    game->search_start_us = searched.search_start_us;
}

void *search_thread_main(void *) {
    thread_result = run_search(searched_depth);
    finished.store(true, std::memory_order_release);
    if (void (*notice)() = end_notice.load(std::memory_order_acquire)) notice();
    return nullptr;
}

} // namespace

namespace {

// The length of the line's legal beginning in the game's position.
template <class B> int legal_length(game_t &game, const move_t *line, int length) {
    int made = 0;
    while (made < length && is_legal_move<B>(game, line[made])) make_move<B>(game, line[made++]);
    for (int i = 0; i < made; i++) unmake_move<B>(game);
    return made;
}

// A helper that completed a deeper iteration than worker 0 knows more of the position: its move
// and line are played instead of worker 0's, the deepest first and the lowest worker on equal
// depth, when the move is legal at the root. The line is kept up to its first illegal move.
template <class B>
void take_deepest(search_worker_t *const *list, int count, search_result_t &result, bool same_move_too) {
    search_worker_t &main = *list[0];
    const completed_iteration_t *deepest = nullptr;
    int depth = main.completed.depth;
    for (int i = 1; i < count; i++) {
        const completed_iteration_t &c = list[i]->completed;
        if (c.depth > depth && c.best != 0) {
            deepest = &c;
            depth = c.depth;
        }
    }
    if (!deepest || (deepest->best == result.best && !same_move_too)) return;
    game_t &game = main.game;
    if (!is_legal_move<B>(game, deepest->best)) return;
    const int length = deepest->line_length > 0 && deepest->line[0] == deepest->best
                           ? legal_length<B>(game, deepest->line, deepest->line_length)
                           : 0;
    result.best = deepest->best;
    result.score = deepest->score;
    result.line_length = length;
    std::copy(deepest->line, deepest->line + length, result.line);
    result.ponder = !game.pondering && length > 1 ? result.line[1] : 0;
}

} // namespace

void take_deepest_result(search_worker_t *const *list, int count, search_result_t &result,
                         bool same_move_too) {
    if (!result.found || count < 2) return;
    if (list[0]->game.board.wide)
        take_deepest<u128>(list, count, result, same_move_too);
    else
        take_deepest<uint64_t>(list, count, result, same_move_too);
}

void worker_take_game(search_worker_t &w, const game_t &game) {
    w.game = game;
    w.game.board.pieces = &game.pieces;
    w.game.release_tables = nullptr; // the game's tables belong to the game
    if (w.id == 0) return;
    w.game.search = w.memory;
    w.game.eval_cache = w.cache;
    w.game.thinking_out = w.game.error_out = nullptr;
    w.game.time_check_fn = nullptr;
}

search_result_t think(game_t *game, int depth_limit) {
    prepare_search(game);
    const search_result_t result = run_search(depth_limit);
    finish_search(game);
    return result;
}

void search_start(game_t *game, int depth_limit) {
    prepare_search(game);
    searched_game = game;
    searched_depth = depth_limit;
    finished.store(false, std::memory_order_relaxed);
    thread_running = start_thread(search_thread, search_thread_main, nullptr);
    if (!thread_running) {
        // No thread to be had: search here, which only delays the input until the move is made.
        thread_result = run_search(depth_limit);
        finished.store(true, std::memory_order_release);
    }
}

bool search_running() { return searched_game != nullptr; }

bool search_finished() { return finished.load(std::memory_order_acquire); }

void search_set_end_notice(void (*notice)()) { end_notice.store(notice, std::memory_order_release); }

void search_stop() { shared.stop.store(true, std::memory_order_relaxed); }

search_result_t search_wait() {
    if (thread_running) pthread_join(search_thread, nullptr);
    thread_running = false;
    if (searched_game) finish_search(searched_game);
    searched_game = nullptr;
    return thread_result;
}

void search_set_thinking_out(printer_t out) { shared.thinking_out.store(out, std::memory_order_relaxed); }

void search_set_iteration_report(iteration_report_fn_t report) {
    shared.iteration_report.store(report, std::memory_order_relaxed);
}

int search_worker_count() { return worker_count; }

int search_hardware_threads() {
    const unsigned n = std::thread::hardware_concurrency();
    return n == 0 ? 1 : static_cast<int>(std::min<unsigned>(n, MAX_SEARCH_WORKERS));
}

void set_search_worker_count(int count) { worker_count = std::clamp(count, 1, MAX_SEARCH_WORKERS); }

void set_search_multi_pv(int count) { multi_pv = std::clamp(count, 1, MAX_MULTI_PV); }

int search_multi_pv() { return multi_pv; }
