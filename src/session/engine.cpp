/*
 * Runs one search at a time for the session, on the search's thread or answered at once, with its
 * state in session.search. A search is started, perhaps stopped, and then waited for, which
 * collects the result and undoes pondering. Analysis keeps the game's limits aside across several
 * searches until it is ended.
 */
#include "session/engine.h"

#include "board/position.h"
#include "search/time_control.h"
#include "search/workers.h"
#include "session/claims.h"

namespace {

// Pondering and analysis search without the game's limits: only a stop ends them.
void keep_limits_aside(session_search_t &search, game_t &game) {
    // A second analysis search comes here with the limits already cleared; saving again would
    // replace the game's own with null and 0.
    if (search.limits_kept) return;
    search.time_check = game.time_check_fn;
    search.node_limit = game.node_limit;
    search.limits_kept = true;
    game.node_limit = 0;
    game.time_check_fn = nullptr;
    game.pondering = true;
}

void restore_limits(session_search_t &search, game_t &game) {
    if (!search.limits_kept) return;
    game.time_check_fn = search.time_check;
    game.node_limit = search.node_limit;
    game.pondering = false;
    search.limits_kept = false;
}

// The search of the game's position, or its result at once when there is nothing to search.
void start(session_t &session, int depth_limit) {
    session_search_t &search = session.search;
    game_t *game = session.game;
    // Cleared first, so that a reply answered at once is not timed by session_reply_sent.
    search.running = search.on_clock = false;
    if (nothing_to_search(*game)) {
        search.result = think(game, depth_limit);
        return;
    }
    // With the clock nearly gone any search would cost more than the time left.
    if (clock_nearly_gone(game)) {
        search.result = instant_reply(game);
        return;
    }
    search.on_clock = search.kind == session_search_kind_t::move;
    search_start(game, depth_limit);
    search.running = true;
}

} // namespace

// The running search prints through the shared printer that prepare_search took from the game, so
// changing the game's field alone would reach only the next search.
void session_set_thinking_out(session_t &session, printer_t out) {
    session.thinking_out = out;
    if (session.game) session.game->thinking_out = out;
    if (session.search.running) search_set_thinking_out(out);
}

void session_think(session_t &session, int depth_limit) {
    session.search.kind = session_search_kind_t::move;
    start(session, depth_limit);
}

bool session_ponder(session_t &session) {
    game_t &game = *session.game;
    const move_t expected = game.ponder_move;
    if (!is_legal_move(game, expected)) {
        game.ponder_move = 0;
        return false;
    }
    session_search_t &search = session.search;
    // Must precede start, since the workers search copies of the game made there.
    keep_limits_aside(search, game);
    ensure_history_room(game, 2 * MAX_PLY + 8);
    make_move(game, expected);
    search.pondered = expected;
    search.kind = session_search_kind_t::ponder;
    start(session, SEARCH_MAX_ITERATIONS);
    return true;
}

// Goes straight to search_start, so even a position with no legal move gets a thread and needs
// session_wait.
void session_analyse(session_t &session) {
    session_search_t &search = session.search;
    keep_limits_aside(search, *session.game);
    search.kind = session_search_kind_t::analysis;
    search.on_clock = false;
    search_start(session.game, SEARCH_MAX_ITERATIONS);
    search.running = true;
}

bool session_searching(const session_t &session) { return session.search.running; }

// Done does not mean collected: running stays true until session_wait has joined the thread.
bool session_search_done(const session_t &session) { return !session.search.running || search_finished(); }

void session_stop(session_t &session) {
    if (session.search.running) search_stop();
}

search_result_t session_wait(session_t &session) {
    session_search_t &search = session.search;
    if (search.running) {
        search.result = search_wait();
        search.running = false;
    }
    // Only after search_wait, because finish_search writes the searched board into the game and
    // would bring the expected reply back. Resetting the kind keeps a second wait from unmaking
    // another move.
    if (search.kind == session_search_kind_t::ponder) {
        unmake_move(*session.game);
        restore_limits(search, *session.game);
        search.pondered = 0;
        search.kind = session_search_kind_t::none;
    }
    return search.result;
}

// Neither stops nor waits for the search: session_wait comes first, as the game may not change
// while a search runs.
void session_end_analysis(session_t &session) {
    session_search_t &search = session.search;
    if (search.kind != session_search_kind_t::analysis) return;
    restore_limits(search, *session.game);
    session.game->ponder_move = 0;
    search.kind = session_search_kind_t::none;
}

// The kind is still move here, since session_wait resets it only after pondering.
void session_reply_sent(const session_t &session) {
    if (session.search.kind == session_search_kind_t::move && session.search.on_clock)
        note_reply_time(session.game);
}
