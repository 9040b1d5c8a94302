// The main loop and the interface commands.
#include "protocol/xboard.h"
#include "board/text.h"

#include <algorithm>
#include <cctype>
#include <csignal>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <unistd.h>

#include "board/play.h"
#include "board/zobrist.h"
#include "eval/evaluate.h"
#include "pieces/builder.h"
#include "protocol/input.h"
#include "protocol/printers.h"
#include "protocol/version.h"
#include "protocol/xboard_turn.h"
#include "rules/game_end.h"
#include "rules/movegen.h"
#include "rules/perft.h"
#include "search/time_control.h"
#include "search/workers.h"
#include "session/engine.h"
#include "text/board_display.h"
#include "text/fen.h"
#include "text/notation.h"
#include "variants/variant_file.h"

namespace {

// What the loop does after a row's effect.
enum class after_t { engine_turn, next_line, quit };

using handler_t = after_t (*)(xboard_t &x, const char *text);

enum class test_t { equals, first_char, command_word, ignored_command };

struct row_t {
    test_t test;
    const char *word;
    const char *alternative; // a second command word that also matches, or null
    handler_t handler;
};

const char *after(const char *text, size_t n) {
    return std::strlen(text) > n ? text + n : text + std::strlen(text);
}

int read_int_after(const char *text, size_t n, int fallback) {
    int value = fallback;
    std::sscanf(after(text, n), "%d", &value);
    return value;
}

// A time field: a plain decimal number (digits and at most one point, as in "0.5", "30" or
// "00.5"), read from p up to the first character that is not part of it. Signs, exponents, "nan",
// "inf" and hexadecimal numbers are refused. The value saturates far above any clock.
bool read_time_number(const char *&p, double &value) {
    const char *start = p;
    bool digits = false, point = false;
    for (; std::isdigit(static_cast<unsigned char>(*p)) || (*p == '.' && !point); p++) {
        if (*p == '.')
            point = true;
        else
            digits = true;
    }
    if (!digits) {
        p = start;
        return false;
    }
    value = std::min(std::strtod(start, nullptr), 1e12);
    return true;
}

bool at_field_end(const char *p) { return *p == '\0' || is_blank(*p); }

// Milliseconds of value units of unit_ms each, bounded by MAX_TIME_MS.
int time_ms(double value, double unit_ms) {
    return static_cast<int>(std::min(value * unit_ms + 0.5, double(MAX_TIME_MS)));
}

// What is kept back from a clock the interface sends, for its own delays: 200 ms, but a tenth of
// a clock shorter than two seconds, so that a short clock is still used.
int interface_reserve(int ms) { return std::min(200, ms / 10); }

// "memory" gets at most this share (a quarter) of the machine's physical memory.
constexpr uint64_t TABLE_SHARE_OF_MEMORY = 4;

// ---- Features and options ----------------------------------------------------------------------

void print_fairy_combo() {
    std::string line = FAIRY_COMBO_START;
    for (const char *name : BUILT_IN_FAIRY_CHOICES) {
        if (name != BUILT_IN_FAIRY_CHOICES[0]) line += "/// ";
        line += name;
        line += " ";
    }
    for (const std::string &name : variant_file_state.names) {
        line += "/// ";
        line += name;
        line += " ";
    }
    line += "\"\n";
    write_stdout(line.data(), line.size());
}

// The board sizes of the file's variants that the variants feature does not name already
// ("9x9+0_fairy"), so that the interface lets a fairy game have them.
std::vector<std::string> file_board_sizes;
// The variants feature as last announced: a new file announces it again only when it changed.
std::string announced_variants;

std::string variants_feature() {
    std::string list =
        "normal,berolina,spartan,amazon,knightmate,maharaja,makruk,shatranj,fischerandom,seirawan,"
        "capablanca,gothic,10x8+0_janus,caparandom,courier,xiangqi,grand,10x8+0_fairy,10x10+0_fairy,"
        "8x8+2_fairy,fairy,janus";
    for (const std::string &size : file_board_sizes) {
        list += ',';
        list += size;
    }
    std::string line = "feature variants=\"";
    line += list;
    line += "\"\n";
    return line;
}

void rename_squares_for_interface();

// Builds every variant of the file once: those that cannot be built are not offered (the user is
// told why: through the interface when `tell` is set, else on standard error, as at start-up
// before any interface listens), and the board sizes of the others are collected for the
// variants feature. Building rewrites the process-wide tables, so a game in play has its
// variant's tables built again (a file variant from the file and name it was built from).
void check_file_variants(xboard_t &x, bool tell, const std::string &played_path = {},
                         const std::string &played_name = {}) {
    file_board_sizes.clear();
    std::vector<std::string> &names = variant_file_state.names;
    const std::string chosen =
        variant_file_state.index >= 0 && static_cast<size_t>(variant_file_state.index) < names.size()
            ? names[static_cast<size_t>(variant_file_state.index)]
            : std::string();
    std::vector<std::string> offered;
    const printer_t report = variant_file_state.report_out;
    if (!tell) variant_file_state.report_out = nullptr;
    for (const std::string &name : names) {
        game_t *game = build_file_variant(variant_file_state.path.c_str(), name.c_str());
        if (!game) {
            (tell ? telluser_printf : stderr_printf)(
                "Warning: variant '%s' cannot be built and is not offered\n", name.c_str());
            continue;
        }
        offered.push_back(name);
        std::string size = std::to_string(geometry.board_files);
        size += 'x';
        size += std::to_string(geometry.board_ranks);
        size += "+0_fairy";
        const bool named = size == "10x8+0_fairy" || size == "10x10+0_fairy" || size == "8x8+0_fairy";
        if (!named &&
            std::find(file_board_sizes.begin(), file_board_sizes.end(), size) == file_board_sizes.end())
            file_board_sizes.push_back(size);
        free_game(game);
    }
    variant_file_state.report_out = report;
    names = offered;
    const auto at = std::find(names.begin(), names.end(), chosen);
    variant_file_state.index = at == names.end() ? 0 : static_cast<int>(at - names.begin());
    if (x.session.game && x.session.current_variant) {
        // The castling of a set-up position lives in the tables too: keep it.
        const auto saved = geometry;
        variant_file_state.report_out = nullptr;
        game_t *again = x.session.current_variant == file_variant && !played_name.empty()
                            ? build_file_variant(played_path.c_str(), played_name.c_str())
                            : x.session.current_variant();
        variant_file_state.report_out = report;
        if (again) free_game(again);
        std::memcpy(geometry.castle_king_to, saved.castle_king_to, sizeof saved.castle_king_to);
        std::memcpy(geometry.castle_king_path, saved.castle_king_path, sizeof saved.castle_king_path);
        std::memcpy(geometry.castle_empty, saved.castle_empty, sizeof saved.castle_empty);
        std::memcpy(geometry.castle_origin, saved.castle_origin, sizeof saved.castle_origin);
        geometry.castle_short_text = saved.castle_short_text;
        geometry.castle_long_text = saved.castle_long_text;
        rename_squares_for_interface();
    }
}

void option_variant_file(xboard_t &x, const char *text) {
    std::string value = after(text, 34);
    size_t start = value.find_first_not_of(" \t\r\n\v\f");
    size_t end = value.find_last_not_of(" \t\r\n\v\f");
    value = start == std::string::npos ? std::string() : value.substr(start, end - start + 1);
    // What the interface was told, or would have been by "protover".
    const std::string before = announced_variants.empty() ? variants_feature() : announced_variants;
    const variant_file_state_t &state = variant_file_state;
    const std::string played_path = state.path;
    const std::string played_name = state.index >= 0 && static_cast<size_t>(state.index) < state.names.size()
                                        ? state.names[static_cast<size_t>(state.index)]
                                        : std::string();
    variant_file_state.path = value;
    variant_file_state.has_path = true;
    variant_file_state.names.clear();
    // The interface offers the names that follow; the user should know why there are none.
    if (!scan_variant_names(value))
        telluser_printf("Warning: cannot read variant file '%s'\n", value.c_str());
    else if (variant_file_state.names.empty())
        telluser_printf("Warning: no variants in file '%s'\n", value.c_str());
    check_file_variants(x, true, played_path, played_name);
    if (variants_feature() != before) {
        announced_variants = variants_feature();
        protocol_printf("%s", announced_variants.c_str());
    }
    protocol_printf("feature option=\"Variant fairy selects -reset\"\n");
    print_fairy_combo();
    protocol_printf("feature done=1\n");
}

// The play's numbers take effect from the next search on.
void option_play(const char *value) {
    std::string name = value;
    name.erase(name.find_last_not_of(" \t\r\n\v\f") + 1);
    play_t play = current_play();
    if (!parse_play(name.c_str(), play)) {
        telluser_printf("Warning: unknown play '%s', still playing %s\n", name.c_str(),
                        play_name(current_play()));
        return;
    }
    select_play(play);
}

void option_fairy_selects(xboard_t &x, const char *text) {
    const char *value = after(text, 28);
    variant_constructor_t previous = x.state.fairy_variant;
    // A name of the file's own is the file's variant, even where it holds a built-in word.
    const char *name = after(text, 29);
    auto &names = variant_file_state.names;
    for (size_t i = 0; i < names.size(); i++)
        if (names[i] == name) {
            variant_file_state.index = static_cast<int>(i);
            x.state.fairy_variant = file_variant;
            return;
        }
    if (std::strstr(value, "Normal"))
        x.state.fairy_variant = variant_normal;
    else if (std::strstr(value, "Maharaja"))
        x.state.fairy_variant = variant_maharaja;
    else if (std::strstr(value, "Amazon"))
        x.state.fairy_variant = variant_amazon;
    else if (std::strstr(value, "Pocket Knight"))
        x.state.fairy_variant = variant_pocket_knight;
    else if (std::strstr(text, "Indian Grand"))
        x.state.fairy_variant = variant_indian_grand;
    else if (std::strstr(text, "Grand"))
        x.state.fairy_variant = variant_grand;
    else {
        x.state.fairy_variant = variant_normal;
        telluser_printf("Warning: could not find variant '%s'\n", name);
        if (x.session.current_variant == previous) x.session.current_variant = x.state.fairy_variant;
    }
}

void option_seirawan_selects(xboard_t &x, const char *text) {
    const char *value = after(text, 31);
    if (std::strstr(value, "None"))
        x.state.seirawan_variant = nullptr;
    else if (std::strstr(value, "Pocket Knight"))
        x.state.seirawan_variant = variant_pocket_knight;
    else if (std::strstr(value, "Burmese"))
        x.state.seirawan_variant = variant_burmese;
    else
        x.state.seirawan_variant = nullptr;
}

// ---- Games -------------------------------------------------------------------------------------

// Copies the time control into the game and installs its time check.
void apply_clock(xboard_t &x, game_t *game) { install_clock(x.session.clock, game); }

// The game whose clock fields a time command sets now: none while it is analysed, since analysis
// runs without limits; the time control reaches it when analysis ends (apply_time_control).
game_t *clocked_game(xboard_t &x) {
    return x.session.game && !x.session.game->analysing ? x.session.game : nullptr;
}

void set_node_limit(xboard_t &x, uint64_t limit) {
    x.session.clock.node_limit = limit;
    if (game_t *game = clocked_game(x)) game->node_limit = limit;
}

// The node limit of "nps" under "st": the nodes of the fixed time per move.
uint64_t fixed_time_node_limit(xboard_t &x) {
    return static_cast<uint64_t>(double(std::max(x.session.nodes_per_second, 0)) *
                                 x.session.seconds_per_move);
}

// Boards with more than 9 ranks name their ranks from 0, one character each ('0' + rank: the
// eleventh rank is ':'), as the interface does; moves are read the same way.
void rename_squares_for_interface() {
    if (geometry.board_ranks <= 9) return;
    for (int r = 0; r < geometry.board_ranks; r++)
        for (int f = 0; f < geometry.board_files; f++) {
            int s = f + r * geometry.board_files;
            std::snprintf(geometry.square_name[s], sizeof geometry.square_name[s], "%c%c", 'a' + f, '0' + r);
        }
}

// Builds and prepares a game of the current variant; false (and no game) when it cannot be built.
// "new" and "variant" announce the start position with a "setup" line; "setboard" brings its own.
bool create_current_game(xboard_t &x, bool announce = true) {
    release_game(x);
    x.session.game = x.session.current_variant ? x.session.current_variant() : nullptr;
    if (!x.session.game) {
        protocol_printf("telluser Could not initialise game!\n");
        return false;
    }
    new_game(x.session.game, x.session.tt_entries);
    game_t *game = x.session.game;
    game->thinking_out = x.session.thinking_out;
    game->error_out = x.session.error_out;
    apply_clock(x, game);
    game->moves_to_go = game->moves_per_control;
    if (announce && !game->xboard_pieces.empty() && !game->start_fen.empty()) {
        // A file variant's board size goes with its pieces, so that the interface sets up a board of
        // that size for the variant "fairy" without being told it by hand.
        const std::string &pieces = game->xboard_pieces;
        if (x.session.current_variant == file_variant && pieces.back() == ')')
            protocol_printf("setup %s %dx%d+0_fairy %s\n", pieces.c_str(), geometry.board_files,
                            geometry.board_ranks, game->start_fen.c_str());
        else
            protocol_printf("setup %s %s\n", pieces.c_str(), game->start_fen.c_str());
    }
    if (announce && !game->xboard_piece_lines.empty())
        protocol_printf("%s", game->xboard_piece_lines.c_str());
    rename_squares_for_interface();
    return true;
}

after_t start_new_game(xboard_t &x) {
    if (!create_current_game(x)) return after_t::next_line;
    x.session.depth_limit = 60;
    x.session.nodes_per_second = -1;
    x.state.engine_side = BLACK;
    x.state.force_mode = false;
    return after_t::engine_turn;
}

namespace {

// The words a variant name is searched for, in the order they are tried: the first word found in
// the name chooses. "seirawan" and "fairy" play the variant their option chose (no constructor here).
struct variant_word_t {
    const char *word;
    variant_constructor_t constructor;
};
const variant_word_t variant_words[] = {
    {"normal", variant_normal},         {"fischerandom", variant_fischerandom},
    {"berolina", variant_berolina},     {"pocketknight", variant_pocket_knight},
    {"amazon", variant_amazon},         {"spartan", variant_spartan},
    {"knightmate", variant_knightmate}, {"maharaja", variant_maharaja},
    {"makruk", variant_makruk},         {"seirawan", nullptr},
    {"burmese", variant_burmese},       {"shatranj", variant_shatranj},
    {"capablanca", variant_capablanca}, {"caparandom", variant_caparandom},
    {"gothic", variant_gothic},         {"janus", variant_janus},
    {"courier", variant_courier},       {"xiangqi", variant_xiangqi},
    {"grand", variant_grand},           {"fairy", nullptr},
};

} // namespace

// The constructor a variant name selects, first matching word first. Null for a name that
// selects nothing, and for "seirawan" while no variant is chosen for it.
variant_constructor_t named_variant(xboard_t &x, const char *text) {
    for (const variant_word_t &row : variant_words) {
        if (!std::strstr(text, row.word)) continue;
        if (row.constructor) return row.constructor;
        return row.word[0] == 's' ? x.state.seirawan_variant : x.state.fairy_variant;
    }
    return nullptr;
}

variant_constructor_t variant_by_name(xboard_t &x, const char *text) {
    if (variant_constructor_t chosen = named_variant(x, text)) return chosen;
    // Every word tested before "seirawan" selects a constructor, so a null here with the word in
    // the text means no variant is chosen for it.
    if (std::strstr(text, "seirawan")) {
        telluser_printf("Variant 'seirawan' is not supported, but can be used to play a number of"
                        "games that involve drops. Please select a variant from the menu.\n");
        return x.session.current_variant;
    }
    telluser_printf("Unknown variant '%s' selected, defaulting to normal\n", after(text, 8));
    return variant_normal;
}

// ---- Rows --------------------------------------------------------------------------------------

after_t on_xboard(xboard_t &x, const char *) {
    x.state.interface_seen = true;
    protocol_printf("\n");
    return after_t::engine_turn;
}

after_t on_protover(xboard_t &x, const char *) {
    x.state.interface_seen = true;
    print_features();
    return after_t::engine_turn;
}

after_t on_nothing(xboard_t &, const char *) { return after_t::engine_turn; }

// "option MultiPV=N": the lines of the searches from the next one on.
void option_multi_pv(const char *value) {
    char *end = nullptr;
    const long n = std::strtol(value, &end, 10);
    if (end == value || *skip_blanks(end)) {
        telluser_printf("Warning: MultiPV needs a number of lines, not '%s'\n", value);
        return;
    }
    const int lines = static_cast<int>(std::clamp<long>(n, 1, MAX_MULTI_PV));
    if (lines != n)
        telluser_printf("Warning: MultiPV %ld is outside 1 to %d, using %d\n", n, MAX_MULTI_PV, lines);
    set_search_multi_pv(lines);
}

// "exclude MOVE", "include MOVE", "exclude all", "include all": the root moves that the searches
// of the current position leave out. Any other position searches every move again.
after_t restrict_root_moves(xboard_t &x, const char *text, bool exclude) {
    game_t *game = x.session.game;
    if (!game) return after_t::engine_turn;
    const char *what = skip_blanks(after(text, 7));
    if (std::strcmp(what, "all") == 0) {
        exclude ? exclude_all_root_moves(*game) : include_all_root_moves(*game);
    } else if (const move_t move = find_user_move(game, what)) {
        exclude ? exclude_root_move(*game, move) : include_root_move(*game, move);
    } else {
        telluser_printf("Warning: %s needs a legal move or all, not '%s'\n", exclude ? "exclude" : "include",
                        what);
    }
    return after_t::engine_turn;
}

after_t on_exclude(xboard_t &x, const char *text) { return restrict_root_moves(x, text, true); }
after_t on_include(xboard_t &x, const char *text) { return restrict_root_moves(x, text, false); }

after_t on_option(xboard_t &x, const char *text) {
    const char *rest = after(text, 7);
    if (std::strstr(rest, "Variant configuration file")) option_variant_file(x, text);
    if (std::strstr(rest, "Variant fairy selects")) option_fairy_selects(x, text);
    if (std::strstr(rest, "Variant seirawan selects")) option_seirawan_selects(x, text);
    if (std::strncmp(rest, "Play=", 5) == 0) option_play(rest + 5);
    if (std::strncmp(rest, "MultiPV=", 8) == 0) option_multi_pv(rest + 8);
    return after_t::engine_turn;
}

// "variant 10x8+0_fairy" names the board the interface has set up; the variant chosen for
// "fairy" may have another, and the user should know what is played.
void tell_other_board(xboard_t &x, const char *text) {
    const char *name = after(text, 8);
    int files = 0, ranks = 0, holdings = 0;
    if (std::sscanf(name, "%2dx%2d+%2d_", &files, &ranks, &holdings) != 3) return;
    if (files == geometry.board_files && ranks == geometry.board_ranks) return;
    telluser_printf("Warning: %s plays %s on %dx%d, not %dx%d\n", name, x.session.game->variant_name.c_str(),
                    geometry.board_files, geometry.board_ranks, files, ranks);
}

after_t on_variant(xboard_t &x, const char *text) {
    x.session.current_variant = variant_by_name(x, text);
    const bool analysing = x.state.analysis_resumes;
    x.state.analysis_resumes = false;
    if (!create_current_game(x)) return after_t::next_line;
    // A variant chosen during analysis is analysed from its start position.
    x.session.game->analysing = analysing;
    tell_other_board(x, text);
    return after_t::engine_turn;
}

after_t on_new(xboard_t &x, const char *) { return start_new_game(x); }

after_t on_analyze(xboard_t &x, const char *) {
    if (!x.session.game) return after_t::next_line;
    session_set_thinking_out(x.session, protocol_printf);
    x.state.force_mode = true;
    x.session.game->analysing = true;
    engine_analysis(x, x.session.game);
    return after_t::next_line;
}

after_t on_force(xboard_t &x, const char *) {
    x.state.force_mode = true;
    return after_t::engine_turn;
}

void take_back_if_any(xboard_t &x) {
    game_t *game = x.session.game;
    if (!game || game->history_length == 0) return;
    take_back(*game);
    game->ponder_move = 0; // the expected reply of a position no longer on the board
}

after_t on_undo(xboard_t &x, const char *) {
    take_back_if_any(x);
    if (const game_t *game = x.session.game; game && !x.state.force_mode)
        x.state.waits_after_undo = game->board.side_to_move == x.state.engine_side;
    return after_t::engine_turn;
}

after_t on_remove(xboard_t &x, const char *) {
    take_back_if_any(x);
    take_back_if_any(x);
    return after_t::engine_turn;
}

after_t on_setboard(xboard_t &x, const char *text) {
    const char *space = std::strchr(text, ' ');
    if (!x.session.game && !create_current_game(x, false)) return after_t::next_line;
    if (space) {
        while (*space == ' ') space++;
        set_position_from_interface(x.session.game, space);
    }
    return after_t::engine_turn;
}

after_t on_sd(xboard_t &x, const char *text) {
    std::sscanf(text, "sd %d", &x.session.depth_limit);
    return after_t::engine_turn;
}

after_t on_go(xboard_t &x, const char *) {
    x.state.force_mode = false;
    if (game_t *game = x.session.game) {
        x.state.engine_side = game->board.side_to_move;
        if (const int m = game->moves_per_control) {
            const int p = game->history_length;
            const int k = p / 2 + (game->board.side_to_move == WHITE ? p % 2 : 0);
            game->moves_to_go = m - (k % m);
        }
    }
    return after_t::engine_turn;
}

// "st SECONDS", possibly fractional ("st 0.5").
after_t on_st(xboard_t &x, const char *text) {
    const char *p = skip_blanks(after(text, 2));
    double seconds = 0;
    if (!read_time_number(p, seconds) || !at_field_end(p)) {
        telluser_printf("Warning: st needs a time in seconds, not '%s'\n", skip_blanks(after(text, 2)));
        return after_t::engine_turn;
    }
    x.session.seconds_per_move = std::min(seconds, double(MAX_TIME_MS) / 1000);
    clock_settings_t &c = x.session.clock;
    c.fixed = true;
    c.fixed_ms = time_ms(seconds, 1000);
    if (game_t *game = clocked_game(x)) use_fixed_time(game, c.fixed_ms);
    if (x.session.nodes_per_second > 0) set_node_limit(x, fixed_time_node_limit(x));
    return after_t::engine_turn;
}

// The square named by the word after the command word; a word that is no whole square name
// highlights nothing.
after_t on_lift(xboard_t &x, const char *text) {
    const char *rest = after(text, 5);
    while (*rest == ' ') rest++;
    const size_t length = std::strcspn(rest, " \t\r\n");
    for (int s = 0; s < geometry.square_count; s++)
        if (std::strlen(geometry.square_name[s]) == length &&
            std::strncmp(rest, geometry.square_name[s], length) == 0) {
            send_highlight(x, x.session.game, s);
            break;
        }
    return after_t::engine_turn;
}

after_t on_random(xboard_t &, const char *) {
    random_seed(static_cast<uint32_t>(std::time(nullptr)));
    return after_t::engine_turn;
}

after_t on_easy(xboard_t &x, const char *) {
    x.session.ponder_enabled = false;
    return after_t::engine_turn;
}

after_t on_hard(xboard_t &x, const char *) {
    x.session.ponder_enabled = true;
    return after_t::engine_turn;
}

after_t on_nopost(xboard_t &x, const char *) {
    session_set_thinking_out(x.session, nullptr);
    return after_t::engine_turn;
}

after_t on_post(xboard_t &x, const char *) {
    session_set_thinking_out(x.session, protocol_printf);
    return after_t::engine_turn;
}

after_t on_hint(xboard_t &x, const char *) {
    if (!x.session.game) return after_t::next_line;
    print_hint(x.session.game);
    return after_t::engine_turn;
}

// A result ends the game: there is no reply to ponder on any more.
after_t on_result(xboard_t &x, const char *) {
    if (x.session.game) x.session.game->ponder_move = 0;
    return after_t::engine_turn;
}

after_t on_ping(xboard_t &, const char *text) {
    protocol_printf("pong %s\n", after(text, 5));
    return after_t::engine_turn;
}

// "time CENTISECONDS": the engine's own clock.
after_t on_time(xboard_t &x, const char *text) {
    const char *p = skip_blanks(after(text, 4));
    double centiseconds = 0;
    if (!read_time_number(p, centiseconds) || !at_field_end(p)) {
        telluser_printf("Warning: time needs the clock in centiseconds, not '%s'\n",
                        skip_blanks(after(text, 4)));
        return after_t::engine_turn;
    }
    int t = time_ms(centiseconds, 10);
    t -= interface_reserve(t);
    x.session.clock.time_left = t;
    // Under "st" the clock is only information: a fixed time per move stays in force.
    if (!x.session.clock.fixed) x.session.clock.clock = true;
    if (game_t *game = clocked_game(x)) {
        game->time_left[WHITE] = game->time_left[BLACK] = t;
        if (!x.session.clock.fixed) use_clock(game);
    }
    return after_t::engine_turn;
}

after_t on_nps(xboard_t &x, const char *text) {
    x.session.nodes_per_second = read_int_after(text, 4, x.session.nodes_per_second);
    set_node_limit(
        x, x.session.seconds_per_move > 0 && x.session.nodes_per_second > 0 ? fixed_time_node_limit(x) : 0);
    return after_t::engine_turn;
}

after_t on_maxnodes(xboard_t &x, const char *text) {
    unsigned long long limit = 0;
    if (std::sscanf(after(text, 9), "%llu", &limit) != 1) limit = 0;
    set_node_limit(x, limit);
    return after_t::engine_turn;
}

// "level MPS BASE INC": BASE in minutes or minutes:seconds, seconds and INC possibly fractional
// ("level 0 0:00.5 0", "level 40 5 0.5"). A line that does not read leaves the previous time
// control in force.
after_t on_level(xboard_t &x, const char *text) {
    const char *p = skip_blanks(after(text, 5));
    double moves = 0, minutes = 0, seconds = 0, increment = 0;
    bool ok =
        read_time_number(p, moves) && at_field_end(p) && moves <= 1e6 && moves == static_cast<int>(moves);
    p = skip_blanks(p);
    ok = ok && read_time_number(p, minutes);
    if (ok && *p == ':') ok = read_time_number(++p, seconds);
    ok = ok && at_field_end(p) && read_time_number(p = skip_blanks(p), increment);
    if (!ok || *skip_blanks(p)) {
        telluser_printf("Warning: level needs moves, minutes[:seconds] and an increment, not '%s'\n",
                        skip_blanks(after(text, 5)));
        return after_t::engine_turn;
    }
    int base = time_ms(minutes * 60 + seconds, 1000);
    const int increment_ms = time_ms(increment, 1000);
    if (increment_ms == 0) base -= interface_reserve(base);
    clock_settings_t &c = x.session.clock;
    c.fixed = false;
    c.fixed_ms = 0;
    c.clock = true;
    c.time_left = base;
    c.increment_ms = increment_ms;
    c.moves_per_control = static_cast<int>(moves);
    if (game_t *game = clocked_game(x)) {
        apply_clock(x, game);
        game->moves_to_go = c.moves_per_control;
    }
    return after_t::engine_turn;
}

// The new size applies to every game from now on; the current game gets a new table at once,
// unless it has that size already. A size that cannot be allocated is refused and the old table
// and size stay; without a game the allocation is tried all the same, so that the user learns it
// now and not from a game that quietly plays with the default table.
after_t on_memory(xboard_t &x, const char *text) {
    const int entries = read_table_memory(text);
    if (!entries) return after_t::engine_turn;
    game_t *game = x.session.game;
    hash_table_t *current = game ? game->transposition_table : nullptr;
    if (!current || current->size != entries) {
        hash_table_t *table = tt_create(entries);
        if (!table) {
            telluser_printf("Warning: not enough memory for %d hash entries, keeping %d\n", entries,
                            current ? current->size : x.session.tt_entries);
            return after_t::engine_turn;
        }
        if (game) {
            tt_destroy(current);
            game->transposition_table = table;
        } else {
            tt_destroy(table);
        }
    }
    x.session.tt_entries = entries;
    return after_t::engine_turn;
}

after_t on_cores(xboard_t &, const char *text) {
    read_cores(text);
    return after_t::engine_turn;
}

after_t on_quit(xboard_t &, const char *) { return after_t::quit; }

after_t on_board(xboard_t &x, const char *) {
    if (x.session.game) show_board(*x.session.game);
    return after_t::engine_turn;
}

// Developer command: the full static evaluation and its parts, each from White's view, as they
// add up to the total: piece squares, king placement and mobility enter it together, a quarter
// of their sum.
after_t on_eval(xboard_t &x, const char *) {
    if (!x.session.game) return after_t::next_line;
    // The numbers the search takes for this variant: a running search has taken the same.
    select_play_variant(play_variant(*x.session.game));
    eval_parts_t p;
    evaluate_parts(x.session.game, p);
    if (p.lone_king) {
        protocol_printf("Lone king ending: %d\n", p.total);
    } else {
        const struct {
            const char *name;
            int value;
        } lines[] = {{"Material", p.material}, {"Development", p.development}, {"Pawns", p.pawns},
                     {"Lines", p.lines},       {"Safety", p.safety},           {"Threats", p.threats}};
        for (const auto &line : lines) protocol_printf("%s: %d\n", line.name, line.value);
        protocol_printf("Placement: %d (a quarter of piece squares %d, king placement %d and mobility %d)\n",
                        p.placement, p.piece_squares, p.king_placement, p.mobility);
        protocol_printf("Endgame: %d\n", p.endgame);
        protocol_printf("Side to move: %d\n", p.side_to_move);
        protocol_printf("Fifty-move rule: %d\n", p.fifty_moves);
    }
    protocol_printf("Evaluation: %d\n", p.total);
    return after_t::engine_turn;
}

// The commands a person types at a terminal.
after_t on_help(xboard_t &, const char *) {
    static const char *const lines[] = {
        "Commands, one a line:",
        "  new                     a new game of normal chess; the engine plays Black",
        "  e2e4, e7e8q, N@e4, O-O  your move; the engine answers when it is its turn",
        "  go                      the engine plays the side to move from now on",
        "  force                   the engine stops playing; moves are just entered, for both sides",
        "  st 5, sd 6              at most 5 seconds a move; at most 6 plies deep",
        "  post, nopost            thinking lines on or off: depth, score, time, nodes, line",
        "  board, eval, perft 3    the position, its evaluation, a move count",
        "  undo, remove            take back one move, or two",
        "  ?                       move now: the engine plays the best move found so far",
        "  quit                    end the program (also Ctrl+D)",
        "Until a time control is given (st, level or time) the engine thinks 5 seconds a move.",
    };
    for (const char *line : lines) protocol_printf("%s\n", line);
    return after_t::engine_turn;
}

after_t on_move(xboard_t &x, const char *text) {
    if (!*text) return after_t::engine_turn;
    if (!x.session.game) {
        protocol_printf("Illegal move: %s\n", text);
        return after_t::engine_turn;
    }
    play_user_move(x.session.game, text);
    return after_t::engine_turn;
}

void print_perft_line(void *game, move_t move, uint64_t leaves) {
    char text[MOVE_TEXT_SIZE];
    protocol_printf("%s: %llu\n", move_to_coordinates(static_cast<const game_t *>(game), move, text),
                    static_cast<unsigned long long>(leaves));
}

// "perft N": the leaf count below every legal move of the current position, then the total.
after_t on_perft(xboard_t &x, const char *text) {
    if (!x.session.game) return after_t::next_line;
    const char *number = after(text, 6);
    char *end = nullptr;
    const long long depth = std::strtoll(number, &end, 10);
    if (end == number) {
        run_perft(*x.session.game, 1);
    } else if (depth < 0 || depth > MAX_PERFT_DEPTH) {
        // Refused before the conversion, so that a depth beyond an int does not wrap.
        telluser_printf("Warning: perft needs a depth from 0 to %d, not '%s'\n", MAX_PERFT_DEPTH, number);
    } else {
        run_perft(*x.session.game, static_cast<int>(depth));
    }
    return after_t::engine_turn;
}

// The first row that matches decides. Every row tests the command word alone, so no name, path
// or comment after it reads as another command: not "name Hugo" as "go", an end-game table path
// as "post", nor "result 0-1 {White resigns, good game}" as "go" or "{Black lost on time}" as
// "time". "bk", "." and "exit" mean something only in analysis.
const row_t command_rows[] = {
    {test_t::command_word, "perft", nullptr, on_perft},
    {test_t::ignored_command, "", nullptr, on_nothing},
    {test_t::command_word, "memory", nullptr, on_memory},
    {test_t::command_word, "cores", nullptr, on_cores},
    {test_t::command_word, "bk", nullptr, on_nothing},
    {test_t::command_word, ".", nullptr, on_nothing},
    {test_t::command_word, "exit", nullptr, on_nothing},
    {test_t::equals, "xboard", nullptr, on_xboard},
    {test_t::command_word, "protover", nullptr, on_protover},
    {test_t::command_word, "accepted", nullptr, on_nothing},
    {test_t::command_word, "rejected", nullptr, on_nothing},
    {test_t::command_word, "option", nullptr, on_option},
    {test_t::command_word, "exclude", nullptr, on_exclude},
    {test_t::command_word, "include", nullptr, on_include},
    {test_t::command_word, "variant", nullptr, on_variant},
    {test_t::equals, "new", nullptr, on_new},
    {test_t::command_word, "analyze", "analyse", on_analyze},
    {test_t::command_word, "force", nullptr, on_force},
    {test_t::command_word, "undo", nullptr, on_undo},
    {test_t::command_word, "remove", nullptr, on_remove},
    {test_t::command_word, "setboard", nullptr, on_setboard},
    {test_t::command_word, "sd", nullptr, on_sd},
    {test_t::command_word, "go", nullptr, on_go},
    {test_t::command_word, "st", nullptr, on_st},
    {test_t::command_word, "computer", nullptr, on_nothing},
    {test_t::command_word, "lift", nullptr, on_lift},
    {test_t::command_word, "put", nullptr, on_nothing},
    {test_t::command_word, "random", nullptr, on_random},
    {test_t::command_word, "easy", nullptr, on_easy},
    {test_t::command_word, "hard", nullptr, on_hard},
    {test_t::command_word, "nopost", nullptr, on_nopost},
    {test_t::command_word, "post", nullptr, on_post},
    {test_t::first_char, "?", nullptr, on_nothing},
    {test_t::command_word, "hint", nullptr, on_hint},
    {test_t::command_word, "otim", nullptr, on_nothing},
    {test_t::command_word, "ping", nullptr, on_ping},
    {test_t::command_word, "result", nullptr, on_result},
    {test_t::command_word, "time", nullptr, on_time},
    {test_t::command_word, "nps", nullptr, on_nps},
    {test_t::command_word, "maxnodes", nullptr, on_maxnodes},
    {test_t::command_word, "level", nullptr, on_level},
    {test_t::equals, "quit", nullptr, on_quit},
    {test_t::equals, "board", nullptr, on_board},
    {test_t::equals, "eval", nullptr, on_eval},
    {test_t::equals, "help", nullptr, on_help},
};

bool row_matches(const row_t &row, const char *text) {
    switch (row.test) {
    case test_t::equals:
        return std::strcmp(text, row.word) == 0;
    case test_t::first_char:
        return text[0] == row.word[0];
    case test_t::command_word:
        return has_command_word(text, row.word) ||
               (row.alternative && has_command_word(text, row.alternative));
    case test_t::ignored_command:
        return is_ignored_command(text);
    }
    return false;
}

// The moves that "lift" shows: those of the side to move, or none without a game.
void rebuild_highlight_moves(xboard_t &x) {
    x.state.highlight_moves.count = 0;
    if (const game_t *game = x.session.game)
        generate_moves(x.state.highlight_moves, game->board, game->board.side_to_move);
}

} // namespace

