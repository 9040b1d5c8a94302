#include "protocol/uci.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "board/play.h"
#include "board/position.h"
#include "board/text.h"
#include "board/zobrist.h"
#include "pieces/builder.h"
#include "protocol/input.h"
#include "protocol/printers.h"
#include "protocol/version.h"
#include "rules/attacks.h"
#include "rules/game_end.h"
#include "rules/movegen.h"
#include "rules/perft.h"
#include "search/search.h"
#include "search/time_control.h"
#include "search/tt.h"
#include "search/workers.h"
#include "session/claims.h"
#include "session/engine.h"
#include "session/session.h"
#include "text/fen.h"
#include "text/uci_notation.h"
#include "variants/variant_file.h"

namespace {

// The table of the default size, as in the xboard protocol: 2^20 entries.
constexpr int DEFAULT_HASH_MB = 32;
constexpr int MAX_HASH_MB = 32768;
// Milliseconds kept back from every clock and fixed time for the client's and the system's delays.
constexpr int DEFAULT_MOVE_OVERHEAD_MS = 30;
constexpr int MAX_MOVE_OVERHEAD_MS = 5000;
// How long the loop waits for input at a time while a search runs: the delay of a move found.
constexpr int SEARCH_POLL_MS = 2;

// The limits of one "go".
struct go_limits_t {
    search_limits_t clock; // wtime, btime, winc, binc, movestogo, movetime, nodes
    long long depth = 0, mate = 0;
    bool infinite = false, ponder = false;
    std::vector<std::string> search_moves; // the root moves to search; none: every move
};

// The UCI adapter's own state, beside the engine session it serves.
struct uci_state_t {
    session_t *session = nullptr;

    // Options.
    std::string variant = "chess"; // a built-in variant's name or a file variant's word
    bool chess960 = false;
    int hash_mb = DEFAULT_HASH_MB;
    int threads = 1;
    bool ponder = false;
    int move_overhead = DEFAULT_MOVE_OVERHEAD_MS;
    std::string variant_path;            // the variant file, empty for none
    std::vector<std::string> file_names; // its variants that can be built
    std::vector<std::string> file_words; // the words they are offered under, in the same order

    // The session's game is rebuilt before it is next used when the variant or the file changed.
    bool rebuild = true;
    std::string position = "startpos"; // the arguments of the last position set up
    bool king_takes_rook = false;      // castling written as Chess960 clients write it

