#include "protocol/xboard_turn.h"
#include "board/text.h"

#include <cctype>
#include <chrono>
#include <cstring>
#include <thread>

#include "board/position.h"
#include "protocol/input.h"
#include "protocol/printers.h"
#include "protocol/xboard.h"
#include "search/time_control.h"
#include "session/claims.h"
#include "session/engine.h"
#include "text/fen.h"
#include "text/notation.h"

namespace {

char search_line[MAX_LINE_LENGTH + 1];
// A command that ends the game arrived during the engine's own search: its move is not played.
bool search_move_dropped = false;
// The input ended during analysis.
bool analysis_input_ended = false;

// A move from a square to a square ends in its promotion letter or a space.
void print_move(const game_t &game, move_t m) {
    char buffer[MOVE_TEXT_SIZE];
    const bool padded = !is_drop(m) && !is_castling(m) && !is_promotion(m);
    protocol_printf("move %s%s\n", move_to_coordinates(&game, m, buffer), padded ? " " : "");
}

// A claim as a result line: the result and the rule's reason in braces.
void print_verdict(const game_verdict_t &verdict) {
    protocol_printf("%s {%s}\n", verdict.result, verdict.reason);
}

// The time per move of a person at a terminal who never sent "level", "st" or "time": an answer
// within seconds instead of a search without end. An interface always sends its time control,
// so under one (after "xboard" or "protover") nothing is assumed.
constexpr int CONSOLE_MOVE_TIME_MS = 5000;

// How long the front end waits for input at a time while a search runs: the delay between the
// end of a search and the printing of its move.
constexpr int SEARCH_POLL_MS = 2;

// Serves the input while the session's search runs on its own thread: each line that arrives goes
// to the handler (which reads it), and a true answer stops the search. Once the input is closed
// the engine's own search runs to its end, and pondering stops. A result that was ready at once
// (nothing to search, the clock nearly gone) is answered before any input is read: a command that
// follows a move that ends the game comes after the result.
search_result_t serve_input_during_search(xboard_t &x, bool (*handler)(xboard_t &),
                                          bool stop_at_end_of_input) {
    session_t &session = x.session;
    while (!session_search_done(session)) {
        if (input_at_end()) {
            if (stop_at_end_of_input) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(SEARCH_POLL_MS)); // only its end can come
            continue;
        }
        if (!wait_for_input(SEARCH_POLL_MS, true)) continue;
        // Once stopped, the move comes first: what follows waits for the main loop.
        if (handler(x)) break;
    }
    session_stop(session);
    return session_wait(session);
}

void think_and_answer(xboard_t &x, game_t *game) {
    if (!x.state.interface_seen && !x.session.clock.fixed && !x.session.clock.clock)
        use_fixed_time(game, CONSOLE_MOVE_TIME_MS);
    if (x.session.nodes_per_second >= 0 && x.session.seconds_per_move == 0) {
        protocol_printf("telluser Warning: specifying NPS without fixed time per move is not implemented\n");
        game->node_limit = static_cast<uint64_t>(x.session.nodes_per_second);
    }
    if (x.state.result_claimed) return;
    if (game_verdict_t verdict; bare_king_verdict(*game, verdict)) {
        print_verdict(verdict);
        x.state.result_claimed = true;
        return;
    }
    game->pondering = false;
    game->ponder_move = 0;
    search_move_dropped = false;
    session_think(x.session, x.session.depth_limit);
    const search_result_t result = serve_input_during_search(x, search_command_handler, false);
    // The command that stopped the search is carried out by the main loop, as if the engine had
    // not begun to think.
    if (search_move_dropped) return;
    if (!result.found) {
        print_verdict(no_move_verdict(*game));
        x.state.result_claimed = true;
        return;
    }
    make_move(*game, result.best);
    game->ponder_move = result.ponder;
    print_move(*game, result.best);
    session_reply_sent(x.session);
    if (game->moves_to_go != 0 && --game->moves_to_go == 0) game->moves_to_go = game->moves_per_control;
}

