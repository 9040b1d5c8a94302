// The search on small positions: what think plays and prints, the quiescence search's early
// returns and its mate rule, and the conditions under which the null move is tried.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "board/play.h"
#include "board/position.h"
#include "board/zobrist.h"
#include "eval/evaluate.h"
#include "pieces/builder.h"
#include "rules/attacks.h"
#include "rules/game_end.h"
#include "rules/movegen.h"
#include "rules/perft.h"
#include "search/search.h"
#include "search/search_fixture.h"
#include "search/time_control.h"
#include "search/tt.h"
#include "search/workers.h"
#include "text/fen.h"
#include "text/notation.h"

namespace {

std::string printed;

void print_to_buffer(const char *format, ...) {
    char text[4096];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    printed += text;
}

std::vector<std::string> printed_lines() {
    std::vector<std::string> lines;
    std::istringstream in(printed);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// A game whose thinking output goes to the buffer, with the opening's random ordering fixed.
prepared_game_t thinking_game(const char *fen) {
    prepared_game_t game = prepare(variant_normal, fen);
    game->thinking_out = print_to_buffer;
    printed.clear();
    random_seed(4357);
    return game;
}

struct thinking_line_t {
    int depth, score;
    uint64_t nodes;
    std::string moves;
};

std::vector<thinking_line_t> thinking_lines() {
    // Depth, score, centiseconds, moves searched, then the line, every field followed by a space
    // (a pawn move's text begins with one).
    static const std::regex format(R"( *(\d+) +(-?\d+) +\d+ +(\d+) ((?: ?\S+ )+))");
    std::vector<thinking_line_t> lines;
    for (const std::string &line : printed_lines()) {
        std::smatch m;
        EXPECT_TRUE(std::regex_match(line, m, format)) << "'" << line << "'";
        if (!m.empty()) lines.push_back({std::stoi(m[1]), std::stoi(m[2]), std::stoull(m[3]), m[4]});
    }
    return lines;
}

TEST(Think, OneLegalMoveIsPlayedWithoutAThinkingLine) {
    // The king can only take the rook.
    prepared_game_t game = thinking_game("k7/8/8/8/8/8/1r6/K7 w - - 0 1");
    const move_t only = capture_move(*game, "a1", "b2");
    const search_result_t result = think(game.get(), 60);
    ASSERT_TRUE(result.found);
    EXPECT_EQ(result.best, only);
    EXPECT_EQ(game->history_length, 0); // the front end plays the move
    EXPECT_EQ(printed, "");
}

TEST(Think, DepthLimitThreeSearchesTwoIterationsPrintedAsDepthsTwoAndThree) {
    prepared_game_t game = thinking_game(nullptr);
    ASSERT_TRUE(think(game.get(), 3).found);
    const std::vector<thinking_line_t> lines = thinking_lines();
    ASSERT_EQ(lines.size(), 2u) << printed;
    EXPECT_EQ(lines[0].depth, 2);
    EXPECT_EQ(lines[1].depth, 3);
}

// Rook and king against king: mate in three moves, five plies (16000 - 5).
const char *const mate_in_three = "k7/8/K7/8/8/8/8/1R6 w - - 0 1";

TEST(Think, MateInThreeStopsAtTheFifthIteration) {
    prepared_game_t game = thinking_game(mate_in_three);
    ASSERT_TRUE(think(game.get(), 60).found);
    const std::vector<thinking_line_t> lines = thinking_lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back().depth, 6) << printed; // iteration 5 is printed as depth 6
}

// Thinking lines give mates as xboard reads them, 100000 + the moves to the mate, negated when
// mated; other scores in centipawns.
TEST(Think, MateScoresAreWrittenAsTheInterfaceReadsThem) {
    const struct {
        const char *fen;
        int score;
    } cases[] = {
        {mate_in_three, 100003},
        // Black king a8 against king c7 and rook b1: whatever Black plays, Ra1 mates.
        {"k7/2K5/8/7p/8/7P/8/1R6 b - - 0 1", -100001},
    };
    for (const auto &c : cases) {
        prepared_game_t game = thinking_game(c.fen);
        ASSERT_TRUE(think(game.get(), 60).found) << c.fen;
        const std::vector<thinking_line_t> lines = thinking_lines();
        ASSERT_FALSE(lines.empty()) << c.fen;
        EXPECT_EQ(lines.back().score, c.score) << printed;
        for (const thinking_line_t &line : lines)
            EXPECT_TRUE(line.score == c.score || std::abs(line.score) < 15000) << printed;
    }
}

// Analysis shows every depth it completes, mates included, as often as it is asked: the same
// position analysed again prints its lines again, each with the moves it searched (the root's
// own, when the table answers every reply). The engine's own search does not repeat a line that
// an iteration answered from the table.
TEST(Think, AnalysisShowsEveryDepthTheEngineOwnSearchNoRepeatFromTheTable) {
    const struct {
        const char *fen;
        int score;
    } cases[] = {
        {mate_in_three, 100003},
        {"6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1", 100001}, // Rd8 mates at once
        {"k7/8/8/8/8/8/1r6/K7 w - - 0 1", 0},              // a single legal move, Kxb2
    };
    for (const auto &c : cases) {
        prepared_game_t game = thinking_game(c.fen);
        game->analysing = true;
        for (int run = 0; run < 2; run++) {
            printed.clear();
            ASSERT_TRUE(think(game.get(), 12).found) << c.fen;
            const std::vector<thinking_line_t> lines = thinking_lines();
            ASSERT_EQ(lines.size(), 11u) << c.fen << " run " << run << "\n" << printed;
            for (size_t i = 0; i < lines.size(); i++) {
                EXPECT_EQ(lines[i].depth, int(i) + 2) << printed;
                EXPECT_GT(lines[i].nodes, 0u) << printed;
            }
            if (c.score) { EXPECT_EQ(lines.back().score, c.score) << printed; }
        }
    }

    // The engine's own search of the position: its first line, then only lines that searched.
    prepared_game_t game = thinking_game(mate_in_three);
    game->analysing = true;
    ASSERT_TRUE(think(game.get(), 60).found);
    printed.clear();
    game->analysing = false;
    const uint64_t root_moves = perft(*game, 1);
    ASSERT_TRUE(think(game.get(), 60).found);
    const std::vector<thinking_line_t> lines = thinking_lines();
    ASSERT_FALSE(lines.empty());
    for (size_t i = 1; i < lines.size(); i++)
        EXPECT_TRUE(lines[i].score != lines[i - 1].score || lines[i].moves != lines[i - 1].moves ||
                    lines[i].nodes - lines[i - 1].nodes > root_moves)
            << printed;
}

// A search stopped by its limit shows the iterations it completed and none that it cut short: its
// lines are those of the same search run to their depth without a limit.
TEST(Think, AStoppedSearchShowsOnlyItsCompletedIterations) {
    for (const uint64_t limit : {3000u, 20000u, 70000u}) {
        prepared_game_t limited = thinking_game(nullptr);
        limited->node_limit = limit;
        const search_result_t result = think(limited.get(), 60);
        ASSERT_TRUE(result.found);
        EXPECT_EQ(result.nodes, limit); // one worker stops exactly at the limit
        const std::string stopped = printed;
        const std::vector<thinking_line_t> lines = thinking_lines();
        ASSERT_FALSE(lines.empty()) << limit;

        prepared_game_t free = thinking_game(nullptr);
        ASSERT_TRUE(think(free.get(), lines.back().depth).found);
        const std::vector<thinking_line_t> full = thinking_lines();
        ASSERT_EQ(full.size(), lines.size()) << "limited:\n" << stopped << "full:\n" << printed;
        for (size_t i = 0; i < lines.size(); i++) {
            EXPECT_EQ(lines[i].depth, full[i].depth) << stopped;
            EXPECT_EQ(lines[i].nodes, full[i].nodes) << "limited:\n" << stopped << "full:\n" << printed;
            EXPECT_EQ(lines[i].moves, full[i].moves) << "limited:\n" << stopped << "full:\n" << printed;
        }
    }
}

// While pondering, the line begins with the opponent's expected move (xboard shows it as the move
// pondered on) and goes on with the engine's reply.
TEST(Think, PonderingLinesBeginWithTheExpectedMove) {
    prepared_game_t game = thinking_game(nullptr);
    make_move(*game, quiet_move(*game, "e2", "e4"));
    const move_t expected = quiet_move(*game, "e7", "e5");
    make_move(*game, expected);
    game->pondering = true;
    ASSERT_TRUE(think(game.get(), 3).found);
    const std::vector<thinking_line_t> lines = thinking_lines();
    ASSERT_FALSE(lines.empty());
    for (const thinking_line_t &line : lines) {
        EXPECT_EQ(line.moves.rfind(" e7-e5 ", 0), 0u) << printed;
        EXPECT_GT(line.moves.size(), std::string(" e7-e5 ").size()) << printed;
    }
    EXPECT_EQ(game->history_length, 2); // the search plays nothing
}

TEST(Think, AnIllegalRootMoveIsNeverSearchedNorPlayedEvenAsTheHashMove) {
    // The rook on e2 is pinned; taking the queen would leave the king in check. The table offers
    // that capture as the best move of the position.
    prepared_game_t game = thinking_game("k3r3/8/8/8/8/8/q3R3/4K3 w - - 0 1");
    const move_t pinned_capture = capture_move(*game, "e2", "a2");
    tt_store(game->transposition_table, game->board.position_hash, 40, 900, BOUND_EXACT, pinned_capture);
    const search_result_t result = think(game.get(), 4);
    ASSERT_TRUE(result.found);
    EXPECT_NE(result.best, pinned_capture);
    EXPECT_EQ(printed.find("e2xa2"), std::string::npos) << printed;
}

TEST(Think, TableMovesThatAreNotMovesOfThePositionStayOutOfTheLine) {
    // Every reply position holds an exact deep entry whose move is White's, with Black to move:
    // the search takes the entries' scores, but neither its line nor the expected reply may
    // carry that move.
    prepared_game_t game = thinking_game("k7/8/8/8/8/8/8/K6R w - - 0 1");
    const move_t foreign = quiet_move(*game, "h1", "h5");
    move_list_t list;
    generate_moves<uint64_t>(list, game->board, WHITE);
    for (int i = 0; i < list.count; i++) {
        make_move<uint64_t>(*game, list.moves[i]);
        tt_store(game->transposition_table, game->board.position_hash, 40, 0, BOUND_EXACT, foreign);
        unmake_move<uint64_t>(*game);
    }
    const search_result_t result = think(game.get(), 4);
    ASSERT_TRUE(result.found);
    EXPECT_NE(result.ponder, foreign);
    char text[MOVE_TEXT_SIZE];
    const std::string foreign_text = move_to_text(foreign, text);
    for (const thinking_line_t &line : thinking_lines()) {
        std::istringstream moves(line.moves);
        std::string first, later;
        moves >> first;
        while (moves >> later) EXPECT_NE(later, foreign_text) << line.moves;
    }
}

// Pieces far heavier than any sane value: a rook worth 20000 or 32767 makes every legal reply
// look lost beyond the mark of an illegal root move, and four of them overflow the score. The
// king's one legal move must still be played, at each depth, and the score must not read as a mate.
TEST(Think, HeavyPiecesNeitherHideTheLegalMoveNorReadAsMate) {
    for (const int value : {20000, 32767}) {
        for (const char *fen :
             {"R3k3/3p1p2/8/8/8/8/8/4K3 b - - 0 1", "R3k3/3p1p2/8/8/8/8/8/RRR1K3 b - - 0 1"}) {
            for (const int depth : {1, 2, 3}) {
                prepared_game_t game = thinking_game(nullptr);
                ASSERT_TRUE(set_piece_value(game.get(), "R", value));
                read_fen(game.get(), fen);
                const move_t only = quiet_move(*game, "e8", "e7");
                const search_result_t result = think(game.get(), depth);
                ASSERT_TRUE(result.found) << fen;
                EXPECT_EQ(result.best, only) << value << " " << fen << " depth " << depth;
                EXPECT_LE(std::abs(evaluate(game.get(), WHITE, -MATE, MATE)), EVAL_LIMIT) << fen;
            }
        }
    }
}

TEST(Think, SearchLeavesThePositionUnchanged) {
    // To the depth limit on this thread; and without a limit on the search's thread, stopped
    // from this one in the middle of an iteration, which still answers with a legal move.
    for (const bool threaded : {false, true}) {
        prepared_game_t game = thinking_game(nullptr);
        const uint64_t key = game->board.position_hash;
        game->analysing = true;
        search_result_t result;
        if (threaded) {
            search_start(game.get(), SEARCH_MAX_ITERATIONS);
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            EXPECT_FALSE(search_finished());
            search_stop();
            result = search_wait();
        } else {
            result = think(game.get(), 4);
        }
        ASSERT_TRUE(result.found) << threaded;
        EXPECT_TRUE(is_legal_move<uint64_t>(*game, result.best)) << threaded;
        EXPECT_EQ(game->history_length, 0) << threaded;
        EXPECT_EQ(game->board.position_hash, key) << threaded;
    }
}

// With several workers the count of a thinking line is this search's alone: the helpers of a
// long search before it must not show in the first lines of a short one.
TEST(Think, NodeCountsWithSeveralWorkersAreThoseOfTheSearchShown) {
    set_search_worker_count(2);
    prepared_game_t game = thinking_game(nullptr);
    game->analysing = true;
    // A node limit, not a depth: a helper may complete a depth in far fewer nodes than expected.
    game->node_limit = 200000;
    const uint64_t long_search = think(game.get(), SEARCH_MAX_ITERATIONS).nodes;
    ASSERT_GE(long_search, 150000u);
    game->node_limit = 3000;
    for (const char *fen : {"r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4",
                            "4k3/8/8/8/8/8/4P3/4K3 w - - 0 1"}) {
        read_fen(game.get(), fen);
        printed.clear();
        const search_result_t result = think(game.get(), SEARCH_MAX_ITERATIONS);
        ASSERT_TRUE(result.found);
        ASSERT_LT(result.nodes * 10, long_search) << fen;
        // A line counts the root's own moves too, which the search's total leaves out.
        for (const thinking_line_t &line : thinking_lines())
            EXPECT_LE(line.nodes, result.nodes + 1000) << printed;
    }
    set_search_worker_count(1);
}

// With several workers a search with a depth limit ends as soon as any worker has completed the
// depth. Whichever worker answers, the last thinking line is of that depth and is the line played.
TEST(Think, SeveralWorkersEndADepthLimitedSearchOnTheLineOfTheDepth) {
    set_search_worker_count(4);
    for (const char *fen : {static_cast<const char *>(nullptr),
                            "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP3PPP/R2QKB1R w KQ - 0 8"})
        for (const int depth : {5, 9}) {
            prepared_game_t game = thinking_game(fen);
            game->thinking_move_text = [](const game_t &, move_t move, char *buffer) {
                return move_to_text(move, buffer);
            };
            const search_result_t result = think(game.get(), depth);
            ASSERT_TRUE(result.found);
            ASSERT_GT(result.line_length, 0);
            EXPECT_EQ(result.line[0], result.best);
            std::string line;
            char buffer[MOVE_TEXT_SIZE];
            for (int i = 0; i < result.line_length; i++)
                line += std::string(move_to_text(result.line[i], buffer)) + " ";
            const std::vector<thinking_line_t> lines = thinking_lines();
            ASSERT_FALSE(lines.empty());
            EXPECT_EQ(lines.back().depth, depth) << printed;
            EXPECT_EQ(lines.back().moves, line) << printed;
        }
    set_search_worker_count(1);
}

// A node limit holds for the workers together: one worker stops at the limit exactly, several
// within a few percent above it (none of them may stop the search before the sum is there).
TEST(Think, NodeLimitBoundsTheMovesOfAllWorkersTogether) {
    for (const int workers : {1, 3, 8}) {
        set_search_worker_count(workers);
        for (const uint64_t limit : {5000u, 60000u}) {
            prepared_game_t game =
                thinking_game("r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4");
            game->analysing = true;
            game->node_limit = limit;
            const search_result_t result = think(game.get(), SEARCH_MAX_ITERATIONS);
            ASSERT_TRUE(result.found);
            if (workers == 1) {
                EXPECT_EQ(result.nodes, limit);
            } else {
                EXPECT_GE(result.nodes, limit) << workers << " workers";
                EXPECT_LE(result.nodes, limit + limit / 20) << workers << " workers";
            }
        }
    }
    set_search_worker_count(1);
}

// With several workers only worker 0 prints, while the helpers search ahead and leave iterations
// out: the lines come in growing depths, the last at the depth asked for and none deeper, and a
// mate in three moves ends the search with the mate by the fifth iteration (the table may bring
// it to worker 0 sooner).
TEST(Think, SeveralWorkersShowGrowingDepthsUpToTheLimit) {
    const struct {
        const char *fen;
        int limit; // 0: none, a mate in three to find
    } cases[] = {
        {nullptr, 9},
        {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 9},
        {"k7/8/K7/8/8/8/8/1R6 w - - 0 1", 0},
    };
    for (const int workers : {2, 4, 8})
        for (const auto &c : cases) {
            set_search_worker_count(workers);
            prepared_game_t game = thinking_game(c.fen);
            game->analysing = c.limit > 0; // every depth is shown
            const search_result_t result = think(game.get(), c.limit > 0 ? c.limit : SEARCH_MAX_ITERATIONS);
            set_search_worker_count(1);
            ASSERT_TRUE(result.found);
            EXPECT_TRUE(is_legal_move<uint64_t>(*game, result.best));
            const std::vector<thinking_line_t> lines = thinking_lines();
            ASSERT_FALSE(lines.empty()) << printed;
            for (size_t i = 1; i < lines.size(); i++)
                EXPECT_GT(lines[i].depth, lines[i - 1].depth) << workers << " workers\n" << printed;
            if (c.limit > 0) {
                EXPECT_EQ(lines.back().depth, c.limit) << workers << " workers\n" << printed;
            } else {
                EXPECT_EQ(lines.back().score, 100003) << workers << " workers\n" << printed;
                EXPECT_LE(lines.back().depth, 6) << workers << " workers\n" << printed;
                EXPECT_EQ(result.score, MATE - 5) << workers << " workers\n" << printed;
            }
        }
}

// A mate score counts the plies to the mate: odd when the side to move mates, even when it is
// mated. A score that a search returns inside its window is a score of the node, never a bound, so
// it keeps that parity, whatever the window. (A later move that failed against the null window by
// the one point of the mate step once passed for a cut-off with a score inside the full window.)
TEST(MateScores, AScoreInsideTheWindowCountsPliesOfTheRightParity) {
    const char *fens[] = {"k7/8/K7/8/8/8/8/1R6 w - - 0 1", "8/8/8/8/8/2k5/8/K1Q5 w - - 0 1",
                          "7k/8/5K2/8/8/8/8/6R1 w - - 0 1"};
    int mates_inside = 0;
    for (const char *fen : fens) {
        prepared_game_t root = prepare(variant_normal, fen);
        move_list_t list;
        generate_moves<uint64_t>(list, root->board, WHITE);
        for (int i = 0; i < list.count; i++) {
            // Black to move after White's move, mated in an even number of plies.
            prepared_game_t game = prepare(variant_normal, fen);
            make_move<uint64_t>(*game, list.moves[i]);
            if (in_check_test<uint64_t>(game->board, WHITE)) continue;
            // A small table, cleared for each search.
            hash_table_t *const own_table = game->transposition_table;
            hash_table_t *const table = tt_create(TT_MIN_ENTRIES);
            game->transposition_table = table;
            for (int depth = 2; depth <= 5; depth++)
                for (int lo = -MATE + 1; lo < -MATE + 12; lo++)
                    for (int hi = lo + 1; hi < -MATE + 14; hi++) {
                        std::fill(table->entries, table->entries + table->size + 3, tt_entry_t{});
                        test_worker_t w(*game);
                        const int v = alpha_beta<uint64_t>(w, lo, hi, depth, 0);
                        // The node moves a window of mate scores one point, as it moves its scores.
                        if (v <= lo - 1 || v >= hi - 1) continue;
                        mates_inside++;
                        EXPECT_EQ((MATE + v) % 2, 0) << fen << " move " << i << " depth " << depth
                                                     << " window " << lo << " " << hi << ": " << v;
                    }
            game->transposition_table = own_table;
            tt_destroy(table);
        }
    }
    EXPECT_GT(mates_inside, 50);
}

// ---- Quiescence --------------------------------------------------------------------------------

int static_score(game_t &game) {
    return evaluate<uint64_t>(&game, game.board.side_to_move, -MATE, MATE); // cached for the search
}

int run_quiescence(search_worker_t &w, int alpha, int beta, int depth) {
    w.stats = search_stats_t{};
    return quiescence<uint64_t>(w, alpha, beta, depth, 1);
}

TEST(Quiescence, StandPatAndEarlyReturns) {
    // In check: the black rook on e2 can be taken. Not in check: the knight can take a pawn (a
    // gain), or only a queen capture of a defended pawn is on offer (a loss).
    const char *in_check = "4k3/8/8/8/8/8/4r3/Q3K3 w - - 0 1";
    const char *gain = "r3k3/8/8/3p4/8/2N5/8/4K3 w - - 0 1";
    const char *loss = "4k3/8/2p5/3p4/8/8/8/3QK3 w - - 0 1";
    struct {
        const char *what;
        const char *fen;
        int alpha, beta; // relative to the static score
        bool searches;
    } cases[] = {
        {"in check, static = beta", in_check, -1, 0, false},
        {"in check, static above beta", in_check, -101, -100, false},
        {"in check, static = alpha", in_check, 0, 1, true},
        {"in check, far below alpha", in_check, 550, 551, true},
        {"static 550 below alpha (alpha 300, static -250)", gain, 550, 551, false},
        {"static 500 below alpha", gain, 500, 501, true},
        {"nothing gains material", loss, -100, 100, false},
    };
    for (const auto &c : cases) {
        prepared_game_t game = prepare(variant_normal, c.fen);
        const int s = static_score(*game);
        test_worker_t w(*game);
        const int v = run_quiescence(w, s + c.alpha, s + c.beta, 0);
        EXPECT_EQ(w->stats.moves_searched > 0, c.searches) << c.what;
        if (!c.searches) { EXPECT_EQ(v, s) << c.what; }
    }
}

TEST(Quiescence, MateOnlyAtTheFirstQuiescencePlyOfTheCheckedSide) {
    // Back-rank mate: Black is in check and has no legal move.
    prepared_game_t game = prepare(variant_normal, "4R1k1/5ppp/8/8/8/8/8/6K1 b - - 0 1");
    const int s = static_score(*game);
    test_worker_t w(*game);
    EXPECT_EQ(run_quiescence(w, -MATE, MATE, 0), game->checkmate_score);
    EXPECT_EQ(run_quiescence(w, -MATE, MATE, -1), s); // the other side's check: stand pat
}

// ---- Null move ---------------------------------------------------------------------------------

// Plays the move from-to (or the null move) as the search would reach it, the check state of the
// position before it recorded.
void play(game_t &game, const char *from, const char *to) {
    board_t &b = game.board;
    game.check_history[game.history_length] = in_check_test<uint64_t>(b, b.side_to_move);
    if (!from) {
        make_move<uint64_t>(game, 0);
        return;
    }
    move_list_t list;
    generate_moves<uint64_t>(list, b, b.side_to_move);
    const int i = find_move(&list, square_of(from), square_of(to));
    ASSERT_GE(i, 0) << from << to;
    make_move<uint64_t>(game, list.moves[i]);
}

TEST(NullMove, TriedOnlyWhenItsConditionsHold) {
    // White is far ahead, so a null move fails high at once and is stored as a lower bound
    // without a move; a searched move would be stored with it.
    struct {
        const char *what;
        const char *fen;
        const char *from, *to; // Black's move first; no from: the null move; no fen move: none
        bool tried;
    } cases[] = {
        {"king, queen, rook and pawn", "4k3/8/8/8/8/8/P7/R2QK3 b - - 0 1", "e8", "d8", true},
        {"only three piece types", "4k3/8/8/8/8/8/P7/3QK3 b - - 0 1", "e8", "d8", false},
        {"after a null move", "4k3/8/8/8/8/8/P7/R2QK3 b - - 0 1", nullptr, nullptr, false},
        {"in check", "r6k/8/8/8/8/8/P7/R2QK3 b - - 0 1", "a8", "e8", false},
        {"after a check", "4k3/8/8/8/8/8/P3R3/R2QK3 b - - 0 1", "e8", "d8", false},
        {"no previous move", "3k4/8/8/8/8/8/P7/R2QK3 w - - 0 1", "", "", false},
    };
    for (const auto &c : cases) {
        prepared_game_t game = prepare(variant_normal, c.fen);
        if (!c.from || *c.from) play(*game, c.from, c.to);
        test_worker_t w(*game);
        alpha_beta<uint64_t>(w, -1, 0, 3, 2);
        tt_data_t e;
        ASSERT_TRUE(tt_probe(game->transposition_table, game->board.position_hash, e)) << c.what;
        EXPECT_EQ(e.bound == BOUND_LOWER && e.move == 0, c.tried) << c.what;
    }
}

// The search that asks whether the hash move is singular leaves that move out: it scores the
// position without it and writes nothing of the position to the table, where the score would pass
// for the position's own.
TEST(SingularExtension, ASearchLeavingAMoveOutNeitherPlaysItNorStoresThePosition) {
    prepared_game_t game = prepare(variant_normal, "6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1");
    const move_t mate = quiet_move(*game, "a1", "a8");
    test_worker_t w(*game);
    search_memory_t &m = *w->game.search;
    const uint64_t key = w->game.board.position_hash;
    tt_data_t e;
    m.excluded[2] = mate;
    const int without = alpha_beta<uint64_t>(w, -MATE, MATE, 4, 2);
    m.excluded[2] = 0;
    EXPECT_LT(without, MATE_BOUND);
    EXPECT_NE(m.best_at_ply[2], mate);
    EXPECT_FALSE(tt_probe(w->game.transposition_table, key, e));
    EXPECT_GT(alpha_beta<uint64_t>(w, -MATE, MATE, 4, 2), MATE_BOUND);
    ASSERT_TRUE(tt_probe(w->game.transposition_table, key, e));
    EXPECT_EQ(e.move, mate);
}

// ---- Plays ---------------------------------------------------------------------------------

// The two plays search the same position with their own numbers: the tuned play's tree differs,
// and choosing the specified play again gives its tree back exactly.
TEST(Play, TheSearchReadsTheChosenPlaysNumbers) {
    const char *fen = "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4";
    const auto nodes = [&](play_t play) {
        select_play(play);
        prepared_game_t game = thinking_game(fen);
        game->analysing = true;
        return think(game.get(), 7).nodes;
    };
    const uint64_t specified = nodes(play_t::specified);
    EXPECT_NE(nodes(play_t::tuned), specified);
    EXPECT_EQ(nodes(play_t::specified), specified);
    select_play(play_t::specified);
}

// A play may hold numbers of its own for xiangqi and Capablanca's board: each search takes the
// numbers of its game's variant, whichever variant was searched before, and the specified play
// has one set for all.
TEST(Play, EachSearchTakesTheNumbersOfItsVariant) {
    const auto searched_with = [](play_t play, variant_constructor_t variant) {
        select_play(play);
        prepared_game_t game = prepare(variant);
        game->analysing = true;
        think(game.get(), 2);
        return play_params.q_futility_margin;
    };
    const int tuned = play_numbers(play_t::tuned).q_futility_margin;
    const int tuned_xiangqi = play_numbers(play_t::tuned, play_variant_t::xiangqi).q_futility_margin;
    ASSERT_NE(tuned, tuned_xiangqi);
    EXPECT_EQ(searched_with(play_t::tuned, variant_xiangqi), tuned_xiangqi);
    EXPECT_EQ(searched_with(play_t::tuned, variant_normal), tuned);
    EXPECT_EQ(searched_with(play_t::tuned, variant_xiangqi), tuned_xiangqi);
    // Capablanca's board after xiangqi's, and chess after both.
    const int tuned_capablanca = play_numbers(play_t::tuned, play_variant_t::capablanca).q_futility_margin;
    ASSERT_NE(tuned, tuned_capablanca);
    EXPECT_EQ(searched_with(play_t::tuned, variant_janus), tuned_capablanca);
    EXPECT_EQ(searched_with(play_t::tuned, variant_normal), tuned);
    EXPECT_EQ(searched_with(play_t::tuned, variant_xiangqi), tuned_xiangqi);
    // The play chosen between two searches of xiangqi keeps the variant's numbers.
    EXPECT_EQ(searched_with(play_t::specified, variant_xiangqi),
              play_numbers(play_t::specified).q_futility_margin);
    select_play(play_t::tuned);
    EXPECT_EQ(play_params.q_futility_margin, tuned_xiangqi);
    select_play(play_t::specified);
    EXPECT_EQ(searched_with(play_t::specified, variant_normal),
              play_numbers(play_t::specified).q_futility_margin);
}

// The kind of variant whose numbers a game takes: makruk's kind is played on 8 by 8 without a
// piece above the rook and without the bare-king rule (makruk, sittuyin), courier's kind the same
// on another board, shatranj's kind on 8 by 8 without a piece above the rook where a bare king
// loses; chess keeps the general numbers. A makruk search takes makruk's numbers.
TEST(Play, TellsTheKindOfEachVariant) {
    const struct {
        const char *name;
        variant_constructor_t variant;
        play_variant_t kind;
    } cases[] = {
        {"chess", variant_normal, play_variant_t::general},
        {"shatranj", variant_shatranj, play_variant_t::shatranj},
        {"courier", variant_courier, play_variant_t::courier},
        {"makruk", variant_makruk, play_variant_t::makruk},
        {"sittuyin", variant_burmese, play_variant_t::makruk},
        {"xiangqi", variant_xiangqi, play_variant_t::xiangqi},
        {"janus", variant_janus, play_variant_t::capablanca},
    };
    for (const auto &c : cases) {
        prepared_game_t game = prepare(c.variant);
        ASSERT_TRUE(game) << c.name;
        EXPECT_EQ(play_variant(*game), c.kind) << c.name;
    }
    const int makruk = play_numbers(play_t::tuned, play_variant_t::makruk).mop_up_distance;
    ASSERT_NE(makruk, play_numbers(play_t::tuned).mop_up_distance);
    EXPECT_EQ(play_numbers(play_t::specified, play_variant_t::makruk).mop_up_distance, 0);
    for (const variant_constructor_t variant : {variant_makruk, variant_normal, variant_makruk}) {
        select_play(play_t::tuned);
        prepared_game_t game = prepare(variant);
        game->analysing = true;
        think(game.get(), 2);
        EXPECT_EQ(play_params.mop_up_distance,
                  variant == variant_makruk ? makruk : play_numbers(play_t::tuned).mop_up_distance);
    }
    select_play(play_t::specified);
}

// ---- Repetition verdicts and the table -------------------------------------------------------

// Plays from-to (1-based rank names) on a board of either width, the checks of the reversible tail
// recorded as the root records them.
void play_recorded(game_t &game, const char *from, const char *to) {
    ensure_history_room(game, 1);
    move_list_t list;
    generate_moves(list, game.board, game.board.side_to_move);
    const int i = find_move(&list, square_of(from), square_of(to));
    ASSERT_GE(i, 0) << from << to;
    make_move(game, list.moves[i]);
    record_checks(game);
}

// Xiangqi: White's chariot checks from a10 and a9 in turn while the black general steps between
// e10 and e9. Once the chariot is back on a9 with the general on e10, the check from a10 would
// repeat a position that White reached by checking: White would lose by perpetual check, so it
// must play something else and wins nothing. Reached directly, the same position wins Black's
// chariot: the check from a10 drives the general off the last rank and the chariot on i10 falls.
// What the table learnt on the first line must not answer for the second.
TEST(RepetitionVerdict, PerpetualCheckOfOneLineIsNotTheTableScoreOfAnother) {
    const char *chariot_on_a9 = "4k3r/R8/9/9/8p/9/P8/9/9/3K5 w - - 0 1";
    prepared_game_t line = prepare(variant_xiangqi, "4k3r/9/R8/9/8p/9/P8/9/9/3K5 w - - 0 1");
    const char *cycle[][2] = {{"a8", "a10"}, {"e10", "e9"}, {"a10", "a9"}, {"e9", "e10"}};
    for (const auto &ply : cycle) play_recorded(*line, ply[0], ply[1]);
    // A window that only the chariot's capture reaches: the first line fails low.
    const int alpha = 500;
    {
        test_worker_t w(*line);
        EXPECT_LE(alpha_beta<u128>(w, alpha, alpha + 1, 2, 2), alpha);
    }
    struct {
        const char *what;
        bool first_lines_table;
    } cases[] = {{"own table", false}, {"the first line's table", true}};
    for (const auto &c : cases) {
        prepared_game_t direct = prepare(variant_xiangqi, chariot_on_a9);
        ASSERT_EQ(direct->board.position_hash, line->board.position_hash);
        test_worker_t w(*direct);
        if (c.first_lines_table) w.shared.table = w->game.transposition_table = line->transposition_table;
        EXPECT_GT(alpha_beta<u128>(w, alpha, alpha + 1, 1, 2), alpha) << c.what;
    }
}

// The third time round a perpetual check is lost, even where the table holds a good score of the
// checked position from a line in which it was not repeated.
TEST(RepetitionVerdict, APerpetualCheckIsLostWhateverTheTableHoldsOfTheRepeatedPosition) {
    prepared_game_t game = prepare(variant_xiangqi, "3k5/8R/9/9/9/9/9/9/9/4K4 w - - 0 1");
    const char *cycle[][2] = {{"i9", "i10"}, {"d10", "d9"}, {"i10", "i9"}, {"d9", "d10"}};
    for (const auto &ply : cycle) play_recorded(*game, ply[0], ply[1]);
    const move_t check_again = quiet_move(*game, "i9", "i10");
    play_recorded(*game, "i9", "i10");
    const uint64_t checked = game->board.position_hash;
    take_back(*game);
    for (const bool planted : {false, true}) {
        // From the checked side's view: far behind, deep and exact.
        if (planted) tt_store(game->transposition_table, checked, 60, -5000, BOUND_EXACT, 0);
        game->analysing = true;
        const search_result_t result = think(game.get(), 4);
        ASSERT_TRUE(result.found) << planted;
        EXPECT_NE(result.best, check_again) << planted;
    }
}

} // namespace

