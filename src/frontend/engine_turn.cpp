#include "frontend/engine_turn.h"
#include "board/text.h"

#include <cctype>
#include <chrono>
#include <cstring>
#include <thread>

#include "board/position.h"
#include "board/zobrist.h"
#include "frontend/fen.h"
#include "frontend/input_probe.h"
#include "frontend/notation.h"
#include "frontend/printers.h"
#include "frontend/protocol.h"
#include "pieces/builder.h"
#include "rules/game_end.h"
#include "rules/movegen.h"
#include "search/search.h"
#include "search/time_control.h"
#include "search/workers.h"

namespace {

char search_line[MAX_LINE_LENGTH + 1];

// A move from a square to a square ends in its promotion letter or a space.
void print_move(const game_t &game, move_t m) {
    char buffer[MOVE_TEXT_SIZE];
    const bool padded = !is_drop(m) && !is_castling(m) && !is_promotion(m);
    protocol_printf("move %s%s\n", move_to_coordinates(&game, m, buffer), padded ? " " : "");
}

// The result of a game whose side to move has no move, worded as the variant scores it: a side
// that is mated or stalemated may lose, draw or even win, depending on the variant's rules.
void print_no_move_result(const game_t &game) {
    const int stm = game.board.side_to_move;
    if (game.root_in_check) {
        const int s = game.checkmate_score;
        if (s < 0)
            protocol_printf("%s\n", stm == BLACK ? "1-0 {White mates}" : "0-1 {Black mates}");
        else if (s > 0)
            protocol_printf("%s\n",
                            stm == WHITE ? "1-0 {White is mated and wins}" : "0-1 {Black is mated and wins}");
        else
            protocol_printf("1/2-1/2 {Checkmate}\n");
        return;
    }
    if (fifty_count(game) > 99) {
        protocol_printf("1/2-1/2 {Draw by 50 move rule}\n");
        return;
    }
    if (count_repetitions(game) > 2) {
        // Under the perpetual-check rule the side to move that kept checking has lost.
        if ((game.board.rule_flags & RULE_PERPETUAL_CHECK) &&
            perpetual_check_score(game, game.check_history[game.history_length]) < 0)
            protocol_printf("%s\n", stm == WHITE ? "0-1 {White checks perpetually}"
                                                 : "1-0 {Black checks perpetually}");
        else
            protocol_printf("1/2-1/2 {Draw by repetition rule}\n");
        return;
    }
    const int s = game.stalemate_score;
    if (s == 0)
        protocol_printf("1/2-1/2 {Stalemate}\n");
    else if ((s < 0) == (stm == BLACK))
        protocol_printf("1-0 {Stalemate}\n");
    else
        protocol_printf("0-1 {Stalemate}\n");
}

// Under the bare-king rule a side left with royal pieces only, after its own move, has lost.
bool claim_bare_king(const game_t &game) {
    const board_t &b = game.board;
    if (game.loneking_score == 0) return false;
    const int stm = b.side_to_move;
    const bool other_bare = (b.colour_bb[1 - stm] & ~b.royal_bb) == 0;
    const bool own_bare = (b.colour_bb[stm] & ~b.royal_bb) == 0;
    if (!other_bare || own_bare) return false;
    protocol_printf("%s\n", stm == WHITE ? "1-0 {Bare king}" : "0-1 {Bare king}");
    return true;
}

// The time per move of a person at a terminal who never sent "level", "st" or "time": an answer
// within seconds instead of a search without end. An interface always sends its time control,
// so under one (after "xboard" or "protover") nothing is assumed.
constexpr int CONSOLE_MOVE_TIME_MS = 5000;

// True when the search would answer at once that there is no move: the game is over by the
// fifty-move rule or by repetition, or the side to move has no legal move.
bool nothing_to_search(game_t &game) {
    if (fifty_count(game) > 99 || count_repetitions(game) > 2) return true;
    ensure_history_room(game, 1);
    move_list_t list;
    const bool wide = game.board.wide;
    if (wide)
        generate_moves<u128>(list, game.board, game.board.side_to_move);
    else
        generate_moves<uint64_t>(list, game.board, game.board.side_to_move);
    for (int i = 0; i < list.count; i++)
        if (wide ? is_legal_move<u128>(game, list.moves[i]) : is_legal_move<uint64_t>(game, list.moves[i]))
            return false;
    return true;
}

// How long the front end waits for input at a time while a search runs: the delay between the
// end of a search and the printing of its move.
constexpr int SEARCH_POLL_MS = 2;

// Runs the search on its own thread while this one serves the input. With a handler, each line
// that arrives goes to it (the handler reads it) and a true answer stops the search; without one
// the search stops as soon as input waits, and the input is left for the main loop.
search_result_t search_serving_input(game_t *game, int depth_limit, bool (*handler)(game_t *)) {
    // Nothing to search is answered at once, before any input is read: a command that follows a
    // move that ends the game comes after the result.
    if (nothing_to_search(*game)) return think(game, depth_limit);
    // With the clock nearly gone any search would cost more than the time left.
    if (clock_nearly_gone(game)) return instant_reply(game);
    search_start(game, depth_limit);
    while (!search_finished()) {
        if (input_at_end()) {
            if (!handler) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(SEARCH_POLL_MS)); // only its end can come
            continue;
        }
        if (!wait_for_input(SEARCH_POLL_MS, handler != nullptr)) continue;
        // Once stopped, the move comes first: what follows waits for the main loop.
        if (!handler || handler(game)) break;
    }
    search_stop();
    return search_wait();
}