// Commands a running search takes without stopping, tested on the command word before the
// handlers' own tests so that no name or path after it reads as one of theirs. A new table size
// waits for the next game: the running search keeps its table; a new number of cores waits for
// the next search.
bool keeps_search_going(xboard_t &x, const char *text) {
    if (is_ignored_command(text)) return true;
    if (has_command_word(text, "cores")) {
        read_cores(text);
        return true;
    }
    if (!has_command_word(text, "memory")) return false;
    if (const int entries = read_table_memory(text)) x.session.tt_entries = entries;
    return true;
}

} // namespace

void print_hint(const game_t *game) {
    if (!game || !game->ponder_move) return;
    char buffer[MOVE_TEXT_SIZE];
    protocol_printf("Hint: %s\n", move_to_interface_text(*game, game->ponder_move, buffer));
}

namespace {

// Carries out a command that changes nothing of a search that pondering or analysis runs (a
// setting for later searches, a question, the thinking output), while the search goes on; false
// for any other command. The game's position is not changed.
bool serve_beside_search(xboard_t &x, game_t *game, const char *text) {
    if (keeps_search_going(x, text)) return true;
    auto is = [&](const char *word) { return has_command_word(text, word); };
    if (is("ping")) {
        // The commands before it have been carried out: nothing waits for the search.
        protocol_printf("pong %s\n", std::strlen(text) > 5 ? text + 5 : "");
        return true;
    }
    if (is("nopost") || is("post")) {
        const printer_t out = text[0] == 'n' ? nullptr : protocol_printf;
        session_set_thinking_out(x.session, out);
        return true;
    }
    if (is("hint")) {
        print_hint(game);
        return true;
    }
    return is("put") || is(".") || handle_setting_during_search(x, text);
}

// Thinks on the opponent's time with the expected reply made, until a command arrives that
// changes what the engine does: the opponent's move, a new position, "force" and the like stop
// the search and go to the main loop; commands that change nothing of it ("time", "ping", "lift",
// "post"...) are carried out while it goes on. The expected reply comes from the table's line: it
// is played only when it is legal here.
void ponder(xboard_t &x, game_t *game) {
    session_t &session = x.session;
    if (!session_ponder(session)) return;
    const move_t expected = game->ponder_move;
    serve_input_during_search(x, ponder_command_handler, true);
    // The limits of the next move as the commands set them, those that came while pondering too.
    apply_time_control(x, game);
    // A search that ended by itself leaves nothing to ponder on until the opponent moves.
    game->ponder_move = input_pending() ? expected : 0;
}

// Reads the next line for the analysis loop: at once while its search runs, or waiting without a
// limit once the search has ended by itself. True when the line changes what is analysed; it is
// then kept in search_line for carry_out_analysis_command.
bool next_analysis_command(xboard_t &x) {
    return wait_for_input(session_search_done(x.session) ? -1 : SEARCH_POLL_MS, true) &&
           analysis_command_handler(x);
}

// A command that changes what is analysed, with the search stopped.
void carry_out_analysis_command(xboard_t &x, game_t *game) {
    const char *text = search_line;
    // The input ended: no command can end analysis any more, so it ends here and the main loop
    // meets the end of input.
    if (analysis_input_ended) {
        game->analysing = false;
        return;
    }
    auto is = [&](const char *word) { return has_command_word(text, word); };
    if (handle_setting_in_analysis(x, text)) return;
    if (is("undo") || is("remove")) {
        for (int n = is("undo") ? 1 : 2; n > 0 && game->history_length > 0; n--) take_back(*game);
        return;
    }
    if (is("new")) {
        new_game(game, x.session.tt_entries);
        return;
    }
    // A result ends the game, and with it its analysis.
    if (is("exit") || is("result")) {
        game->analysing = false;
        return;
    }
    if (is("setboard")) {
        const char *space = std::strchr(text, ' ');
        if (space) set_position_from_interface(game, skip_blanks(space));
        return;
    }
    // Another variant is another game, which the main loop builds once this one's search has
    // ended; its analysis starts from the new start position.
    if (is("variant")) {
        game->analysing = false;
        x.state.analysis_resumes = true;
        defer_input_line(text);
        return;
    }
    if (std::strcmp(text, "quit") == 0) quit_program(x);
    play_user_move(game, text);
}

} // namespace