namespace {

// A hundred reversible plies end a game of chess at the root; xiangqi has no such rule (its pawn
// moves never reach the counter), so it plays on.
TEST(Think, FiftyMoveRuleOnlyWhereTheVariantHasIt) {
    const struct {
        variant_constructor_t variant;
        const char *fen;
        bool plays;
    } cases[] = {
        {variant_normal, "4k3/8/8/8/8/8/4P3/R3K3 w - - 100 80", false},
        {variant_normal, "4k3/8/8/8/8/8/4P3/R3K3 w - - 99 80", true},
        {variant_xiangqi, "4k4/9/9/9/9/9/4P4/9/9/R3K4 w - - 120 80", true},
    };
    for (const auto &c : cases) {
        prepared_game_t game = prepare(c.variant, c.fen);
        game->analysing = true;
        EXPECT_EQ(think(game.get(), 2).found, c.plays) << c.fen;
    }
}

} // namespace

namespace {

// The number of lines of the searches for one test.
struct multi_pv_t {
    explicit multi_pv_t(int lines) { set_search_multi_pv(lines); }
    ~multi_pv_t() { set_search_multi_pv(1); }
};

const char *const middle_game = "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4";
const char *const mate_in_one = "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1"; // Rd8 mates

std::string first_move(const thinking_line_t &line) {
    std::istringstream in(line.moves);
    std::string move;
    in >> move;
    return move;
}

std::string move_text(const game_t &game, move_t move) {
    char buffer[MOVE_TEXT_SIZE];
    std::istringstream in(move_to_interface_text(game, move, buffer));
    std::string text;
    in >> text;
    return text;
}

// The lines of each depth, in the order printed.
std::map<int, std::vector<thinking_line_t>> lines_by_depth() {
    std::map<int, std::vector<thinking_line_t>> by_depth;
    for (const thinking_line_t &line : thinking_lines()) by_depth[line.depth].push_back(line);
    return by_depth;
}

// Several lines: every depth shows as many lines as asked (the legal moves bound them), with
// distinct first moves, best first, in play and in analysis, with one worker and with helpers; with
// one worker the move played is the first line's.
TEST(MultiPv, EveryDepthShowsTheBestMovesBestFirst) {
    const struct {
        const char *fen;
        int lines;
        bool analysing;
        size_t shown;
    } cases[] = {
        {middle_game, 3, false, 3}, {middle_game, 3, true, 3},
        {nullptr, 16, true, 16},    {"7k/8/8/8/8/8/8/K7 w - - 0 1", 5, false, 3}, // the king has three moves
        {mate_in_one, 2, true, 2},
    };
    for (const int workers : {1, 3})
        for (const auto &c : cases) {
            set_search_worker_count(workers);
            multi_pv_t lines(c.lines);
            prepared_game_t game = thinking_game(c.fen);
            game->analysing = c.analysing;
            const search_result_t result = think(game.get(), 7);
            set_search_worker_count(1);
            ASSERT_TRUE(result.found);
            const auto by_depth = lines_by_depth();
            ASSERT_EQ(by_depth.size(), 6u) << printed;
            for (const auto &[depth, shown] : by_depth) {
                ASSERT_EQ(shown.size(), c.shown) << "depth " << depth << "\n" << printed;
                std::set<std::string> first_moves;
                for (size_t i = 0; i < shown.size(); i++) {
                    first_moves.insert(first_move(shown[i]));
                    if (i > 0) {
                        EXPECT_LE(shown[i].score, shown[i - 1].score) << "depth " << depth << "\n" << printed;
                    }
                }
                EXPECT_EQ(first_moves.size(), c.shown) << printed;
            }
            // A helper that completed a deeper iteration than the lines shown has its move played.
            if (workers == 1) {
                EXPECT_EQ(first_move(by_depth.rbegin()->second[0]), move_text(*game, result.best)) << printed;
            }
            if (c.fen == mate_in_one) { EXPECT_EQ(by_depth.rbegin()->second[0].score, 100001) << printed; }
        }
}

// A root move left out is neither played nor shown at the root, in play and in analysis, with one
// line or several; the instant reply of a nearly gone clock leaves it out too.
TEST(RootMoves, AnExcludedMoveIsNeverPlayedNorShown) {
    for (const int lines : {1, 3})
        for (const bool analysing : {false, true}) {
            multi_pv_t guard(lines);
            prepared_game_t game = thinking_game(mate_in_one);
            game->analysing = analysing;
            const move_t mate = find_user_move(game.get(), "d1d8");
            exclude_root_move(*game, mate);
            const search_result_t result = think(game.get(), 6);
            ASSERT_TRUE(result.found);
            EXPECT_NE(result.best, mate);
            const auto by_depth = lines_by_depth();
            ASSERT_EQ(by_depth.size(), 5u) << printed;
            for (const thinking_line_t &line : thinking_lines()) {
                EXPECT_NE(first_move(line), "Rd1-d8") << printed;
                EXPECT_LT(line.score, 100000) << printed;
            }
            EXPECT_NE(instant_reply(game.get()).best, mate);
        }
}

// "exclude all" and then moves taken in again: only those are searched. With every legal move left
// out, play chooses among them all, and analysis shows nothing.
TEST(RootMoves, IncludeAfterExcludeAll) {
    multi_pv_t lines(3);
    prepared_game_t game = thinking_game(nullptr);
    game->analysing = true;
    exclude_all_root_moves(*game);
    include_root_move(*game, find_user_move(game.get(), "a2a3"));
    include_root_move(*game, find_user_move(game.get(), "g1h3"));
    ASSERT_TRUE(think(game.get(), 5).found);
    for (const auto &[depth, shown] : lines_by_depth()) {
        ASSERT_EQ(shown.size(), 2u) << printed;
        for (const thinking_line_t &line : shown)
            EXPECT_TRUE(first_move(line) == "a2-a3" || first_move(line) == "Ng1-h3") << printed;
    }

    exclude_all_root_moves(*game);
    printed.clear();
    EXPECT_FALSE(think(game.get(), 5).found);
    EXPECT_EQ(printed, "");
    game->analysing = false;
    const search_result_t result = think(game.get(), 5);
    ASSERT_TRUE(result.found);
    EXPECT_TRUE(is_legal_move<uint64_t>(*game, result.best));

    include_all_root_moves(*game);
    for (int i = 0; i < 2; i++)
        include_root_move(*game, find_user_move(game.get(), "e2e4")); // not left out: no change
    game->analysing = true;
    printed.clear();
    ASSERT_TRUE(think(game.get(), 4).found);
    EXPECT_EQ(lines_by_depth().rbegin()->second.size(), 3u) << printed;
}

// The set belongs to the position it was given in: a move played, a move taken back or the same
// position set up again searches every move.
TEST(RootMoves, TheSetHoldsForItsPositionOnly) {
    prepared_game_t game = thinking_game(mate_in_one);
    const move_t mate = find_user_move(game.get(), "d1d8");
    const move_t rook_move = find_user_move(game.get(), "d1d2");
    exclude_root_move(*game, mate);
    EXPECT_TRUE(root_move_excluded(*game, mate));

    make_move(*game, rook_move);
    EXPECT_FALSE(root_move_excluded(*game, mate));
    take_back(*game);
    EXPECT_FALSE(root_move_excluded(*game, mate));
    EXPECT_EQ(think(game.get(), 4).best, mate);

    exclude_root_move(*game, mate);
    ASSERT_TRUE(read_fen(game.get(), mate_in_one));
    EXPECT_FALSE(root_move_excluded(*game, mate));
    EXPECT_EQ(think(game.get(), 4).best, mate);
}

} // namespace
