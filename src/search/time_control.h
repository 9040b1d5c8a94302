// How long the engine may think on a move, and the predicates that stop a running search.
#pragma once

#include <cstdint>

#include "board/game.h"

// Wall-clock time in microseconds.
int64_t clock_now_us();
void clock_start(game_t *game);
int64_t clock_elapsed_ms(const game_t *game);

// Milliseconds the current move may use. Never more than the clock or the fixed time per move
// holds, less a safety margin for the interface's and the system's delays.
int time_allotment(const game_t *game);

bool fixed_time_up(game_t *game);
bool clock_time_up(game_t *game);

void use_fixed_time(game_t *game, int ms);
void use_clock(game_t *game);

// The part of the clock kept back for communication delays when t ms are left: a twentieth of
// it, between 30 ms and a second, but never more than a quarter of a short clock, which would
// otherwise go unused; and never less than reply_reserve_ms.
int clock_safety_margin(int t);

// What a searched reply costs beyond its allotment on a quiet machine: reading the command,
// starting and joining the search's threads, printing the move. Measured at 0.4 ms with one
// worker and 1.4 ms with eight; kept back from every clock with room to spare.
constexpr int REPLY_COST_MS = 10;
// On a busy machine a reply can overrun its allotment by far more (the search's threads wait
// for a processor: up to 150 ms measured with eight workers on a loaded one). Each searched
// reply under a clock measures its own overrun; the largest recent one is kept back as well,
// up to this bound.
constexpr int MAX_OVERRUN_MS = 1000;
// REPLY_COST_MS and the overrun kept back now.
int reply_reserve_ms();
// Records the overrun of the searched reply just made: the time since the search started less
// its allotment. Only replies under a running clock count; the moves made at once without a
// search tell nothing about it and are not recorded.
void note_reply_time(const game_t *game);
// Forgets the overruns measured so far (tests).
void forget_reply_times();

// Below INSTANT_REPLY_FACTOR reserves on the clock a search no longer pays: the engine answers
// at once with the table's move or the first legal one, which costs a small fraction of a
// millisecond, so that a long game on a clock without increment still finishes.
constexpr int INSTANT_REPLY_FACTOR = 3;
// True when the clock is too nearly gone for a search; never under a fixed time per move,
// without a clock, or while pondering and analysing.
bool clock_nearly_gone(const game_t *game);

// Searches planned shorter than this run on one worker whatever the number of cores: the
// helpers' start and join, and on a busy machine their wait for a processor, cost more than
// they find in a few milliseconds.
constexpr int HELPER_MIN_ALLOTMENT_MS = 20;

// The most any time field may give, in milliseconds (about eleven days): far beyond any game,
// and small enough that the allotment's arithmetic stays inside an int.
constexpr int MAX_TIME_MS = 1'000'000'000;