// Analysis searches until a command changes what it searches. Commands that change nothing of the
// search are carried out while it goes on; any other stops it, is carried out, and the search
// starts again on the position it leaves while analysis goes on.
void engine_analysis(xboard_t &x, game_t *game) {
    if (!game->analysing) return;
    session_t &session = x.session;
    while (game->analysing) {
        session_analyse(session);
        while (!next_analysis_command(x)) {}
        session_stop(session);
        game->ponder_move = session_wait(session).ponder;
        carry_out_analysis_command(x, game);
    }
    session_end_analysis(session);
    // Time commands sent during analysis were kept for the games that follow it.
    apply_time_control(x, game);
}

void engine_turn(xboard_t &x, game_t *game) {
    if (!x.state.force_mode) {
        if (game->board.side_to_move == x.state.engine_side) {
            if (!x.state.waits_after_undo) think_and_answer(x, game);
        } else if (x.session.ponder_enabled && game->ponder_move) {
            ponder(x, game);
        }
    }
    engine_analysis(x, game);
}

bool search_command_handler(xboard_t &x) {
    if (!fresh_input_pending()) return false;
    if (!read_fresh_input_line(search_line, sizeof search_line)) return false;
    strip_trailing_blanks(search_line);
    const char *text = skip_blanks(search_line);
    if (keeps_search_going(x, text)) return false;
    auto is = [&](const char *word) { return has_command_word(text, word); };
    // The search's random ordering term draws from the generator: a new seed waits for the move.
    if (is("random"))
        defer_input_line(text);
    else if (is("easy"))
        x.session.ponder_enabled = false;
    else if (is("hard"))
        x.session.ponder_enabled = true;
    else if (is("nopost")) {
        session_set_thinking_out(x.session, nullptr);
    } else if (is("post")) {
        session_set_thinking_out(x.session, protocol_printf);
    } else if (text[0] == '?')
        return true;
    else if (is("force") || std::strcmp(text, "new") == 0 || is("variant")) {
        // The interface ends the game: the move is not wanted, and the command must not wait
        // for it. The main loop carries it out once the search has stopped.
        search_move_dropped = true;
        defer_input_line(text);
        return true;
    } else if (is("ping")) {
        // A pong says that every earlier command has been carried out: after commands that wait
        // for the move, it waits too.
        if (deferred_input_pending())
            defer_input_line(text);
        else
            protocol_printf("pong %s\n", std::strlen(text) > 5 ? text + 5 : "");
    } else if (is("otim") || is("result") || is("time")) {
    } else if (std::strcmp(text, "quit") == 0)
        quit_program(x);
    else if (*text)
        defer_input_line(text); // for the main loop once the move is made
    return false;
}

bool analysis_command_handler(xboard_t &x) {
    game_t *game = x.session.game;
    if (!fresh_input_pending()) return false;
    // Once the input is closed no command can come: analysis ends (carry_out_analysis_command).
    analysis_input_ended = !read_fresh_input_line(search_line, sizeof search_line);
    if (analysis_input_ended) return true;
    strip_trailing_blanks(search_line);
    const char *text = skip_blanks(search_line);
    if (text != search_line) std::memmove(search_line, text, std::strlen(text) + 1);
    text = search_line;
    auto is = [&](const char *word) { return has_command_word(text, word); };
    if (!*text) return false;
    if (is("lift")) {
        lift_in_current_position(x, text);
        return false;
    }
    if (is("easy") || is("hard")) {
        x.session.ponder_enabled = text[0] == 'h';
        return false;
    }
    if (is("bk") || serve_beside_search(x, game, text)) return false;
    // "force" is in force already.
    if (is("force") || is("computer")) return false;
    return true;
}

bool ponder_command_handler(xboard_t &x) {
    game_t *game = x.session.game;
    if (!fresh_input_pending()) return false;
    if (!read_fresh_input_line(search_line, sizeof search_line)) return true;
    strip_trailing_blanks(search_line);
    const char *text = skip_blanks(search_line);
    // The interface shows the position before the expected reply; "?" has no move to hurry.
    if (has_command_word(text, "lift")) {
        lift_in_shown_position(x, text);
        return false;
    }
    if (has_command_word(text, "hard") || text[0] == '?' || serve_beside_search(x, game, text)) return false;
    defer_input_line(text); // for the main loop, once pondering has stopped
    return true;
}
