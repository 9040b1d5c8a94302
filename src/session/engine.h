// The session's search: the engine's move, pondering on the expected reply and analysis of the
// session's game, each started here, run on the search's own thread and stopped or waited for
// here, with the result of the search and nothing of any protocol's text. Each protocol starts
// the search it needs, goes on reading its input meanwhile and prints the result its own way.
#pragma once

#include "search/search.h"
#include "session/session.h"

// The printer of the thinking lines of the session's games from now on, of the game in play and
// of its running search too; none prints none.
void session_set_thinking_out(session_t &session, printer_t out);

// Starts the search of the engine's move in the game's position, within the game's limits and
// depth_limit iterations. A position with nothing to search (the game over by its rules, no legal
// move) and a clock too nearly gone for a search are answered at once: the result is ready.
void session_think(session_t &session, int depth_limit);

// Plays the expected reply and starts a search without limits behind it. False (nothing started,
// the expected reply forgotten) when the reply is not legal here.
bool session_ponder(session_t &session);

// Starts a search of the game's position without limits, which only a stop ends.
void session_analyse(session_t &session);

// True once the search has ended by itself or been stopped, or its result was ready at once;
// true too when no search runs.
bool session_search_done(const session_t &session);
bool session_searching(const session_t &session);

// Asks the running search to end as soon as it can; it keeps the best move found so far.
void session_stop(session_t &session);

// Waits for the search and returns its result (a search of the engine's move that found nothing
// to search says so with `found` false). Pondering takes the expected reply back and gives the
// game its own time check again; analysis keeps its settings for the next analysis search until
// session_end_analysis.
search_result_t session_wait(session_t &session);

// Analysis is over: the game gets its own time check again.
void session_end_analysis(session_t &session);

// The answer to a search of the engine's move has gone out: a reply searched on a running clock
// records how long it took beyond its allotment, which the clocks that follow keep back.
void session_reply_sent(const session_t &session);