namespace {

// Carries out the command as the main loop's row does, without the engine's turn, when its word
// is one of `words`.
template <size_t N> bool carry_out_one_of(xboard_t &x, const char *const (&words)[N], const char *text) {
    for (const char *word : words)
        if (has_command_word(text, word)) {
            for (const row_t &row : command_rows)
                if (row_matches(row, text)) {
                    row.handler(x, text);
                    break;
                }
            return true;
        }
    return false;
}

} // namespace

bool handle_setting_in_analysis(xboard_t &x, const char *text) {
    // Settings that take effect later or change nothing now; "force" is in force already.
    static const char *const words[] = {"force",    "computer", "otim",   "sd",      "st",
                                        "time",     "level",    "nps",    "random",  "maxnodes",
                                        "accepted", "rejected", "option", "exclude", "include"};
    return carry_out_one_of(x, words, text);
}

bool handle_setting_during_search(xboard_t &x, const char *text) {
    // Not "random", whose generator the search draws from, nor "option", which may build variants.
    static const char *const words[] = {"computer", "otim", "sd",       "st",       "time",
                                        "level",    "nps",  "maxnodes", "accepted", "rejected"};
    return carry_out_one_of(x, words, text);
}

void apply_time_control(xboard_t &x, game_t *game) { apply_clock(x, game); }

