// The state of one searching thread (a worker) and the state that all the workers of a search
// share. A worker searches its own copy of the game's position and history; the variant's tables
// and the game's piece table are only read while any worker runs.
#pragma once

#include <atomic>
#include <cstdint>

#include "board/game.h"
#include "board/move.h"
#include "search/search_memory.h"

struct hash_table_t;
struct eval_cache_t;

// Statistics of one worker's current search, reset when it starts.
struct search_stats_t {
    uint64_t nodes_visited = 0;  // positions evaluated or expanded
    uint64_t moves_searched = 0; // recursive calls made
    uint64_t tt_hits = 0;
    uint64_t branches_pruned = 0;
};

// The root's moves with their scores, ordering values and subtree sizes.
struct root_moves_t {
    move_list_t list;
    int order_value[MOVE_LIST_CAPACITY];
    int score[MOVE_LIST_CAPACITY];
    uint64_t nodes[MOVE_LIST_CAPACITY];
    int index[MOVE_LIST_CAPACITY];
    bool gives_check[MOVE_LIST_CAPACITY];
    int legal = 0;
};

struct search_worker_t;

// A finished iteration as plain data, for a front end that writes it in its own protocol: the
// depth as the thinking line counts it, the score from the side to move's view, and the line.
struct iteration_report_t {
    int depth = 0;
    int score = 0;
    int64_t elapsed_ms = 0;
    uint64_t nodes = 0;
    const move_t *line = nullptr;
    int line_length = 0;
};
using iteration_report_fn_t = void (*)(const iteration_report_t &report);

struct search_shared_t {
    hash_table_t *table = nullptr;
    std::atomic<bool> stop{false};
    // The printer of the thinking lines; the front end may switch it while the search runs.
    std::atomic<printer_t> thinking_out{nullptr};
    // When set, each finished iteration goes here instead of to thinking_out.
    std::atomic<iteration_report_fn_t> iteration_report{nullptr};
    uint64_t node_limit = 0; // over all workers together; 0 = none
    int worker_count = 1;
    search_worker_t *const *workers = nullptr; // worker 0 first
};

struct search_worker_t {
    game_t game; // the position, its history and the variant's data, copied when a search starts
    search_shared_t *shared = nullptr;
    int id = 0; // 0: the worker that keeps time, prints and decides
    search_stats_t stats;
    std::atomic<uint64_t> published_moves{0}; // a helper's moves_searched, every 1024 nodes
    uint64_t helper_moves = 0;                // worker 0: the helpers' count at its last look
    root_moves_t root;
    uint8_t seen[65536]; // repetition counters of the printed line
    uint64_t random_state = 0;
    bool hash_move_first = false; // the variant lets a node try its hash move before generating

    // A helper's own tables; worker 0 searches with the game's.
    search_memory_t *memory = nullptr;
    eval_cache_t *cache = nullptr;
};

inline bool search_stopped(const search_worker_t &w) {
    return w.shared->stop.load(std::memory_order_relaxed);
}
inline void stop_search(search_worker_t &w) { w.shared->stop.store(true, std::memory_order_relaxed); }

// The moves searched by every worker so far, as worker 0 sees them.
inline uint64_t total_moves_searched(const search_worker_t &w) {
    return w.stats.moves_searched + w.helper_moves;
}

// Makes the worker's game a copy of `game` (its history included) that searches with the shared
// table and with the worker's memory and cache, or, for worker 0, with the game's own.
void worker_take_game(search_worker_t &w, const game_t &game);
