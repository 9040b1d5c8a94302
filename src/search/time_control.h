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
// otherwise go unused.
int clock_safety_margin(int t);

// The most any time field may give, in milliseconds (about eleven days): far beyond any game,
// and small enough that the allotment's arithmetic stays inside an int.
constexpr int MAX_TIME_MS = 1'000'000'000;
