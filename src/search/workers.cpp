#include "search/workers.h"

#include <memory>

#include "board/position.h"
#include "search/tt.h"

namespace {

search_shared_t shared;
std::unique_ptr<search_worker_t> main_worker;
search_worker_t *worker_list[1];

} // namespace

void worker_take_game(search_worker_t &w, const game_t &game) {
    w.game = game;
    w.game.board.pieces = &game.pieces;
    w.game.release_tables = nullptr; // the game's tables belong to the game
    if (w.id == 0) return;
    w.game.search = w.memory;
    w.game.eval_cache = w.cache;
    w.game.thinking_out = w.game.verbose_out = w.game.error_out = nullptr;
    w.game.input_fn = nullptr;
    w.game.time_check_fn = nullptr;
}

search_result_t think(game_t *game, int depth_limit) {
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

    const search_result_t result = search_on_worker(w, depth_limit);

    // The search's bookkeeping that outlives it: the check flags of the root and its line, the
    // root board the evaluation compares with, the clock fields of this move.
    const game_t &searched = w.game;
    game->board = searched.board;
    game->board.pieces = &game->pieces;
    game->check_history = searched.check_history;
    game->root_board = searched.root_board;
    game->root_in_check = searched.root_in_check;
    game->extra_time = searched.extra_time;
    game->clock_side = searched.clock_side;
    game->clock_ply = searched.clock_ply;
    game->search_start_us = searched.search_start_us;
    game->thinking_out = searched.thinking_out;
    return result;
}
