// Move ordering: the scoring rules and their precedence, the insertion sort's tie order, and the
// updates of killers and countermoves.
#include <gtest/gtest.h>

#include "search/ordering.h"
#include "search/search_fixture.h"

namespace {

struct ordering_fixture : testing::Test {
    // White queen d1 can take a pawn on d5 defended by c6 (losing) and a rook on h5 (winning);
    // a knight on g1 has quiet moves.
    prepared_game_t game = prepare(variant_normal, "4k3/8/2p5/3p3r/8/8/8/3QK1N1 w - - 0 1");
    search_memory_t &memory = *game->search;
    move_t losing_capture = capture_move(*game, "d1", "d5");
    move_t winning_capture = capture_move(*game, "d1", "h5");
    move_t knight_f3 = quiet_move(*game, "g1", "f3");
    move_t knight_h3 = quiet_move(*game, "g1", "h3");
    move_t king_f2 = quiet_move(*game, "e1", "f2");
    int score(move_t m, move_t hash = 0, int slot = 4, move_t previous = 0) {
        return order_score(*game, memory, order_context(*game, memory, hash, previous, slot), m);
    }
};

TEST_F(ordering_fixture, RulesAndPrecedence) {
    EXPECT_EQ(score(losing_capture, losing_capture), ORDER_HASH); // the hash move first, even losing
    EXPECT_EQ(score(winning_capture), 500 + 1100);
    EXPECT_EQ(score(losing_capture), 100 - 950);
    memory.mate_killer[4] = knight_f3;
    EXPECT_EQ(score(knight_f3), ORDER_MATE_KILLER);
    memory.mate_killer[4] = 0;
    memory.killer1[4] = knight_f3;
    memory.killer2[4] = knight_h3;
    EXPECT_EQ(score(knight_f3), 1100);
    EXPECT_EQ(score(knight_h3), 1090);
    memory.killer1[4] = memory.killer2[4] = 0;
    // Killers of two plies earlier, and the threat reply found under a null move.
    memory.killer1[2] = knight_f3;
    memory.killer2[2] = knight_h3;
    EXPECT_EQ(score(knight_f3), 1080);
    memory.threat_move[4] = knight_f3;
    EXPECT_EQ(score(knight_f3), 2080);
    EXPECT_EQ(score(knight_h3), 1070);
    EXPECT_EQ(score(knight_f3, 0, 1), piece_square_gain(*game, knight_f3)); // no killers at slot 1
    EXPECT_EQ(score(king_f2), piece_square_gain(*game, king_f2));
}

TEST_F(ordering_fixture, EvenExchangeSortsBelowKillersAndCountermoves) {
    prepared_game_t even = prepare(variant_normal, "4k3/8/8/3p4/8/8/3R4/4K1N1 w - - 0 1");
    search_memory_t &m = *even->search;
    const move_t rook_takes = capture_move(*even, "d2", "d5"); // undefended pawn: +100
    const move_t previous =
        move_builder_t{}.pickup(5, BLACK, square_of("e8")).drop(5, BLACK, square_of("e7")).done();
    const move_t counter = quiet_move(*even, "g1", "f3");
    m.countermove[WHITE][square_of("e8")][square_of("e7")] = counter;
    const order_context_t context = order_context(*even, m, 0, previous, 4);
    EXPECT_EQ(order_score(*even, m, context, counter), 1000);
    EXPECT_EQ(order_score(*even, m, context, rook_takes), 100 + 1100);
    // Black's countermove table is apart from White's.
    m.countermove[BLACK][square_of("e8")][square_of("e7")] = 0;
    EXPECT_EQ(m.countermove[WHITE][square_of("e8")][square_of("e7")], counter);
    update_countermove(m, BLACK, previous, quiet_move(*even, "e1", "e2"), false);
    EXPECT_EQ(m.countermove[WHITE][square_of("e8")][square_of("e7")], counter);
}

TEST_F(ordering_fixture, ZeroExchangeCaptureScoresZero) {
    prepared_game_t g = prepare(variant_normal, "4k3/8/2p5/3n4/8/8/3N4/4K3 w - - 0 1"); // NxN, pawn retakes
    const move_t even_trade = capture_move(*g, "d2", "d5");
    EXPECT_EQ(order_score(*g, *g->search, order_context(*g, *g->search, 0, 0, 4), even_trade), 0);
}

// The search tries the hash move before generating only where no other move can reach its score.
TEST_F(ordering_fixture, HashMoveLeadsWhereNoOtherScoreReachesIt) {
    piece_table_t &pt = game->pieces;
    EXPECT_TRUE(hash_move_leads_order(pt));
    const int queen = move_piece(winning_capture);
    const int16_t value = pt.piece_value[queen];
    pt.piece_value[queen] = 7401; // taking a promoted piece of that value: 2 * 7401 + 1100
    EXPECT_FALSE(hash_move_leads_order(pt));
    pt.piece_value[queen] = -1; // negative values: no bound on what an exchange gains
    EXPECT_FALSE(hash_move_leads_order(pt));
    pt.piece_value[queen] = value;
    pt.piece_square_table[psq_index(queen, WHITE, square_of("d4"))] = 7000;
    EXPECT_FALSE(hash_move_leads_order(pt));
}

TEST(Ordering, SortPutsEqualScoresInReverseGenerationOrder) {
    const int scores[] = {5, 7, 5, -1, 7, 5, -950, 16000, -950};
    int order[9];
    sort_by_score(scores, 9, order);
    const int expected[] = {7, 4, 1, 5, 2, 0, 3, 8, 6};
    for (int i = 0; i < 9; i++) EXPECT_EQ(order[i], expected[i]) << i;
}

// The moves handed out one at a time come in the sorted order, ties included, on both sides of
// the point where the scan gives way to sorting.
TEST(Ordering, MovesHandedOutOneByOneComeInTheSortedOrder) {
    uint32_t seed = 7;
    for (int count = 0; count <= 40; count++)
        for (int round = 0; round < 20; round++) {
            int scores[40], sorted[40];
            for (int i = 0; i < count; i++) {
                seed = seed * 1103515245u + 12345u;
                scores[i] = static_cast<int>(seed >> 16) % 7 - 3; // many equal scores
            }
            sort_by_score(scores, count, sorted);
            move_order_t order;
            order_moves(order, scores, count);
            for (int i = 0; i < count; i++) ASSERT_EQ(next_move_index(order), sorted[i]) << count << " " << i;
        }
}

TEST_F(ordering_fixture, KillerUpdates) {
    update_killers(memory, 3, knight_f3, 0, 10, false);
    update_killers(memory, 3, knight_h3, 0, 10, false);
    EXPECT_EQ(memory.killer1[3], knight_h3);
    EXPECT_EQ(memory.killer2[3], knight_f3);
    update_killers(memory, 3, knight_h3, 0, 10, false); // already killer1: nothing moves
    EXPECT_EQ(memory.killer1[3], knight_h3);
    EXPECT_EQ(memory.killer2[3], knight_f3);
    update_killers(memory, 3, king_f2, 0, 10, true); // in check: no killer
    EXPECT_EQ(memory.killer1[3], knight_h3);
    update_killers(memory, 3, losing_capture, -850, 15500, false); // captures go to their own table
    EXPECT_EQ(memory.capture_killer1[3], losing_capture);
    EXPECT_EQ(memory.killer1[3], knight_h3);
    EXPECT_EQ(memory.mate_killer[3], losing_capture);
    update_killers(memory, 3, winning_capture, 1600, 10, false); // a winning exchange is no capture killer
    EXPECT_EQ(memory.capture_killer1[3], losing_capture);
}

} // namespace
