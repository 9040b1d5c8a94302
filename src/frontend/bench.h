// The benchmark: a fixed-depth search over a fixed list of positions of many variants. Its node
// count is the search's functional signature: a change that should not alter the search keeps it.
#pragma once

// Runs the benchmark at the given depth (iterations), prints per position and in total; returns 0.
int run_bench(int depth);

// The benchmark's positions searched with 1, 2, 4 and 8 workers: nodes per second and the time to
// reach the depth, each against one worker; returns 0.
int run_smp_bench(int depth);

// Times full static evaluations (no cache, no lazy exit) of fixed positions; returns 0.
int run_eval_bench();
