// Short searches with 1 to 16 workers over random positions of every built-in variant: each
// returns a legal move and a line of legal moves, and leaves the game as it found it. The number
// of searches per variant is QUARN_STRESS_SEARCHES (a few here; "make stress" runs thousands).
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

#include "board/position.h"
#include "rules/attacks.h"
#include "rules/movegen.h"
#include "rules/test_variants.h"
#include "search/search.h"
#include "search/search_fixture.h"
#include "search/workers.h"
#include "text/fen.h"

namespace {

int searches_per_variant() {
    const char *text = std::getenv("QUARN_STRESS_SEARCHES");
    const int n = text ? std::atoi(text) : 0;
    return n > 0 ? n : 12;
}

template <class B> std::vector<move_t> legal_moves(game_t &game) {
    move_list_t list;
    game.board.in_check = false;
    generate_moves<B>(list, game.board, game.board.side_to_move);
    std::vector<move_t> legal;
    for (int i = 0; i < list.count; i++)
        if (is_legal_move<B>(game, list.moves[i])) legal.push_back(list.moves[i]);
    return legal;
}

// Plays up to `plies` random legal moves; stops early where the game has none.
template <class B> void play_random_moves(game_t &game, int plies, std::mt19937 &random) {
    for (int i = 0; i < plies; i++) {
        const std::vector<move_t> moves = legal_moves<B>(game);
        if (moves.empty()) return;
        ensure_history_room(game, 1);
        make_move<B>(game, moves[random() % moves.size()]);
    }
}

// Every move of the line is legal where it is played; the board is restored afterwards.
template <class B> bool line_is_legal(game_t &game, const search_result_t &r) {
    int made = 0;
    bool legal = true;
    for (; made < r.line_length; made++) {
        if (!is_legal_move<B>(game, r.line[made])) {
            legal = false;
            break;
        }
        make_move<B>(game, r.line[made]);
    }
    while (made-- > 0) unmake_move<B>(game);
    return legal;
}

template <class B> void stress(variant_constructor_t variant, const char *name, std::mt19937 &random) {
    prepared_game_t game = prepare(variant);
    ASSERT_TRUE(game) << name;
    game->analysing = true; // search only
    for (int n = 0; n < searches_per_variant(); n++) {
        const int workers = 1 + static_cast<int>(random() % 16);
        set_search_worker_count(workers);
        prepare_history(*game, HISTORY_CAPACITY);
        clear_board(game->board);
        read_fen(game.get(), game->start_fen.c_str());
        play_random_moves<B>(*game, static_cast<int>(random() % 40), random);
        const uint64_t key = game->board.position_hash;
        const int length = game->history_length;
        game->node_limit = 2000 + random() % 20000;
        const search_result_t r = think(game.get(), 2 + static_cast<int>(random() % 6));
        const bool has_moves = !legal_moves<B>(*game).empty();
        EXPECT_EQ(game->board.position_hash, key) << name;
        EXPECT_EQ(game->history_length, length) << name;
        if (!r.found) continue;
        EXPECT_TRUE(has_moves) << name;
        EXPECT_TRUE(is_legal_move<B>(*game, r.best)) << name << " with " << workers << " workers";
        if (r.line_length > 0) { EXPECT_EQ(r.line[0], r.best) << name; }
        EXPECT_TRUE(line_is_legal<B>(*game, r)) << name << " with " << workers << " workers";
        if (r.ponder) { EXPECT_EQ(r.line_length > 1 ? r.line[1] : 0, r.ponder) << name; }
    }
    set_search_worker_count(1);
}

TEST(SmpStress, LegalMovesAndLinesWithOneToSixteenWorkers) {
    std::mt19937 random(20261225);
    for (const std::string &name : test_variant_names()) {
        const variant_constructor_t variant = test_variant_constructor(name);
        prepared_game_t probe = prepare(variant);
        ASSERT_TRUE(probe) << name;
        if (probe->board.wide)
            stress<u128>(variant, name.c_str(), random);
        else
            stress<uint64_t>(variant, name.c_str(), random);
    }
}

// The move of the start position from one square to another, as the generator writes it.
move_t start_move(game_t &game, const char *from, const char *to) {
    move_list_t list;
    generate_moves<uint64_t>(list, game.board, game.board.side_to_move);
    const int i = find_move(&list, square_of(from), square_of(to));
    return i < 0 ? 0 : list.moves[i];
}

// Worker 0's result gives way to a helper's only for a deeper completed iteration whose move is
// legal at the root; the line taken over ends before its first move that is not legal.
TEST(SmpStress, ADeeperHelpersLegalMoveAndLineArePlayed) {
    prepared_game_t game = prepare(variant_normal);
    const move_t e4 = start_move(*game, "e2", "e4"), d4 = start_move(*game, "d2", "d4");
    const move_t nf3 = start_move(*game, "g1", "f3"), c4 = start_move(*game, "c2", "c4");
    make_move(*game, e4);
    const move_t e5 = start_move(*game, "e7", "e5");
    unmake_move(*game);
    ASSERT_TRUE(e4 && d4 && nf3 && c4 && e5);
    const move_t no_move_here = quiet_move(*game, "e2", "e5"); // not a move of the position
    struct helper_t {
        int depth;
        move_t line[2];
    };
    const struct {
        const char *what;
        helper_t helpers[2];
        move_t best, ponder;
    } cases[] = {
        {"deeper, legal", {{7, {nf3, 0}}, {9, {e4, e5}}}, e4, e5},
        {"deepest of two", {{9, {nf3, 0}}, {8, {e4, e5}}}, nf3, 0},
        {"as deep as worker 0", {{6, {e4, e5}}, {0, {0, 0}}}, d4, c4},
        {"illegal move", {{9, {no_move_here, 0}}, {0, {0, 0}}}, d4, c4},
        {"line cut at its illegal move", {{9, {e4, c4}}, {0, {0, 0}}}, e4, 0},
    };
    for (const auto &c : cases) {
        test_worker_t main(*game), first(*game), second(*game);
        search_worker_t *list[3] = {&static_cast<search_worker_t &>(main),
                                    &static_cast<search_worker_t &>(first),
                                    &static_cast<search_worker_t &>(second)};
        main->completed.depth = 6;
        for (int h = 0; h < 2; h++) {
            completed_iteration_t &done = list[h + 1]->completed;
            done.depth = c.helpers[h].depth;
            done.best = c.helpers[h].line[0];
            done.line_length = c.helpers[h].line[1] ? 2 : 1;
            std::copy(c.helpers[h].line, c.helpers[h].line + 2, done.line);
        }
        search_result_t result;
        result.found = true;
        result.best = d4;
        result.ponder = c4;
        result.line[0] = d4;
        result.line[1] = c4;
        result.line_length = 2;
        take_deepest_result(list, 3, result);
        EXPECT_EQ(result.best, c.best) << c.what;
        EXPECT_EQ(result.ponder, c.ponder) << c.what;
        EXPECT_EQ(result.line[0], c.best) << c.what;
        EXPECT_EQ(result.line_length, c.ponder ? 2 : 1) << c.what;
    }
}

} // namespace
