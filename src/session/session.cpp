#include "session/session.h"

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