void set_position_from_interface(game_t *game, const char *text) {
    // The message names the text: an interface that sends a position it knows to be illegal (an
    // empty board, to stop another engine's analysis) recognises its own text and shows nothing.
    if (read_position(game, text, true) == fen_result_t::illegal)
        protocol_printf("tellusererror Illegal position: %s\n", text);
}

bool has_command_word(const char *text, const char *word) {
    const size_t n = std::strlen(word);
    return std::strncmp(text, word, n) == 0 && (text[n] == '\0' || text[n] == ' ');
}

bool is_ignored_command(const char *text) {
    // Offers, news about the opponent and the server, and commands of features never announced.
    static const char *const words[] = {"draw",  "name",  "rating", "ics",   "playother", "white",
                                        "black", "pause", "resume", "hover", "setscore",  "egtpath"};
    for (const char *word : words)
        if (has_command_word(text, word)) return true;
    return false;
}

void read_cores(const char *text) {
    char *end = nullptr;
    const char *number = after(text, 6);
    const long n = std::strtol(number, &end, 10);
    if (end == number || *end) {
        telluser_printf("Warning: cores needs a number of cores, not '%s'\n", number);
        return;
    }
    const int most = search_hardware_threads();
    const int cores = static_cast<int>(std::clamp<long>(n, 1, most));
    if (cores != n) telluser_printf("Warning: cores %ld is outside 1 to %d, using %d\n", n, most, cores);
    set_search_worker_count(cores);
}

