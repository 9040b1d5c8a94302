// The engine session: the game, its variant, the time control and the limits, the settings that
// outlive a game and the search it runs (session/engine.h), which both protocols keep here.
#pragma once

#include "board/game.h"
#include "search/search.h"
#include "search/tt.h"
#include "variants/catalogue.h"

// The time control as the interface last set it. It outlives games: a "level" sent before "new"
// or before any game applies to every game that follows.
struct clock_settings_t {
    bool fixed = false; // "st" is in force
    int fixed_ms = 0;
    bool clock = false; // "time" or "level" installed the clock
    int time_left = 0;
    int increment_ms = 0;
    int moves_per_control = 0;
    uint64_t node_limit = 0;
};

// The search the session runs: what it searches, and its result once it is over.
enum class session_search_kind_t { none, move, ponder, analysis };

struct session_search_t {
    session_search_kind_t kind = session_search_kind_t::none;
    bool running = false;  // on the search's thread; otherwise the result is ready
    bool on_clock = false; // a search of the engine's move under the clock, not answered at once
    move_t pondered = 0;   // the expected reply made on the board while pondering
    // The game's own time check and node limit, kept aside while pondering or analysing.
    time_check_fn_t time_check = nullptr;
    uint64_t node_limit = 0;
    bool limits_kept = false;
    search_result_t result;
};

// The engine session: the command line builds one and gives it to the protocol it serves.
struct session_t {
    variant_constructor_t current_variant = variant_normal;
    bool ponder_enabled = false;

    game_t *game = nullptr;
    int depth_limit = 60;
    int nodes_per_second = -1;
    double seconds_per_move = 0; // "st", 0 = not given
    clock_settings_t clock;
    // Transposition-table entries of every game created from now on, chosen with "memory".
    int tt_entries = TT_DEFAULT_ENTRIES;
    session_search_t search;
    // The printers every game of the session is given: its thinking lines, and the messages of a
    // position text it refuses.
    printer_t thinking_out = nullptr;
    printer_t error_out = nullptr;
};

// Copies the time control into the game and installs its time check.
void install_clock(const clock_settings_t &c, game_t *game);

// The limits of one search as a client sends them with its request, in milliseconds: both sides'
// clocks (-1: not given) and increments, the moves to the next time control, a fixed time per
// move (-1: none) and a node limit (0: none). An unlimited search ends only when it is stopped.
// The overhead is kept back from every time and increment for the client's own delays.
struct search_limits_t {
    long long time[2] = {-1, -1};
    long long increment[2] = {0, 0};
    long long moves_to_go = 0, move_time = -1, nodes = 0;
    bool unlimited = false;
    int overhead_ms = 0;
};

// Installs the limits in the game for its next search: a fixed time, or the clock of the side to
// move (the other side's clock is that one when not given), or none.
void install_search_limits(const search_limits_t &l, game_t &game);