void think_and_answer(game_t *game) {
    if (!frontend.interface_seen && !frontend.clock.fixed && !frontend.clock.clock)
        use_fixed_time(game, CONSOLE_MOVE_TIME_MS);
    if (frontend.nodes_per_second >= 0 && frontend.seconds_per_move == 0) {
        protocol_printf("telluser Warning: specifying NPS without fixed time per move is not implemented\n");
        game->node_limit = static_cast<uint64_t>(frontend.nodes_per_second);
    }
    if (frontend.result_claimed) return;
    if (claim_bare_king(*game)) {
        frontend.result_claimed = true;
        return;
    }
    game->pondering = false;
    game->ponder_move = 0;
    const search_result_t result = search_serving_input(game, frontend.depth_limit, search_command_handler);
    if (!result.found) {
        print_no_move_result(*game);
        frontend.result_claimed = true;
        return;
    }
    make_move(*game, result.best);
    game->ponder_move = result.ponder;
    print_move(*game, result.best);
    if (game->moves_to_go != 0 && --game->moves_to_go == 0) game->moves_to_go = game->moves_per_control;
}

// Commands a running search takes without stopping, tested on the command word before the
// handlers' own tests so that no name or path after it reads as one of theirs. A new table size
// waits for the next game: the running search keeps its table; a new number of cores waits for
// the next search.
bool keeps_search_going(const char *text) {
    if (is_ignored_command(text)) return true;
    if (has_command_word(text, "cores")) {
        read_cores(text);
        return true;
    }
    if (!has_command_word(text, "memory")) return false;
    if (const int entries = read_table_memory(text)) frontend.tt_entries = entries;
    return true;
}

} // namespace

void print_hint(const game_t *game) {
    if (!game || !game->ponder_move) return;
    char buffer[MOVE_TEXT_SIZE];
    protocol_printf("Hint: %s\n", move_to_text(game->ponder_move, buffer));
}

namespace {

// Thinks on the opponent's time with the expected reply made, until input arrives. The expected
// reply comes from the table's line: it is played only when it is legal here.
void ponder(game_t *game) {
    const move_t expected = game->ponder_move;
    const bool legal =
        game->board.wide ? is_legal_move<u128>(*game, expected) : is_legal_move<uint64_t>(*game, expected);
    if (!legal) {
        game->ponder_move = 0;
        return;
    }
    const uint64_t node_limit = game->node_limit;
    const time_check_fn_t time_check = game->time_check_fn;
    game->node_limit = 0;
    game->time_check_fn = nullptr;
    game->pondering = true;
    ensure_history_room(*game, 2 * MAX_PLY + 8);
    make_move(*game, expected);
    search_serving_input(game, SEARCH_MAX_ITERATIONS, nullptr);
    unmake_move(*game);
    game->time_check_fn = time_check;
    game->pondering = false;
    game->node_limit = node_limit;
    // A search that ended by itself leaves nothing to ponder on until the opponent moves.
    game->ponder_move = input_pending() ? expected : 0;
}

} // namespace

// Analysis searches until a command arrives; the command is obeyed with the search stopped, and
// the search starts again on the position it leaves while analysis goes on.
void engine_analysis(game_t *game) {
    if (!game->analysing) return;
    const uint64_t node_limit = game->node_limit;
    const time_check_fn_t time_check = game->time_check_fn;
    game->pondering = true;
    game->node_limit = 0;
    game->time_check_fn = nullptr;
    while (game->analysing) {
        search_start(game, SEARCH_MAX_ITERATIONS);
        while (!search_finished() && !wait_for_input(SEARCH_POLL_MS, true)) {}
        search_stop();
        game->ponder_move = search_wait().ponder;
        wait_for_input(-1, true);
        analysis_command_handler(game);
    }
    game->time_check_fn = time_check;
    game->pondering = false;
    game->ponder_move = 0;
    game->node_limit = node_limit;
    // Time commands sent during analysis were kept for the games that follow it.
    apply_time_control(game);
}