int read_table_memory(const char *text) {
    const char *size = after(text, 7);
    while (*size == ' ') size++;
    if (!std::isdigit(static_cast<unsigned char>(*size))) {
        telluser_printf("Warning: memory needs a size in megabytes, not '%s'\n", size);
        return 0;
    }
    // A number too large to read saturates. The table takes at most a quarter of the machine's
    // memory, so that a size typed too large neither fails nor leaves the machine (and the
    // opponent engine beside it) short of memory.
    uint64_t megabytes = std::strtoull(size, nullptr, 10);
    const long pages = sysconf(_SC_PHYS_PAGES), page_size = sysconf(_SC_PAGESIZE);
    if (pages > 0 && page_size > 0) {
        const uint64_t machine = uint64_t(pages) * uint64_t(page_size) >> 20;
        const uint64_t most = std::max<uint64_t>(machine / TABLE_SHARE_OF_MEMORY, 1);
        if (megabytes > most) {
            telluser_printf("Warning: memory %llu MB is more than a quarter of the machine's %llu MB, "
                            "using %llu MB\n",
                            static_cast<unsigned long long>(megabytes),
                            static_cast<unsigned long long>(machine), static_cast<unsigned long long>(most));
            megabytes = most;
        }
    }
    return tt_entries_for_memory(megabytes, search_worker_count());
}

