#include "search/time_control.h"

#include <algorithm>
#include <climits>
#include <sys/time.h>

int64_t clock_now_us() {
    timeval tv;
    gettimeofday(&tv, nullptr);
    return int64_t(tv.tv_sec) * 1000000 + tv.tv_usec;
}

void clock_start(game_t *game) { game->search_start_us = clock_now_us(); }

int64_t clock_elapsed_ms(const game_t *game) {
    return static_cast<int64_t>(static_cast<uint64_t>(clock_now_us() - game->search_start_us) / 1000);
}

namespace {

// The largest recent overrun of a searched reply, in milliseconds; see note_reply_time.
int observed_overrun_ms = 0;

} // namespace

int reply_reserve_ms() { return REPLY_COST_MS + observed_overrun_ms; }

void note_reply_time(const game_t *game) {
    if (game->pondering || game->fixed_move_time || game->time_check_fn != clock_time_up) return;
    const int64_t overrun = clock_elapsed_ms(game) - time_allotment(game);
    // A longer delay counts at once; a shorter one lets the old fade by a thirty-second a reply,
    // so that the largest of about the last thirty counts.
    observed_overrun_ms = static_cast<int>(
        std::clamp<int64_t>(std::max<int64_t>(overrun, observed_overrun_ms - (observed_overrun_ms + 31) / 32),
                            0, MAX_OVERRUN_MS));
}

void forget_reply_times() { observed_overrun_ms = 0; }

int clock_safety_margin(int t) {
    return std::max(std::min(std::max(std::min(30, t / 4), t / 20), 1000), reply_reserve_ms());
}

bool clock_nearly_gone(const game_t *game) {
    if (game->pondering || game->fixed_move_time || game->time_check_fn != clock_time_up) return false;
    return game->time_left[game->board.side_to_move] < INSTANT_REPLY_FACTOR * reply_reserve_ms();
}

int time_allotment(const game_t *game) {
    if (game->pondering) return INT_MAX; // the front end stops pondering and analysis
    // The interface flags a fixed time per move at exactly that time, as it does the clock.
    if (const int fixed = game->fixed_move_time) return std::max(0, fixed - clock_safety_margin(fixed));
    if (!game->time_check_fn) return INT_MAX;
    const int t = game->time_left[game->clock_side];
    const int inc = game->increment[game->clock_side];
    int base;
    int g = game->moves_to_go;
    if (g == 0 && game->clock_ply > 19) {
        base = t / 20;
    } else {
        if (g == 0) g = game->clock_ply + 15;
        if (g < 0)
            base = t / 10;
        else {
            base = t / g;
            if (g <= 4) base = static_cast<int>(base * 0.95);
        }
    }
    if (inc / 2 < t) base += inc / 2;
    // The commands bound both fields by MAX_TIME_MS; their sums and multiples need 64 bits.
    const int64_t extended = int64_t(base) + game->extra_time;
    int64_t result = t <= extended ? base : extended;
    if (t < 5 * int64_t(inc)) result = int64_t(inc) * 3 / 4;
    // Never plan past the flag: the increment only arrives after the move is made.
    return static_cast<int>(std::max<int64_t>(0, std::min<int64_t>(result, t - clock_safety_margin(t))));
}

bool fixed_time_up(game_t *game) { return clock_elapsed_ms(game) >= time_allotment(game); }
bool clock_time_up(game_t *game) { return clock_elapsed_ms(game) >= time_allotment(game); }

void use_fixed_time(game_t *game, int ms) {
    game->fixed_move_time = ms;
    game->time_check_fn = fixed_time_up;
}

void use_clock(game_t *game) {
    game->fixed_move_time = 0;
    game->time_check_fn = clock_time_up;
}
