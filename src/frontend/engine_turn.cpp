#include "frontend/engine_turn.h"
#include "board/text.h"

#include <cctype>
#include <cstring>
#include <ctime>

#include "board/position.h"
#include "board/zobrist.h"
#include "frontend/fen.h"
#include "frontend/input_probe.h"
#include "frontend/notation.h"
#include "frontend/printers.h"
#include "frontend/protocol.h"
#include "pieces/builder.h"
#include "rules/game_end.h"
#include "search/search.h"
#include "search/time_control.h"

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
    if (think(game, frontend.depth_limit)) {
        print_move(*game, game->move_history[game->history_length - 1]);
        if (game->moves_to_go != 0 && --game->moves_to_go == 0) game->moves_to_go = game->moves_per_control;
        return;
    }
    print_no_move_result(*game);
    frontend.result_claimed = true;
}

// Commands a running search takes without stopping, tested on the command word before the
// handlers' own tests so that no name or path after it reads as one of theirs. A new table size
// waits for the next game: the running search keeps its table.
bool keeps_search_going(const char *text) {
    if (is_ignored_command(text)) return true;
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

void engine_analysis(game_t *game) {
    if (!game->analysing) return;
    game->input_fn = analysis_command_handler;
    analyse(game);
    // Time commands sent during analysis were kept for the games that follow it.
    apply_time_control(game);
}

void engine_turn(game_t *game) {
    if (!frontend.force_mode) {
        game->input_fn = search_command_handler;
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
    if (is("random"))
        random_seed(static_cast<uint32_t>(std::time(nullptr)));
    else if (is("easy"))
        frontend.ponder_enabled = false;
    else if (is("hard"))
        frontend.ponder_enabled = true;
    else if (is("nopost"))
        default_thinking_out = game->thinking_out = nullptr;
    else if (is("post"))
        default_thinking_out = game->thinking_out = protocol_printf;
    else if (text[0] == '?')
        return true;
    else if (is("ping"))
        protocol_printf("pong %s\n", std::strlen(text) > 5 ? text + 5 : "");
    else if (is("otim") || is("result") || is("time")) {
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