void lift_in_current_position(xboard_t &x, const char *text) {
    rebuild_highlight_moves(x);
    on_lift(x, text);
}

void lift_in_shown_position(xboard_t &x, const char *text) { on_lift(x, text); }

void print_features() {
    protocol_printf("feature setboard=1 time=1 sigint=0 colors=0 highlight=1 analyze=1 ping=1 nps=1 "
                    "myname=\"%s %s\" myversion=\"%s (%s)\"\n",
                    ENGINE_NAME, ENGINE_VERSION, ENGINE_VERSION, ENGINE_ARCH);
    announced_variants = variants_feature();
    protocol_printf("%s", announced_variants.c_str());
    protocol_printf("feature option=\"Variant configuration file -file %s\"\n",
                    variant_file_state.has_path ? variant_file_state.path.c_str() : "");
    print_fairy_combo();
    protocol_printf(
        "feature option=\"Variant seirawan selects -combo None /// Pocket Knight /// Burmese\"\n");
    protocol_printf("feature memory=1\n");
    protocol_printf("feature smp=1\n");
    // The play the engine was started with comes first, as the interface takes it for the default.
    if (current_play() == play_t::tuned)
        protocol_printf("feature option=\"Play -combo tuned /// specified\"\n");
    else
        protocol_printf("feature option=\"Play -combo specified /// tuned\"\n");
    protocol_printf("feature option=\"MultiPV -spin %d 1 %d\"\n", search_multi_pv(), MAX_MULTI_PV);
    protocol_printf("feature exclude=1\n");
    protocol_printf("feature done=1\n");
}

