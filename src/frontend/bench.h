// The benchmark: a fixed-depth search over a fixed list of positions of many variants. Its node
// count is the search's functional signature: a change that should not alter the search keeps it.
#pragma once

// Runs the benchmark at the given depth (iterations), prints per position and in total; returns 0.
// With both_plays, the positions are searched with the specified play and then with the tuned
// play, and both counts are printed, the specified play's first; otherwise with the current play.
int run_bench(int depth, bool both_plays = false);

// The benchmark's positions searched with 1, 2, 4 and 8 workers: nodes per second and the time to
// reach the depth, each against one worker; returns 0.
int run_smp_bench(int depth);

// Times full static evaluations (no cache, no lazy exit) of fixed positions; returns 0.
int run_eval_bench();
