#include "search/workers.h"

#include <atomic>
#include <memory>
#include <pthread.h>

#include "board/position.h"
#include "search/tt.h"

namespace {

search_shared_t shared;
std::unique_ptr<search_worker_t> main_worker;
search_worker_t *worker_list[1];

// The search the front end started.
pthread_t search_thread;
bool thread_running = false;
std::atomic<bool> finished{true};
game_t *searched_game = nullptr;
int searched_depth = 0;
search_result_t thread_result;

// Copies the game into the workers and sets the shared part up; on the caller's thread.
void prepare_search(game_t *game) {
    if (!main_worker) {
        main_worker = std::make_unique<search_worker_t>();
        worker_list[0] = main_worker.get();
    }
    search_worker_t &w = *main_worker;
    shared.stop.store(false, std::memory_order_relaxed);
    shared.table = game->transposition_table;
    shared.node_limit = game->node_limit;
    shared.thinking_out.store(game->thinking_out, std::memory_order_relaxed);
    shared.worker_count = 1;
    shared.workers = worker_list;
    w.shared = &shared;
    w.id = 0;
    ensure_history_room(*game, 2 * MAX_PLY + 8);
    worker_take_game(w, *game);
}

search_result_t run_search(int depth_limit) { return search_on_worker(*main_worker, depth_limit); }

// The search's bookkeeping that outlives it: the check flags of the root and its line, the root
// board the evaluation compares with, the clock fields of this move.
void finish_search(game_t *game) {
    const game_t &searched = main_worker->game;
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
    return nullptr;
}

} // namespace

void worker_take_game(search_worker_t &w, const game_t &game) {
    w.game = game;
    w.game.board.pieces = &game.pieces;
    w.game.release_tables = nullptr; // the game's tables belong to the game
    if (w.id == 0) return;
    w.game.search = w.memory;
    w.game.eval_cache = w.cache;
    w.game.thinking_out = w.game.verbose_out = w.game.error_out = nullptr;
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
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, SEARCH_STACK_BYTES);
    thread_running = pthread_create(&search_thread, &attributes, search_thread_main, nullptr) == 0;
    pthread_attr_destroy(&attributes);
    if (!thread_running) {
        // No thread to be had: search here, which only delays the input until the move is made.
        thread_result = run_search(depth_limit);
        finished.store(true, std::memory_order_release);
    }
}

bool search_running() { return searched_game != nullptr; }

bool search_finished() { return finished.load(std::memory_order_acquire); }

void search_stop() { shared.stop.store(true, std::memory_order_relaxed); }

search_result_t search_wait() {
    if (thread_running) pthread_join(search_thread, nullptr);
    thread_running = false;
    if (searched_game) finish_search(searched_game);
    searched_game = nullptr;
    return thread_result;
}

void search_set_thinking_out(printer_t out) { shared.thinking_out.store(out, std::memory_order_relaxed); }