    // The running search (the session's).
    bool held = false;      // infinite or ponder: the move waits for "stop" or "ponderhit"
    bool unlimited = false; // without any limit of its own: the end of the input stops it
    go_limits_t limits;
};

// The session whose search reports its iterations (the report has no room for a context).
const uci_state_t *reporting = nullptr;

bool iequals(const std::string &a, const std::string &b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

std::vector<std::string> words_of(const std::string &text) {
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

// Messages to the user: each line of the text as an "info string" line, the only free text a
// client accepts. The game's error printer, so that a rejected position text is told this way.
void info_printf(const char *format, ...) __attribute__((format(printf, 1, 2)));
void info_printf(const char *format, ...) {
    char text[4096];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        strip_trailing_blanks(line.data());
        line.resize(std::strlen(line.c_str()));
        if (!line.empty()) protocol_printf("info string %s\n", line.c_str());
    }
}

// A whole decimal number within the bounds, or false.
bool read_number(const std::string &text, long long low, long long high, long long &value) {
    if (text.empty()) return false;
    char *end = nullptr;
    errno = 0;
    const long long n = std::strtoll(text.c_str(), &end, 10);
    if (*end || errno || n < low || n > high) return false;
    value = n;
    return true;
}

// ---- Options ------------------------------------------------------------------------------------

void print_handshake(const uci_state_t &s) {
    protocol_printf("id name %s %s\n", ENGINE_NAME, ENGINE_VERSION);
    protocol_printf("id author the Quarn developers\n");
    std::string variants;
    for (const uci_variant_t &v : uci_variants()) variants += std::string(" var ") + v.name;
    for (const std::string &w : s.file_words) variants += " var " + w;
    protocol_printf("option name UCI_Variant type combo default chess%s\n", variants.c_str());
    protocol_printf("option name UCI_Chess960 type check default false\n");
    protocol_printf("option name VariantPath type string default %s\n",
                    s.variant_path.empty() ? "<empty>" : s.variant_path.c_str());
    protocol_printf("option name Hash type spin default %d min 1 max %d\n", DEFAULT_HASH_MB, MAX_HASH_MB);
    protocol_printf("option name Threads type spin default 1 min 1 max %d\n", MAX_SEARCH_WORKERS);
    protocol_printf("option name MultiPV type spin default 1 min 1 max %d\n", MAX_MULTI_PV);
    protocol_printf("option name Ponder type check default false\n");
    protocol_printf("option name Move Overhead type spin default %d min 0 max %d\n", DEFAULT_MOVE_OVERHEAD_MS,
                    MAX_MOVE_OVERHEAD_MS);
    protocol_printf("option name Clear Hash type button\n");
    // The play the engine was started with is the default, as in the xboard protocol.
    protocol_printf("option name Play type combo default %s var specified var tuned\n",
                    play_name(current_play()));
    protocol_printf("uciok\n");
}

// Transposition-table entries of a table of the megabytes, within a quarter of the machine's
// memory as in the xboard protocol, so that the opponent engine beside it is not left short.
int table_entries(long long megabytes) {
    uint64_t mb = static_cast<uint64_t>(megabytes);
    const long pages = sysconf(_SC_PHYS_PAGES), page_size = sysconf(_SC_PAGESIZE);
    if (pages > 0 && page_size > 0) {
        const uint64_t most = std::max<uint64_t>((uint64_t(pages) * uint64_t(page_size) >> 20) / 4, 1);
        if (mb > most) {
            info_printf("Warning: Hash %llu MB is more than a quarter of the machine's memory, using %llu MB",
                        static_cast<unsigned long long>(mb), static_cast<unsigned long long>(most));
            mb = most;
        }
    }
    return tt_entries_for_memory(mb, search_worker_count());
}

// A new, empty table for the game of the size chosen; the old one stays when memory is short.
void renew_table(uci_state_t &s) {
    if (!s.session->game) return;
    hash_table_t *table = tt_create(s.session->tt_entries);
    if (!table) {
        info_printf("Warning: not enough memory for %d hash entries, keeping the table",
                    s.session->tt_entries);
        return;
    }
    tt_destroy(s.session->game->transposition_table);
    s.session->game->transposition_table = table;
}

// Reads the variant file and offers the variants of it that can be built. An unreadable file
// leaves the previous one in force: false.
bool load_variant_file(uci_state_t &s, const std::string &path, printer_t tell) {
    variant_file_state_t &state = variant_file_state;
    const variant_file_state_t before = state;
    state.path = path;
    state.has_path = true;
    state.names.clear();
    if (!scan_variant_names(path)) {
        state = before;
        tell("Error: cannot read variant file '%s'\n", path.c_str());
        return false;
    }
    std::vector<std::string> names, words;
    for (const std::string &name : state.names) {
        game_t *built = build_file_variant(path.c_str(), name.c_str());
        if (!built) {
            tell("Warning: variant '%s' cannot be built and is not offered\n", name.c_str());
            continue;
        }
        free_game(built);
        names.push_back(name);
        words.push_back(uci_file_variant_word(name, words));
    }
    state.names = names;
    s.variant_path = path;
    s.file_names = names;
    s.file_words = words;
    // Building rewrote the variant tables; a file variant no longer offered gives way to chess.
    s.rebuild = true;
    if (!find_uci_variant(s.variant) && std::find(words.begin(), words.end(), s.variant) == words.end()) {
        s.variant = "chess";
        s.position = "startpos";
    }
    return true;
}

void forget_variant_file(uci_state_t &s) {
    variant_file_state = variant_file_state_t{};
    s.variant_path.clear();
    s.file_names.clear();
    s.file_words.clear();
    if (!find_uci_variant(s.variant)) {
        s.variant = "chess";
        s.position = "startpos";
        s.rebuild = true;
    }
}

bool read_check(const std::string &value, bool &out) {
    if (iequals(value, "true"))
        out = true;
    else if (iequals(value, "false"))
        out = false;
    else
        return false;
    return true;
}

void set_option(uci_state_t &s, const std::string &name, const std::string &value) {
    long long n = 0;
    bool check = false;
    auto refuse = [&](const char *wanted) {
        info_printf("Error: option '%s' needs %s, not '%s'", name.c_str(), wanted, value.c_str());
    };
    if (iequals(name, "UCI_Variant")) {
        std::string word = value;
        std::transform(word.begin(), word.end(), word.begin(),
                       [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });
        const uci_variant_t *built_in = find_uci_variant(word);
        if (built_in)
            word = built_in->name;
        else if (std::find(s.file_words.begin(), s.file_words.end(), word) == s.file_words.end()) {
            info_printf("Error: unknown variant '%s'", value.c_str());
            return;
        }
        if (word == s.variant) return;
        s.variant = word;
        s.position = "startpos";
        s.rebuild = true;
    } else if (iequals(name, "UCI_Chess960")) {
        if (!read_check(value, check)) return refuse("true or false");
        if (check != s.chess960) s.rebuild = true;
        s.chess960 = check;
    } else if (iequals(name, "Hash")) {
        if (!read_number(value, 1, MAX_HASH_MB, n)) return refuse("a size in megabytes from 1 to 32768");
        s.hash_mb = static_cast<int>(n);
        const int entries = table_entries(n);
        if (entries == s.session->tt_entries) return;
        s.session->tt_entries = entries;
        renew_table(s);
    } else if (iequals(name, "Threads")) {
        if (!read_number(value, 1, MAX_SEARCH_WORKERS, n)) return refuse("a number from 1 to 256");
        s.threads = static_cast<int>(n);
        set_search_worker_count(s.threads);
    } else if (iequals(name, "MultiPV")) {
        if (!read_number(value, 1, MAX_MULTI_PV, n)) return refuse("a number of lines from 1 to 16");
        set_search_multi_pv(static_cast<int>(n));
    } else if (iequals(name, "Ponder")) {
        if (!read_check(value, check)) return refuse("true or false");
        s.ponder = check;
    } else if (iequals(name, "Move Overhead")) {
        if (!read_number(value, 0, MAX_MOVE_OVERHEAD_MS, n)) return refuse("milliseconds from 0 to 5000");
        s.move_overhead = static_cast<int>(n);
    } else if (iequals(name, "Play")) {
        play_t play = current_play();
        if (!parse_play(value.c_str(), play)) return refuse("\"specified\" or \"tuned\"");
        select_play(play);
    } else if (iequals(name, "Clear Hash")) {
        renew_table(s);
    } else if (iequals(name, "VariantPath")) {
        if (value.empty() || value == "<empty>")
            forget_variant_file(s);
        else if (load_variant_file(s, value, info_printf))
            info_printf("Variant file '%s': %zu variants; send \"uci\" for the list", value.c_str(),
                        s.file_words.size());
    } else if (!iequals(name, "UCI_AnalyseMode") && !iequals(name, "UCI_Opponent")) {
        info_printf("Error: unknown option '%s'", name.c_str());
    }
}

// "setoption name NAME [value VALUE]": the name may hold blanks, the value too (a path).
void on_setoption(uci_state_t &s, const std::string &line) {
    const std::vector<std::string> words = words_of(line);
    if (words.size() < 3 || words[1] != "name") {
        info_printf("Error: setoption needs \"name\" and the option's name, not '%s'", line.c_str());
        return;
    }
    std::string name, value;
    size_t i = 2;
    for (; i < words.size() && words[i] != "value"; i++) name += (name.empty() ? "" : " ") + words[i];
    if (i < words.size()) {
        // The value as it stands in the line, inner blanks kept.
        const size_t at = line.find(" value", line.find(words[2]));
        value = line.substr(at + 6);
        value = std::string(skip_blanks(value.c_str()));
        strip_trailing_blanks(value.data());
        value.resize(std::strlen(value.c_str()));
    }
    set_option(s, name, value);
}

// ---- The game and its position ------------------------------------------------------------------

variant_constructor_t chosen_variant(const uci_state_t &s) {
    for (size_t i = 0; i < s.file_words.size(); i++)
        if (s.file_words[i] == s.variant) {
            variant_file_state.index = static_cast<int>(i);
            return file_variant;
        }
    const uci_variant_t *v = find_uci_variant(s.variant);
    if (!v) return variant_normal;
    return s.chess960 && v->chess960 ? v->chess960 : v->constructor;
}

// Sets the position of the arguments of "position" up in the game; on a fault the game is left
// in some position, and the message says why.
bool set_up(uci_state_t &s, const std::string &arguments, bool tell) {
    game_t *game = s.session->game;
    const std::vector<std::string> words = words_of(arguments);
    size_t i = 1;
    std::string text;
    if (!words.empty() && words[0] == "startpos") {
        text = game->start_fen;
    } else if (!words.empty() && words[0] == "fen") {
        for (; i < words.size() && words[i] != "moves"; i++) text += (text.empty() ? "" : " ") + words[i];
        if (text.empty()) {
            if (tell) info_printf("Error: position fen needs a position text");
            return false;
        }
    } else {
        if (tell) info_printf("Error: position needs startpos or fen, not '%s'", arguments.c_str());
        return false;
    }
    if (i < words.size() && words[i] != "moves") {
        if (tell) info_printf("Error: unexpected '%s' in the position command", words[i].c_str());
        return false;
    }
    const printer_t errors = game->error_out;
    if (!tell) game->error_out = nullptr;
    const fen_result_t read = read_position(game, text.c_str(), words[0] == "fen");
    game->error_out = errors;
    if (read == fen_result_t::illegal && tell) info_printf("Error: illegal position '%s'", text.c_str());
    if (read != fen_result_t::ok) return false;
    for (i++; i < words.size(); i++) {
        ensure_history_room(*game, 1);
        const move_t move = uci_find_move(*game, words[i].c_str(), s.king_takes_rook);
        if (!move) {
            if (tell) info_printf("Error: illegal move '%s' in the position command", words[i].c_str());
            return false;
        }
        make_move(*game, move);
    }
    return true;
}

// A game of the chosen variant; false (and none) when it cannot be built.
bool build_game(uci_state_t &s) {
    free_game(s.session->game);
    s.session->game = chosen_variant(s)();
    s.rebuild = false;
    if (!s.session->game) {
        info_printf("Error: variant '%s' cannot be built", s.variant.c_str());
        return false;
    }
    new_game(s.session->game, s.session->tt_entries);
    s.session->game->error_out = s.session->error_out;
    s.session->game->thinking_out = s.session->thinking_out;
    s.king_takes_rook = s.chess960 || s.session->game->random_castling;
    // The position set up before the game was built anew, or the start position.
    if (!set_up(s, s.position, false)) {
        s.position = "startpos";
        set_up(s, s.position, false);
    }
    return true;
}

bool ensure_game(uci_state_t &s) { return (s.session->game && !s.rebuild) || build_game(s); }

void on_position(uci_state_t &s, const std::string &line) {
    const std::string arguments = skip_blanks(line.c_str() + std::strlen("position"));
    if (!ensure_game(s)) return;
    if (set_up(s, arguments, true)) {
        s.position = arguments;
        return;
    }
    // The command changes nothing: the previous position, with its moves, stays.
    if (!set_up(s, s.position, false)) {
        s.position = "startpos";
        set_up(s, s.position, false);
    }
    info_printf("The previous position is kept");
}

void on_new_game(uci_state_t &s) {
    s.position = "startpos";
    s.rebuild = true; // with new tables
}

// ---- Searching ----------------------------------------------------------------------------------

void print_no_move(const game_t &game) {
    protocol_printf(no_move_score(game) < 0 ? "info depth 0 score mate 0\n" : "info depth 0 score cp 0\n");
    protocol_printf("bestmove (none)\n");
}

// Whether the running search has shown a line; one that ends before its first iteration (a single
// legal move, a stop at once, a depth of 1) is shown from its result.
std::atomic<bool> line_shown{false};
// The lines the running search shows at each depth: with more than one each info line names its
// place ("multipv 2").
int lines_reported = 1;
int64_t search_started_us = 0;

void report_iteration(const iteration_report_t &r) {
    const uci_state_t *s = reporting;
    if (!s || !s->session->game) return;
    line_shown.store(true, std::memory_order_relaxed);
    std::string text = "info depth " + std::to_string(r.depth);
    // A line shown from the result of a search without a completed iteration has no such depth.
    if (r.seldepth > 0) text += " seldepth " + std::to_string(r.seldepth);
    if (lines_reported > 1) text += " multipv " + std::to_string(r.multipv);
    text += " score ";
    if (r.score > MATE_BOUND)
        text += "mate " + std::to_string(std::max(1, (MATE - r.score + 1) / 2));
    else if (r.score < -MATE_BOUND)
        text += "mate -" + std::to_string(std::max(1, (MATE + r.score + 1) / 2));
    else
        text += "cp " + std::to_string(r.score);
    const int64_t ms = std::max<int64_t>(0, r.elapsed_ms);
    text += " nodes " + std::to_string(r.nodes) + " nps " +
            std::to_string(r.nodes * 1000 / static_cast<uint64_t>(std::max<int64_t>(1, ms))) + " hashfull " +
            std::to_string(tt_hashfull(s->session->game->transposition_table)) + " time " +
            std::to_string(ms);
    if (r.line_length > 0) text += " pv";
    char buffer[UCI_MOVE_TEXT_SIZE];
    for (int i = 0; i < r.line_length; i++)
        text += std::string(" ") + uci_move_text(*s->session->game, r.line[i], s->king_takes_rook, buffer);
    text += '\n';
    write_stdout(text.data(), text.size());
}

// The game's limits for the search of the limits; the clock is the side to move's.
void apply_limits(const uci_state_t &s, game_t &game, const go_limits_t &l) {
    search_limits_t limits = l.clock;
    limits.unlimited = l.infinite || l.ponder;
    limits.overhead_ms = s.move_overhead;
    install_search_limits(limits, game);
}

// The answer to a go: exactly one bestmove.
void answer(uci_state_t &s, const search_result_t &r) {
    if (!r.found) {
        s.session->game->root_in_check = r.root_in_check;
        print_no_move(*s.session->game);
        return;
    }
    if (!line_shown.load(std::memory_order_relaxed)) {
        iteration_report_t shown;
        shown.depth = 1;
        shown.score = r.score;
        shown.elapsed_ms = (clock_now_us() - search_started_us) / 1000;
        shown.nodes = r.nodes;
        shown.line = r.line_length > 0 ? r.line : &r.best;
        shown.line_length = r.line_length > 0 ? r.line_length : 1;
        report_iteration(shown);
    }
    char best[UCI_MOVE_TEXT_SIZE], reply[UCI_MOVE_TEXT_SIZE];
    uci_move_text(*s.session->game, r.best, s.king_takes_rook, best);
    if (r.ponder)
        protocol_printf("bestmove %s ponder %s\n", best,
                        uci_move_text(*s.session->game, r.ponder, s.king_takes_rook, reply));
    else
        protocol_printf("bestmove %s\n", best);
}

// Waits for the running search and answers with its move.
void finish_search(uci_state_t &s) {
    if (!session_searching(*s.session)) return;
    const search_result_t r = session_wait(*s.session);
    answer(s, r);
    // How far a reply on the clock overran its allotment: a busy machine's delays are kept back
    // from the clocks that follow, as in the xboard protocol.
    if (!s.held) session_reply_sent(*s.session);
}

void start_search(uci_state_t &s, const go_limits_t &l) {
    game_t &game = *s.session->game;
    apply_limits(s, game, l);
    ensure_history_room(game, 1);
    forget_ended_history(game);
    // "searchmoves": every other root move is left out; a move that is not legal here is named
    // and left out of the list. Without a legal move there is nothing to name.
    include_all_root_moves(game);
    if (!l.search_moves.empty() && !nothing_to_search(game)) {
        exclude_all_root_moves(game);
        for (const std::string &text : l.search_moves) {
            if (const move_t move = uci_find_move(game, text.c_str(), s.king_takes_rook))
                include_root_move(game, move);
            else
                info_printf("Error: searchmoves: '%s' is not a legal move here", text.c_str());
        }
    }
    lines_reported = search_multi_pv();
    int depth = SEARCH_MAX_ITERATIONS;
    if (l.depth > 0) depth = static_cast<int>(std::min<long long>(l.depth, depth));
    // A mate in N moves is found within 2N - 1 plies.
    if (l.mate > 0) depth = static_cast<int>(std::min<long long>(2 * l.mate + 1, depth));
    reporting = &s;
    line_shown.store(false, std::memory_order_relaxed);
    search_started_us = clock_now_us();
    session_think(*s.session, depth);
    // No legal move, or the clock nearly gone: the answer is ready at once.
    if (!session_searching(*s.session)) {
        answer(s, session_wait(*s.session));
        return;
    }
    s.held = l.infinite || l.ponder;
    s.unlimited = s.held || (l.clock.move_time < 0 && l.clock.time[game.board.side_to_move] < 0 &&
                             l.depth <= 0 && l.mate <= 0 && l.clock.nodes <= 0);
    s.limits = l;
}

void stop_search(uci_state_t &s) {
    if (!session_searching(*s.session)) return;
    session_stop(*s.session);
    finish_search(s);
}

void read_go(const std::vector<std::string> &words, go_limits_t &l) {
    struct field_t {
        const char *name;
        long long *value;
    };
    const field_t fields[] = {{"wtime", &l.clock.time[WHITE]},
                              {"btime", &l.clock.time[BLACK]},
                              {"winc", &l.clock.increment[WHITE]},
                              {"binc", &l.clock.increment[BLACK]},
                              {"movestogo", &l.clock.moves_to_go},
                              {"movetime", &l.clock.move_time},
                              {"depth", &l.depth},
                              {"nodes", &l.clock.nodes},
                              {"mate", &l.mate}};
    for (size_t i = 1; i < words.size(); i++) {
        const std::string &w = words[i];
        if (w == "infinite") {
            l.infinite = true;
            continue;
        }
        if (w == "ponder") {
            l.ponder = true;
            continue;
        }
        // The root moves to search: the rest of the line.
        if (w == "searchmoves") {
            l.search_moves.assign(words.begin() + static_cast<long>(i) + 1, words.end());
            break;
        }
        const field_t *f =
            std::find_if(std::begin(fields), std::end(fields), [&](const field_t &x) { return w == x.name; });
        long long value = 0;
        // A clock may have run below zero by the time the client sends it.
        const long long low =
            f != std::end(fields) && (f->value == &l.clock.time[WHITE] || f->value == &l.clock.time[BLACK])
                ? LLONG_MIN
                : 0;
        // A word that is no limit, or a limit without its number, is left out with a message.
        if (f == std::end(fields)) {
            info_printf("Error: unknown word '%s' in the go command", w.c_str());
            continue;
        }
        if (i + 1 >= words.size() || !read_number(words[i + 1], low, LLONG_MAX, value)) {
            info_printf("Error: %s needs a number in the go command", w.c_str());
            continue;
        }
        *f->value = std::max(value, 0LL);
        i++;
    }
}

void print_perft_move(void *context, move_t move, uint64_t leaves) {
    const uci_state_t &s = *static_cast<const uci_state_t *>(context);
    char text[UCI_MOVE_TEXT_SIZE];
    protocol_printf("%s: %llu\n", uci_move_text(*s.session->game, move, s.king_takes_rook, text),
                    static_cast<unsigned long long>(leaves));
}

void on_go(uci_state_t &s, const std::string &line) {
    const std::vector<std::string> words = words_of(line);
    if (words.size() >= 2 && words[1] == "perft") {
        long long depth = 0;
        if (words.size() != 3 || !read_number(words[2], 0, MAX_PERFT_DEPTH, depth)) {
            info_printf("Error: go perft needs a depth from 0 to %d", MAX_PERFT_DEPTH);
            return;
        }
        if (!ensure_game(s)) return;
        const uint64_t total = perft_divide(*s.session->game, static_cast<int>(depth), print_perft_move, &s);
        protocol_printf("\nNodes searched: %llu\n\n", static_cast<unsigned long long>(total));
        return;
    }
    go_limits_t limits;
    read_go(words, limits);
    if (!ensure_game(s)) {
        protocol_printf("bestmove (none)\n");
        return;
    }
    start_search(s, limits);
}

// The opponent played the move pondered on: the search goes on as the move's own, under the
// clock of the go that started pondering, which runs from now. It starts again from the table
// the pondering has filled.
void on_ponderhit(uci_state_t &s) {
    if (!session_searching(*s.session) || !s.limits.ponder) return;
    session_stop(*s.session);
    session_wait(*s.session);
    go_limits_t limits = s.limits;
    limits.ponder = false;
    start_search(s, limits);
}

// ---- The loop -----------------------------------------------------------------------------------

// Handles one line; false when it ends the program.
bool handle_line(uci_state_t &s, const char *raw) {
    std::string line = skip_blanks(raw);
    strip_trailing_blanks(line.data());
    line.resize(std::strlen(line.c_str()));
    const std::vector<std::string> words = words_of(line);
    if (words.empty()) return true;
    const std::string &command = words[0];
    if (command == "isready") {
        protocol_printf("readyok\n");
    } else if (command == "stop") {
        stop_search(s);
    } else if (command == "ponderhit") {
        on_ponderhit(s);
    } else if (command == "quit") {
        stop_search(s);
        return false;
    } else if (command == "uci") {
        print_handshake(s);
    } else if (command == "debug" || command == "register") {
    } else if (command == "setoption" || command == "ucinewgame" || command == "position" ||
               command == "go") {
        // Commands that change what a search reads: a search still running gives its move first.
        stop_search(s);
        if (command == "setoption")
            on_setoption(s, line);
        else if (command == "ucinewgame")
            on_new_game(s);
        else if (command == "position")
            on_position(s, line);
        else
            on_go(s, line);
    } else {
        info_printf("Error: unknown command '%s'", command.c_str());
    }
    return true;
}

// Waits for a line while the search runs and answers with its move once it is over; false at the
// end of the input.
bool next_line(uci_state_t &s, char *line, size_t capacity) {
    while (session_searching(*s.session)) {
        if (session_search_done(*s.session) && !s.held) {
            finish_search(s);
            break;
        }
        if (wait_for_input(SEARCH_POLL_MS, false)) break;
    }
    if (read_input_line(line, capacity)) return true;
    // The end of the input: a search with a limit of its own runs to it, any other is stopped.
    if (session_searching(*s.session) && s.unlimited) session_stop(*s.session);
    finish_search(s);
    return false;
}

} // namespace

bool is_uci_request(const char *line) {
    const char *text = skip_blanks(line);
    return std::strncmp(text, "uci", 3) == 0 && (text[3] == '\0' || is_blank(text[3]));
}

int run_uci(session_t &session, const char *variant_file) {
    uci_state_t s;
    s.session = &session;
    init_hash_keys();
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    // A client may interrupt with SIGINT, which must not end the engine; on a terminal it does.
    if (!isatty(0)) std::signal(SIGINT, SIG_IGN);
    session.thinking_out = nullptr;
    session.error_out = info_printf;
    s.session->tt_entries = table_entries(DEFAULT_HASH_MB);
    search_set_iteration_report(report_iteration);
    // A search that ends by itself wakes the wait for input: its move goes out at once.
    if (enable_input_wake()) search_set_end_notice(wake_input_wait);
    // The command line's file: its problems go to standard error, since nothing but the
    // handshake may come first.
    if (variant_file) {
        variant_file_state.report_out = nullptr;
        load_variant_file(s, variant_file, stderr_printf);
    }
    variant_file_state.report_out = info_printf;
    print_handshake(s);
    static char line[MAX_LINE_LENGTH + 1];
    while (next_line(s, line, sizeof line))
        if (!handle_line(s, line)) break;
    free_game(s.session->game);
    s.session->game = nullptr;
    return 0;
}
