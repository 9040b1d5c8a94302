// Game-end rules: repetitions in the reversible tail of the history, the fifty-move counter, bare
// royal pieces, the bare-king rule and the repetition score, and the game-level take-back.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "board/geometry.h"
#include "board/position.h"
#include "rules/game_end.h"
#include "rules/movegen.h"
#include "rules/test_variants.h"

namespace {

constexpr uint64_t A = 0xA, B = 0xB;

// A history of positions (the key before each move) and the moves between them; the current
// position has key `now`.
void set_history(game_t &game, const std::vector<std::pair<uint64_t, move_t>> &plies, uint64_t now) {
    ensure_history_room(game, static_cast<int>(plies.size()) + 1);
    for (size_t i = 0; i < plies.size(); i++) {
        game.hash_history[i] = plies[i].first;
        game.move_history[i] = plies[i].second;
    }
    game.history_length = static_cast<int>(plies.size());
    game.board.position_hash = now;
    game.fifty_history[game.history_length] = 0;
}

const move_t quiet = move_builder_t{}.pickup(0, WHITE, 6).drop(0, WHITE, 21).done();
const move_t capture = move_builder_t{}.pickup(0, WHITE, 6).pickup(1, BLACK, 21).drop(0, WHITE, 21).done();
const move_t promotion = move_builder_t{}.pickup(5, WHITE, 52).drop(3, WHITE, 60).done();
const move_t irreversible = quiet | MOVE_IRREVERSIBLE;
const move_t drop = move_builder_t{}.drop(0, WHITE, 21).holding(0, WHITE, -1).done();

TEST(Repetition, CountsEarlierOccurrencesUpToTheLastIrreversibleMove) {
    game_ptr game = build_test_variant("normal");
    const struct {
        const char *what;
        std::vector<std::pair<uint64_t, move_t>> plies;
        int count;
        bool over;
    } cases[] = {
        {"third occurrence", {{A, quiet}, {B, quiet}, {A, quiet}, {B, quiet}}, 2, false},
        {"fourth occurrence",
         {{A, quiet}, {B, quiet}, {A, quiet}, {B, quiet}, {A, quiet}, {B, quiet}},
         3,
         true},
        {"a capture hides what lies before it",
         {{A, quiet}, {B, quiet}, {A, capture}, {B, quiet}, {A, quiet}, {B, quiet}},
         1,
         false},
        {"a promotion too",
         {{A, quiet}, {B, quiet}, {A, promotion}, {B, quiet}, {A, quiet}, {B, quiet}},
         1,
         false},
        {"a pawn move or castling (irreversible)",
         {{A, quiet}, {B, quiet}, {A, quiet}, {B, irreversible}, {A, quiet}, {B, quiet}},
         1,
         false},
        {"a drop does not", {{A, quiet}, {B, drop}, {A, quiet}, {B, drop}, {A, quiet}, {B, quiet}}, 3, true},
        {"the null move does not", {{A, 0}, {B, quiet}, {A, 0}, {B, quiet}, {A, quiet}, {B, quiet}}, 3, true},
    };
    for (const auto &c : cases) {
        set_history(*game, c.plies, A);
        EXPECT_EQ(count_repetitions(*game), c.count) << c.what;
        EXPECT_EQ(root_game_over(*game), c.over) << c.what;
    }
}

TEST(Repetition, KnightShufflesReachTheFourthOccurrenceOnTheBoard) {
    game_ptr game = build_test_variant("normal");
    const int shuffle[4][2] = {{6, 21}, {62, 45}, {21, 6}, {45, 62}}; // Ng1-f3 Ng8-f6 Nf3-g1 Nf6-g8
    for (int round = 1; round <= 3; round++) {
        for (const auto &m : shuffle) {
            ensure_history_room(*game, 1);
            move_list_t list;
            generate_moves(list, game->board, game->board.side_to_move);
            make_move(*game, list.moves[find_move(&list, m[0], m[1])]);
        }
        EXPECT_EQ(count_repetitions(*game), round);
        EXPECT_EQ(root_game_over(*game), round == 3) << "round " << round;
    }
}

TEST(FiftyMoves, RootStopsAtOneHundredAndTheSearchAboveIt) {
    game_ptr game = build_test_variant("normal");
    int score = 1;
    for (const auto &[counter, root_over, node_scores] :
         {std::tuple{99, false, false}, {100, true, false}, {101, true, true}}) {
        set_history(*game, {}, game->board.position_hash);
        ASSERT_TRUE(set_position(*game, ""));
        game->fifty_history[0] = static_cast<uint8_t>(counter);
        EXPECT_EQ(root_game_over(*game), root_over) << counter;
        EXPECT_EQ(node_rules(*game, score) == node_verdict_t::score, node_scores) << counter;
    }
}

TEST(NodeRules, BareRoyalsAndTheBareKingRule) {
    const struct {
        const char *variant, *position;
        node_verdict_t verdict;
        int score;
    } cases[] = {
        {"normal", "4k3/8/8/8/8/8/8/4K3 w - - 0 1", node_verdict_t::score, 0},   // only kings
        {"normal", "4k3/8/8/8/8/8/8/3QK3 b - - 0 1", node_verdict_t::search, 0}, // no bare-king rule
        {"shatranj", "4k3/8/8/8/8/8/8/3RK3 w - - 0 1", node_verdict_t::score,
         SCORE_BARE_KING},                                                         // Black just bared itself
        {"shatranj", "4k3/8/8/8/8/8/8/3RK3 b - - 0 1", node_verdict_t::search, 0}, // White moved, not bare
        {"shatranj", "4k3/8/8/8/8/8/8/4K3 b - - 0 1", node_verdict_t::score, 0},   // both bare: a draw first
    };
    for (const auto &c : cases) {
        game_ptr game = build_test_variant(c.variant);
        ASSERT_TRUE(set_position(*game, c.position));
        int score = -1;
        EXPECT_EQ(node_rules(*game, score), c.verdict) << c.variant << " " << c.position;
        if (c.verdict == node_verdict_t::score) { EXPECT_EQ(score, c.score) << c.position; }
    }
}

TEST(NodeRules, RepetitionScoreAppliesOnlyOutOfCheck) {
    game_ptr game = build_test_variant("normal");
    game->repetition_score = SCORE_ILLEGAL; // as a variant file's "illegal" sets it
    const uint64_t now = game->board.position_hash;
    set_history(*game, {{now, quiet}, {B, quiet}}, now);
    game->repetition_count[now & 0xFFFF] = 2;
    int score = 0, reach = NO_REPETITION_REACH;
    ASSERT_EQ(node_rules(*game, score), node_verdict_t::repeated);
    EXPECT_EQ(repeated_node(*game, false, score, reach), node_verdict_t::score);
    EXPECT_EQ(score, SCORE_ILLEGAL);
    // The verdict came from the position two plies back.
    EXPECT_EQ(reach, 0);
    EXPECT_EQ(repeated_node(*game, true, score, reach), node_verdict_t::search);
    // With a repetition score of 0 the repetition is a draw at once.
    game->repetition_score = 0;
    EXPECT_EQ(node_rules(*game, score), node_verdict_t::score);
    EXPECT_EQ(score, 0);
}

// Xiangqi: the side that gave check with every one of its moves of the cycle loses the repetition;
// every other repetition is a draw, in check or not.
TEST(NodeRules, PerpetualCheckLosesForTheChecker) {
    game_ptr game = build_test_variant("xiangqi");
    const uint64_t now = game->board.position_hash, C = 0xC, D = 0xD;
    const struct {
        const char *what;
        std::vector<std::pair<uint64_t, move_t>> plies;
        std::vector<int> checked; // positions (by index) whose side to move was in check
        bool in_check;            // the current position
        int score;                // for the side to move
    } cases[] = {
        {"quiet", {{now, quiet}, {B, quiet}, {C, quiet}, {D, quiet}}, {}, false, SCORE_DRAW},
        {"the opponent checked with both its moves",
         {{now, quiet}, {B, quiet}, {C, quiet}, {D, quiet}},
         {2},
         true,
         SCORE_WIN},
        {"the side to move checked with both its moves",
         {{now, quiet}, {B, quiet}, {C, quiet}, {D, quiet}},
         {1, 3},
         false,
         SCORE_LOSS},
        {"both sides checked with every move",
         {{now, quiet}, {B, quiet}, {C, quiet}, {D, quiet}},
         {1, 2, 3},
         true,
         SCORE_DRAW},
        {"one of the opponent's moves was quiet",
         {{now, quiet}, {B, quiet}, {C, quiet}, {D, quiet}, {A, quiet}, {0xE, quiet}},
         {4},
         true,
         SCORE_DRAW},
        {"only the cycle since the last occurrence counts",
         {{now, quiet}, {B, quiet}, {now, quiet}, {D, quiet}},
         {3},
         false,
         SCORE_LOSS},
    };
    for (const auto &c : cases) {
        set_history(*game, c.plies, now);
        std::fill(game->check_history.begin(), game->check_history.end(), 0);
        for (int i : c.checked) game->check_history[i] = 1;
        game->repetition_count[now & 0xFFFF] = 2;
        int score = 1, reach = NO_REPETITION_REACH;
        ASSERT_EQ(node_rules(*game, score), node_verdict_t::repeated) << c.what;
        EXPECT_EQ(repeated_node(*game, c.in_check, score, reach), node_verdict_t::score) << c.what;
        EXPECT_EQ(score, c.score) << c.what;
        // Only a verdict other than the draw depends on the line that led to the position.
        EXPECT_EQ(reach, c.score == SCORE_DRAW ? NO_REPETITION_REACH : last_occurrence(*game)) << c.what;
        EXPECT_GE(last_occurrence(*game), 0) << c.what;
    }
}

// The root's view of the same rule on the board: the checks of the game's moves are recorded, and
// at the fourth occurrence only the side checked perpetually plays on.
TEST(RootRules, PerpetualCheckOnTheBoard) {
    game_ptr game = build_test_variant("xiangqi");
    ASSERT_TRUE(set_position(*game, "4k4/9/R8/9/8p/9/P8/9/9/3K5 w - - 0 1"));
    // The rook checks from a9 and a8 in turn; the king steps between e9 and e8 (0-based ranks).
    const char *cycle[][2] = {{"a7", "a9"}, {"e9", "e8"}, {"a9", "a8"}, {"e8", "e9"}, {"a8", "a9"},
                              {"e9", "e8"}, {"a9", "a8"}, {"e8", "e9"}, {"a8", "a9"}, {"e9", "e8"},
                              {"a9", "a8"}, {"e8", "e9"}, {"a8", "a9"}, {"e9", "e8"}};
    auto square = [](const char *name) { return make_square(name[0] - 'a', name[1] - '0'); };
    for (int ply = 0; ply < 14; ply++) {
        ensure_history_room(*game, 1);
        move_list_t list;
        generate_moves(list, game->board, game->board.side_to_move);
        const int i = find_move(&list, square(cycle[ply][0]), square(cycle[ply][1]));
        ASSERT_GE(i, 0) << ply;
        make_move(*game, list.moves[i]);
        record_checks(*game);
        // Black to move after White's check at its fourth occurrence (ply 13): Black plays on;
        // White to move at its fourth (ply 14): White has lost.
        if (ply == 12) {
            EXPECT_EQ(count_repetitions(*game), 3);
            EXPECT_FALSE(root_game_over(*game));
            EXPECT_EQ(perpetual_check_score(*game, true), SCORE_WIN);
        }
    }
    EXPECT_EQ(count_repetitions(*game), 3);
    EXPECT_TRUE(root_game_over(*game));
    EXPECT_EQ(perpetual_check_score(*game, false), SCORE_LOSS);
}

TEST(TakeBack, RestoresThePositionAndItsCounters) {
    game_ptr game = build_test_variant("normal");
    const board_t before = game->board;
    const uint8_t counted = game->repetition_count[before.position_hash & 0xFFFF];
    ensure_history_room(*game, 1);
    move_list_t list;
    generate_moves(list, game->board, WHITE);
    make_move(*game, list.moves[find_move(&list, 12, 28)]); // e2-e4
    take_back(*game);
    EXPECT_EQ(game->history_length, 0);
    EXPECT_EQ(game->board.position_hash, before.position_hash);
    EXPECT_EQ(game->board.side_to_move, WHITE);
    EXPECT_EQ(game->board.ep_square, before.ep_square);
    EXPECT_EQ(game->board.unmoved_bb, before.unmoved_bb);
    EXPECT_EQ(game->repetition_count[before.position_hash & 0xFFFF], counted);
}

} // namespace