void engine_turn(game_t *game) {
    if (!frontend.force_mode) {
        if (game->board.side_to_move == frontend.engine_side)
            think_and_answer(game);
        else if (frontend.ponder_enabled && game->ponder_move)
            ponder(game);
    }
    engine_analysis(game);
}

bool search_command_handler(game_t *game) {
    if (!fresh_input_pending()) return false;
    if (!read_fresh_input_line(search_line, sizeof search_line)) return false;
    strip_trailing_blanks(search_line);
    const char *text = skip_blanks(search_line);
    if (keeps_search_going(text)) return false;
    auto is = [&](const char *word) { return has_command_word(text, word); };
    // The search's random ordering term draws from the generator: a new seed waits for the move.
    if (is("random"))
        defer_input_line(text);
    else if (is("easy"))
        frontend.ponder_enabled = false;
    else if (is("hard"))
        frontend.ponder_enabled = true;
    else if (is("nopost")) {
        default_thinking_out = game->thinking_out = nullptr;
        search_set_thinking_out(nullptr);
    } else if (is("post")) {
        default_thinking_out = game->thinking_out = protocol_printf;
        search_set_thinking_out(protocol_printf);
    } else if (text[0] == '?')
        return true;
    else if (is("ping")) {
        // A pong says that every earlier command has been carried out: after commands that wait
        // for the move, it waits too.
        if (deferred_input_pending())
            defer_input_line(text);
        else
            protocol_printf("pong %s\n", std::strlen(text) > 5 ? text + 5 : "");
    } else if (is("otim") || is("result") || is("time")) {
    } else if (std::strcmp(text, "quit") == 0)
        quit_program();
    else if (*text)
        defer_input_line(text); // for the main loop once the move is made
    return false;
}

bool analysis_command_handler(game_t *game) {
    if (!fresh_input_pending()) return false;
    // Analysis runs until a command ends it; once the input is closed none can come, so it ends
    // here and the main loop meets the end of input.
    if (!read_fresh_input_line(search_line, sizeof search_line)) {
        game->analysing = false;
        return true;
    }
    strip_trailing_blanks(search_line);
    const char *text = skip_blanks(search_line);
    if (keeps_search_going(text)) return false;
    auto is = [&](const char *word) { return has_command_word(text, word); };
    if (is("lift")) {
        lift_in_current_position(text);
        return false;
    }
    if (is("put")) return false;
    // Settings that keep their meaning while analysing; a "ping" must be answered here, or an
    // interface waiting for its "pong" stalls.
    if (is("ping")) {
        protocol_printf("pong %s\n", std::strlen(text) > 5 ? text + 5 : "");
        return false;
    }
    if (is("nopost") || is("post")) {
        default_thinking_out = game->thinking_out = text[0] == 'n' ? nullptr : protocol_printf;
        return false;
    }
    if (is("easy") || is("hard")) {
        frontend.ponder_enabled = text[0] == 'h';
        return false;
    }
    if (handle_setting_in_analysis(text)) return false;
    if (is("undo") || is("remove")) {
        for (int n = is("undo") ? 1 : 2; n > 0 && game->history_length > 0; n--) take_back(*game);
        return true;
    }
    if (is("new")) {
        new_game(game);
        return true;
    }
    // A result ends the game, and with it its analysis.
    if (is("exit") || is("result")) {
        game->analysing = false;
        return true;
    }
    if (is("setboard")) {
        const char *space = std::strchr(text, ' ');
        if (space) set_position_from_interface(game, skip_blanks(space));
        return true;
    }
    // Another variant is another game, which the main loop builds once this one's search has
    // ended; its analysis starts from the new start position.
    if (is("variant")) {
        game->analysing = false;
        frontend.analysis_resumes = true;
        defer_input_line(text);
        return true;
    }
    if (text[0] == '.') return false;
    if (is("hint")) {
        print_hint(game);
        return false;
    }
    if (is("bk")) return false;
    if (std::strcmp(text, "quit") == 0) quit_program();
    if (!*text) return true;
    if (parse_user_move(game, text)) return true;
    protocol_printf("Illegal move: %s\n", text);
    return false;
}