void send_highlight(xboard_t &x, const game_t *game, int square) {
    if (!game) return;
    bool marked[MAX_SQUARES] = {}, capture[MAX_SQUARES] = {};
    const move_list_t &list = x.state.highlight_moves;
    for (int i = 0; i < list.count; i++) {
        const move_t m = list.moves[i];
        if (pickup_count(m) == 0 || move_from(m) != square) continue;
        marked[move_to(m)] = true;
        if (is_capture(m)) capture[move_to(m)] = true;
    }
    std::string picture;
    for (int r = geometry.board_ranks - 1; r >= 0; r--) {
        int run = 0;
        for (int f = 0; f < geometry.board_files; f++) {
            const int s = make_square(f, r);
            if (!marked[s]) {
                run++;
                continue;
            }
            if (run) picture += std::to_string(run);
            run = 0;
            picture += capture[s] ? 'R' : 'Y';
        }
        if (run) picture += std::to_string(run);
        if (r > 0) picture += '/';
    }
    protocol_printf("highlight %s\n", picture.c_str());
}

void play_user_move(game_t *game, const char *text) {
    std::string legal_moves;
    if (parse_user_move(game, text, &legal_moves)) return;
    if (!legal_moves.empty()) stderr_printf("%s\n", legal_moves.c_str());
    protocol_printf("Illegal move: %s\n", text);
}

