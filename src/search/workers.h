// The search's workers: worker 0 searches on the thread that calls think and alone keeps time,
// prints and decides the move.
#pragma once

#include "search/search.h"

// One worker's iterative deepening on its prepared game (root.cpp).
search_result_t search_on_worker(search_worker_t &w, int depth_limit);
