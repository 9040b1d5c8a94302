// The search's workers and the thread it runs on for the front end. Worker 0 keeps time, prints
// and decides the move. The front end starts a search with search_start and goes on reading its
// input; nothing may change the game, or build a variant, until search_wait has returned.
#pragma once

#include "search/search.h"

// One worker's iterative deepening on its prepared game (root.cpp).
search_result_t search_on_worker(search_worker_t &w, int depth_limit);

// When a helper among the count workers has completed a deeper iteration than worker 0, the
// deepest one's move and line (up to its first move that is not legal) replace the result, if the
// move is legal in worker 0's position. A helper's iteration counts once it has stopped. With
// same_move_too its line and score replace worker 0's even when its move is the same.
void take_deepest_result(search_worker_t *const *list, int count, search_result_t &result,
                         bool same_move_too = false);
// After a helper ended a search on its depth limit: the thinking line of the result at that
// depth, unless worker 0 has shown the depth itself (root.cpp).
void print_reached_depth(search_worker_t &w, const search_result_t &result, int depth);

// Starts think(game, depth_limit) on a thread of its own.
void search_start(game_t *game, int depth_limit);
bool search_running();
// True once the running search has ended by itself or been stopped.
bool search_finished();
// Called on the search's thread once search_finished holds, so that the thread waiting for the
// move need not poll for it; none (the default) calls nothing.
void search_set_end_notice(void (*notice)());
// Asks the running search to end as soon as it can; it keeps the best move found so far.
void search_stop();
// Waits for the search started last and returns its result.
search_result_t search_wait();
// The printer of the thinking lines from now on, for the running search too.
void search_set_thinking_out(printer_t out);
// The receiver of every search's finished iterations from now on, in place of the thinking
// lines; null for the thinking lines again.
void search_set_iteration_report(iteration_report_fn_t report);

// Stack of a search thread: a node keeps its move lists on the stack, up to about 24 KiB a ply
// over the 80 plies of the search tables, with ample room to spare.
constexpr size_t SEARCH_STACK_BYTES = size_t(64) << 20;

// The most workers a search may have, and the number the machine runs at once (at least 1).
constexpr int MAX_SEARCH_WORKERS = 256;
int search_hardware_threads();
// Workers of the searches from the next one on: worker 0 and count - 1 helpers that search the
// same root and share the table. 1 (the default) is the plain search.
void set_search_worker_count(int count);
int search_worker_count();
// Lines of the searches from the next one on: the root searches the count best moves, each with
// its score and line, and plays the best. 1 (the default) is the plain search.
void set_search_multi_pv(int count);
int search_multi_pv();