void run_perft(game_t &game, int depth) {
    const uint64_t total = perft_divide(game, depth, print_perft_line, &game);
    protocol_printf("Nodes searched: %llu\n", static_cast<unsigned long long>(total));
}

namespace {

// Messages of the command-line tools, on standard error after "quarn: ", without the protocol's
// "Error: " in front.
void command_line_error(const char *format, ...) {
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    const char *message = std::strncmp(text, "Error: ", 7) ? text : text + 7;
    std::fprintf(stderr, "quarn: %s", message);
}

} // namespace

int run_perft_command(int depth, const char *variant, const char *fen) {
    init_hash_keys();
    // A loop of its own, which no command has set: a variant name means what it means at start-up.
    session_t session;
    xboard_t x{session, {}};
    const variant_constructor_t constructor = variant ? named_variant(x, variant) : variant_normal;
    if (!constructor) {
        std::string names;
        for (const variant_word_t &row : variant_words)
            if (row.constructor) names.append(names.empty() ? "" : ", ").append(row.word);
        std::fprintf(stderr, "quarn: unknown variant '%s' (the variants are %s)\n", variant, names.c_str());
        return 1;
    }
    game_t *game = constructor();
    if (!game) {
        std::fprintf(stderr, "quarn: could not initialise the game\n");
        return 1;
    }
    new_game(game, x.session.tt_entries);
    game->error_out = command_line_error;
    rename_squares_for_interface();
    if (fen && !read_fen(game, fen)) {
        free_game(game);
        return 1;
    }
    run_perft(*game, depth);
    free_game(game);
    return 0;
}

