// The state of one searching thread (a worker) and the state that all the workers of a search
// share. A worker searches its own copy of the game's position and history; the variant's tables
// and the game's piece table are only read while any worker runs.
#pragma once

#include <atomic>
#include <cstdint>

#include "board/game.h"
#include "board/move.h"
#include "rules/game_end.h"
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

// The last iteration a worker completed: its depth, move, score and line.
struct completed_iteration_t {
    int depth = 0; // 0: none
    move_t best = 0;
    int score = 0;
    move_t line[MAX_PLY] = {};
    int line_length = 0;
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
    int multipv = 1;  // the line's rank among the lines searched at once, best first
    int seldepth = 0; // the deepest ply a node of the iteration reached, quiescence included
};
using iteration_report_fn_t = void (*)(const iteration_report_t &report);
// The most lines a search shows at once ("MultiPV"); the legal moves bound it too.
constexpr int MAX_MULTI_PV = 16;

struct search_shared_t {
    hash_table_t *table = nullptr;
    std::atomic<bool> stop{false};
    // The printer of the thinking lines; the front end may switch it while the search runs.
    std::atomic<printer_t> thinking_out{nullptr};
    // When set, each finished iteration goes here instead of to thinking_out.
    std::atomic<iteration_report_fn_t> iteration_report{nullptr};
    uint64_t node_limit = 0; // over all workers together; 0 = none
    int worker_count = 1;
    int multi_pv = 1; // lines the root searches, best first
    // The deepest iteration worker 0 has completed: a helper leaves an iteration that worker 0 has
    // finished and goes on deeper.
    std::atomic<int> completed_depth{0};
    // A search with a depth limit (0: none) ends as soon as any worker has completed that depth:
    // a helper's answer of the depth is as deep as worker 0's.
    int depth_limit = 0;
    search_worker_t *const *workers = nullptr; // worker 0 first
};

struct search_worker_t {
    game_t game; // the position, its history and the variant's data, copied when a search starts
    search_shared_t *shared = nullptr;
    int id = 0; // 0: the worker that keeps time, prints and decides
    search_stats_t stats;
    // moves_searched as the other workers see it: a helper's every 1024 nodes, any worker's near a
    // node limit.
    std::atomic<uint64_t> published_moves{0};
    uint64_t limit_check_at = 0; // with several workers: the count at which to look at the node limit next
    root_moves_t root;
    uint8_t seen[65536]; // repetition counters of the printed line
    uint64_t random_state = 0;
    bool hash_move_first = false; // the variant lets a node try its hash move before generating
    int quiescence_left = 0;      // nodes the current quiescence search may still visit
    int seldepth = 0;             // the deepest ply a node of the current iteration reached
    // A table entry of the node's own depth ends the node too. With one worker only a deeper one
    // does; with several, the helpers' entries of the iteration worker 0 is in would otherwise
    // serve only as moves to try first.
    int table_depth_slack = 0;
    completed_iteration_t completed; // what a helper offers worker 0 once it has stopped
    // With several lines: each line of the iteration being searched, in the order found.
    completed_iteration_t lines[MAX_MULTI_PV];
    // The earliest history index that a repetition verdict other than the draw, met in the subtree
    // being searched, was decided by (NO_REPETITION_REACH: none). A node whose subtree reached above
    // its own position has a score that depends on the line that led to it.
    int repetition_reach = NO_REPETITION_REACH;

    // A helper's own tables; worker 0 searches with the game's.
    search_memory_t *memory = nullptr;
    eval_cache_t *cache = nullptr;
};

inline bool search_stopped(const search_worker_t &w) {
    return w.shared->stop.load(std::memory_order_relaxed);
}
inline void stop_search(search_worker_t &w) { w.shared->stop.store(true, std::memory_order_relaxed); }

// The moves searched by every worker so far, as worker w sees them: its own and the others' last
// published counts.
inline uint64_t total_moves_searched(const search_worker_t &w) {
    uint64_t total = w.stats.moves_searched;
    for (int i = 0; i < w.shared->worker_count; i++)
        if (i != w.id) total += w.shared->workers[i]->published_moves.load(std::memory_order_relaxed);
    return total;
}

// Makes the worker's game a copy of `game` (its history included) that searches with the shared
// table and with the worker's memory and cache, or, for worker 0, with the game's own.
void worker_take_game(search_worker_t &w, const game_t &game);
