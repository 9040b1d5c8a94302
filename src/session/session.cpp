#include "session/session.h"

#include <algorithm>

#include "search/time_control.h"

void install_clock(const clock_settings_t &c, game_t *game) {
    game->time_left[WHITE] = game->time_left[BLACK] = c.time_left;
    game->increment[WHITE] = game->increment[BLACK] = c.increment_ms;
    game->moves_per_control = c.moves_per_control;
    game->node_limit = c.node_limit;
    if (c.fixed)
        use_fixed_time(game, c.fixed_ms);
    else if (c.clock)
        use_clock(game);
}

void install_search_limits(const search_limits_t &l, game_t &game) {
    game.node_limit = static_cast<uint64_t>(std::max(0LL, l.nodes));
    game.fixed_move_time = 0;
    game.time_check_fn = nullptr;
    game.moves_per_control = 0;
    game.moves_to_go = 0;
    game.pondering = game.analysing = false;
    if (l.unlimited) return;
    const int side = game.board.side_to_move;
    auto usable = [&](long long ms) {
        return static_cast<int>(std::clamp<long long>(ms - l.overhead_ms, 1, MAX_TIME_MS));
    };
    if (l.move_time >= 0) {
        use_fixed_time(&game, usable(l.move_time));
    } else if (l.time[side] >= 0) {
        // Every reply costs the client's delay once more, so the increment is counted without it:
        // otherwise a small increment is spent in full every move and the delays drain the clock.
        for (int c : {WHITE, BLACK}) {
            game.time_left[c] = usable(l.time[c] >= 0 ? l.time[c] : l.time[side]);
            game.increment[c] =
                static_cast<int>(std::clamp<long long>(l.increment[c] - l.overhead_ms, 0, MAX_TIME_MS));
        }
        game.moves_to_go = static_cast<int>(std::clamp<long long>(l.moves_to_go, 0, 1000));
        use_clock(&game);
    }
}