void release_game(xboard_t &x) {
    free_game(x.session.game);
    x.session.game = nullptr;
}

void quit_program(xboard_t &x) {
    // The search reads the game's tables: it ends before they are freed.
    if (session_searching(x.session)) {
        session_stop(x.session);
        session_wait(x.session);
    }
    release_game(x);
    std::exit(0);
}

bool handle_command_line(xboard_t &x, char *line) {
    strip_trailing_blanks(line);
    const char *text = skip_blanks(line);

    handler_t handler = on_move;
    for (const row_t &row : command_rows)
        if (row_matches(row, text)) {
            handler = row.handler;
            break;
        }
    const game_t *game = x.session.game;
    const uint64_t key = game ? game->board.position_hash : 0;
    const int moves = game ? game->history_length : 0;
    after_t next = handler(x, text);
    game = x.session.game;
    if (handler == on_new || handler == on_variant || handler == on_setboard || handler == on_go || !game ||
        game->board.position_hash != key || game->history_length != moves)
        x.state.result_claimed = false;
    if (handler != on_undo &&
        (handler == on_new || handler == on_variant || handler == on_setboard || handler == on_go || !game ||
         game->board.position_hash != key || game->history_length != moves))
        x.state.waits_after_undo = false;
    if (next == after_t::quit) return false;
    if (next == after_t::engine_turn && x.session.game) engine_turn(x, x.session.game);
    rebuild_highlight_moves(x);
    return true;
}

namespace {
// Before run_protocol, messages go to standard error: no interface listens yet.
session_t loop_session() {
    session_t session;
    session.thinking_out = protocol_printf;
    session.error_out = stderr_printf;
    return session;
}
session_t own_session = loop_session();
xboard_t own_loop{own_session, {}};
} // namespace

session_t &xboard_session() { return own_loop.session; }
xboard_state_t &xboard_state() { return own_loop.state; }
xboard_t &xboard_loop() { return own_loop; }

bool handle_command_line(char *line) { return handle_command_line(own_loop, line); }

int run_protocol(session_t &session, const char *variant_file, other_protocol_fn_t other_protocol) {
    xboard_t x{session, {}};
    if (variant_file) {
        variant_file_state.path = variant_file;
        variant_file_state.has_path = true;
        if (!scan_variant_names(variant_file))
            stderr_printf("%s: cannot read the variant file\n", variant_file);
    }
    // The interface shows the variant file's problems to the user too.
    variant_file_state.report_out = telluser_printf;
    if (variant_file) check_file_variants(x, false);
    init_hash_keys();
    session.thinking_out = protocol_printf;
    session.error_out = telluser_printf;
    // Everything written goes out at once: the board display uses the C library, the printers write().
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    // Interfaces that do not accept "sigint=0" interrupt the engine with SIGINT; it must not kill
    // us. On a terminal Ctrl+C ends the engine as it ends any program.
    if (!isatty(0)) std::signal(SIGINT, SIG_IGN);
    // A search that ends by itself wakes the wait for input at once: its move goes out without
    // waiting for the next poll.
    if (enable_input_wake()) search_set_end_notice(wake_input_wait);
    // A person at a terminal is told what this is; an interface reads and writes pipes and sees
    // nothing before its own handshake.
    if (isatty(0) && isatty(1))
        protocol_printf("%s %s, a chess-variant engine for xboard and other interfaces: type 'help' for the "
                        "commands\n",
                        ENGINE_NAME, ENGINE_VERSION);

    static char line[MAX_LINE_LENGTH + 1];
    bool first_command = true;
    for (;;) {
        game_t *game = session.game;
        if (session.ponder_enabled && game && game->ponder_move && !input_pending()) {
            line[0] = 0;
        } else if (!read_input_line(line, sizeof line)) {
            break;
        }
        // The first command chooses the protocol: another one answers it and everything after it.
        if (first_command && *skip_blanks(line)) {
            first_command = false;
            if (other_protocol) {
                const int status = other_protocol(session, line, variant_file);
                if (status >= 0) return status;
            }
        }
        if (!handle_command_line(x, line)) break;
    }
    release_game(x);
    return 0;
}
