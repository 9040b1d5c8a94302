// The piece analysis run when a variant is built: pawn types and their tables, colour binding,
// mating power, king-attack weights, mobility tables, promotion bonus and piece-square tables.
#include <gtest/gtest.h>

#include "eval/piece_analysis.h"
#include "pieces/move_tables.h"
#include "pieces/movement.h"
#include "pieces/pieces_fixture.h"
#include "variants/catalogue_support.h"

namespace {

enum { KNIGHT, BISHOP, ROOK, QUEEN, KING, WHITE_PAWN, BLACK_PAWN };

u128 rank_set(int first, int last) {
    u128 set = 0;
    for (int r = first; r <= last; r++) set |= geometry.rank_mask[r - 1];
    return set & geometry.board_mask;
}

constexpr pawn_texts_t ORTHODOX = ORTHODOX_PAWNS;
constexpr pawn_texts_t BEROLINA = {"step NE, NW", "step N", "step 2NE,2NW",
                                   "step SE, SW", "step S", "step 2SE,2SW"};

// Chess as the catalogue builds it, with the given pawns, through every finalisation step.
game_ptr build_chess(const pawn_texts_t &pawns = ORTHODOX) {
    game_ptr owner = build_normal_chess(pawns);
    finalise_pieces(owner.get());
    return owner;
}

bool has_flag(const game_t &g, int type, uint8_t flag) { return (g.pieces.piece_flags[type] & flag) != 0; }

TEST(PieceAnalysis, ChessPawnTypesAndTables) {
    auto game = build_chess();
    const game_t &g = *game;
    EXPECT_EQ(g.pieces.pawn_type[WHITE], WHITE_PAWN);
    EXPECT_EQ(g.pieces.pawn_type[BLACK], BLACK_PAWN);
    EXPECT_EQ(g.pawn_directions[WHITE], 1);
    EXPECT_EQ(g.pawn_directions[BLACK], 1);
    for (int t = 0; t < 7; t++) EXPECT_EQ(has_flag(g, t, PF_IRREVERSIBLE), t >= WHITE_PAWN) << t;

    // The double step is a special move, not part of the pawn's step.
    EXPECT_EQ(names_of(g.pawn_step[WHITE][sq("e2")]), "e3");
    EXPECT_EQ(names_of(g.pawn_span[WHITE][sq("e2")]), "e3 e4 e5 e6 e7 e8");
    EXPECT_EQ(names_of(g.pawn_span[BLACK][sq("e2")]), "e1");
    EXPECT_EQ(g.pawn_span[WHITE][sq("e8")], 0u);
    // A Black pawn on d5 or f5 can no longer stop the pawn on e4; one on e4's own file ahead can.
    EXPECT_EQ(names_of(g.pawn_stop_mask[WHITE][sq("e4")]), "e5 d6 e6 f6 d7 e7 f7 d8 e8 f8");
    EXPECT_EQ(names_of(g.pawn_stop_mask[BLACK][sq("e5")]), "d1 e1 f1 d2 e2 f2 d3 e3 f3 e4");
    for (int p : {WHITE_PAWN, BLACK_PAWN}) EXPECT_EQ(g.pieces.optional_promotion_zone[p], 0u) << p;
}

TEST(PieceAnalysis, ChessColourBindingMatingPowerAndKingAttack) {
    auto game = build_chess();
    const struct {
        int type;
        bool pair_bonus, cannot_mate;
        int king_attack_weight;
    } cases[] = {
        {KNIGHT, false, true, 8},      // no square of the 3x3 box
        {BISHOP, true, true, 8},       // colour-bound: the 3x3 box does not count
        {ROOK, false, false, 12},      // 8 + 4
        {QUEEN, false, false, 24},     // 16 + 8
        {KING, false, false, 8},       // the 5x5 box adds nothing to the 3x3 box
        {WHITE_PAWN, false, false, 1}, // pawn types are not measured
        {BLACK_PAWN, false, false, 1},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(has_flag(*game, c.type, PF_PAIR_BONUS), c.pair_bonus) << c.type;
        EXPECT_EQ(has_flag(*game, c.type, PF_CANNOT_MATE), c.cannot_mate) << c.type;
        EXPECT_EQ(game->king_attack_weight[c.type], c.king_attack_weight) << c.type;
    }
}

TEST(PieceAnalysis, ChessMobilityTables) {
    auto game = build_chess();
    const game_t &g = *game;
    EXPECT_EQ(g.mobility_max[KNIGHT], 8);
    EXPECT_EQ(g.mobility_min[KNIGHT], 2);
    EXPECT_EQ(g.mobility_avg[KNIGHT], 5); // 336 / 64
    EXPECT_EQ(g.mobility_min[QUEEN], 21);
    EXPECT_EQ(g.mobility_max[QUEEN], 27);

    // Knight: scale 640 / 5; fewer squares than its minimum score negative, more positive.
    EXPECT_EQ(g.mobility_table[KNIGHT][0], -10);
    EXPECT_EQ(g.mobility_table[KNIGHT][2], 0);
    EXPECT_EQ(g.mobility_table[KNIGHT][8], 29);
    EXPECT_EQ(g.mobility_table[KNIGHT][9], 0);
    for (int j = 1; j <= 8; j++) EXPECT_GE(g.mobility_table[KNIGHT][j], g.mobility_table[KNIGHT][j - 1]) << j;
    // Rook: 14 squares from everywhere, so x = j / 14.
    EXPECT_EQ(g.mobility_table[ROOK][0], 0);
    EXPECT_EQ(g.mobility_table[ROOK][14], 10);
    for (int t : {KING, WHITE_PAWN})
        for (int j = 0; j < 128; j++) ASSERT_EQ(g.mobility_table[t][j], 0) << t << " " << j;
}

TEST(PieceAnalysis, ChessWeightsAndPieceSquareTables) {
    auto game = build_chess();
    const game_t &g = *game;
    const struct {
        int type, advance, wing, centre;
    } weights[] = {{KNIGHT, 1, 0, 3}, {BISHOP, 1, 0, 2},     {ROOK, 1, 0, 0},      {QUEEN, 1, 0, 2},
                   {KING, 0, 0, 0},   {WHITE_PAWN, 1, 8, 2}, {BLACK_PAWN, 1, 8, 2}};
    for (const auto &w : weights) {
        EXPECT_EQ(g.advance_weight[w.type], w.advance) << w.type;
        EXPECT_EQ(g.wing_weight[w.type], w.wing) << w.type;
        EXPECT_EQ(g.centre_weight[w.type], w.centre) << w.type;
    }
    EXPECT_EQ(g.promotion_bonus[WHITE_PAWN], 128);
    EXPECT_EQ(g.promotion_bonus[KNIGHT], 0);

    const struct {
        int type, side;
        const char *square;
        int value;
    } psq[] = {
        {WHITE_PAWN, WHITE, "e2", -6},                             // 1 * 1 + 2 * 4 + 8 * 0 - 15
        {WHITE_PAWN, WHITE, "a2", 11},                             // 1 * 1 + 2 * 1 + 8 * 1, on the rim
        {BLACK_PAWN, BLACK, "e7", 6},                              // Black's entries are negated
        {BLACK_PAWN, BLACK, "a7", -11}, {KNIGHT, WHITE, "d4", 21}, // 1 * 3 + 3 * 6
        {KNIGHT, BLACK, "d5", -21},     {KING, WHITE, "e1", 0},    {KING, BLACK, "d5", 0},
    };
    for (const auto &p : psq)
        EXPECT_EQ(g.pieces.piece_square_table[psq_index(p.type, p.side, sq(p.square))], p.value)
            << p.type << " " << p.square;
}

TEST(PieceAnalysis, SquareTablesAndKingSafetyCurve) {
    auto game = build_chess();
    const struct {
        const char *square;
        int centre, centre_distance, rank_curve, wing, diagonal_distance;
    } cases[] = {
        {"d4", 6, 12, 15, 0, 5}, {"e5", 6, 12, 24, 0, 5}, {"a1", 0, 84, 0, 0, 35},  {"h8", 0, 84, 55, 0, 35},
        {"h1", 0, 84, 0, 0, 0},  {"b2", 2, 60, 3, 1, 25}, {"f7", 3, 48, 44, 0, 20}, {"g7", 2, 60, 44, 1, 25},
    };
    for (const auto &c : cases) {
        const int s = sq(c.square);
        EXPECT_EQ(square_tables.rank_table[s], square_rank(s)) << c.square;
        EXPECT_EQ(square_tables.centre_table[s], c.centre) << c.square;
        EXPECT_EQ(square_tables.centre_distance_table[s], c.centre_distance) << c.square;
        EXPECT_EQ(square_tables.rank_curve[s], c.rank_curve) << c.square;
        EXPECT_EQ(square_tables.wing_table[s], c.wing) << c.square;
        EXPECT_EQ(square_tables.diagonal_distance_table[s], c.diagonal_distance) << c.square;
    }
    EXPECT_EQ(square_tables.square_for_side[BLACK][sq("e2")], sq("e7"));
    EXPECT_EQ(square_tables.square_for_side[WHITE][sq("e2")], sq("e2"));

    const int start[] = {0, 2, 5, 8, 12};
    for (int k = 0; k < 5; k++) EXPECT_EQ(king_safety_curve[k], start[k]) << k;
    EXPECT_EQ(king_safety_curve[18], 114);
    EXPECT_EQ(king_safety_curve[40], 236);
    EXPECT_EQ(king_safety_curve[64], 245);
}

TEST(PieceAnalysis, PawnsWithTwoDirectionsCanBeStoppedAnywhereFarFromPromotion) {
    auto game = build_chess(BEROLINA);
    EXPECT_EQ(game->pawn_directions[WHITE], 2);
    EXPECT_EQ(game->pawn_stop_mask[WHITE][sq("e5")], ~uint64_t(0));
    EXPECT_EQ(game->pawn_stop_mask[BLACK][sq("e4")], ~uint64_t(0));
    // Near the last rank the mask is computed. From e6 the pawn can still reach d7 f7 c8 e8 g8: a
    // Black pawn on d7 stands in the way and one on d8 captures on d7; one on a1 is behind it.
    const u128 near = game->pawn_stop_mask[WHITE][sq("e6")];
    EXPECT_TRUE(near >> sq("d7") & 1);
    EXPECT_TRUE(near >> sq("d8") & 1);
    EXPECT_FALSE(near >> sq("a1") & 1);
}

// Only the direction texts matter: each type is the single piece of an 8x8 board.
TEST(PieceAnalysis, IrreversibleSteppers) {
    const struct {
        const char *move;
        bool irreversible;
        int side;
    } cases[] = {
        {"step N, NE, NW, E, W", true, WHITE}, // nothing leads south
        {"step N, S", false, -1},
        {"step NE, NW, SE, SW", false, -1},
        {"step NE, SE", true, BLACK},          // NE has neither SW nor both S and W; SE makes it Black's
        {"step N, NW, NE, SW, SE", false, -1}, // N and S are both left by two diagonals
        {"step S, 2N", false, -1},
    };
    for (const auto &c : cases) {
        game_ptr game = fresh_board(8, 8);
        const move_flags_t f = parse_movement(c.move);
        add_piece(game.get(), f, f, 0, 0, "", "Stepper", "S,s", "S");
        finalise_pieces(game.get());
        EXPECT_EQ(has_flag(*game, 0, PF_IRREVERSIBLE), c.irreversible) << c.move;
        EXPECT_EQ(game->pieces.pawn_type[WHITE], c.side == WHITE ? 0 : -1) << c.move;
        EXPECT_EQ(game->pieces.pawn_type[BLACK], c.side == BLACK ? 0 : -1) << c.move;
        // One side's pawn type alone gives no stop masks.
        EXPECT_EQ(game->pawn_stop_mask[WHITE][sq("e4")], 0u) << c.move;
    }
    // A stepper combined with a leap is never a pawn type.
    game_ptr game = fresh_board(8, 8);
    const move_flags_t f = parse_movement("step N") | parse_movement("leap (2,1)");
    add_piece(game.get(), f, f, 0, 0, "", "Mixed", "M,m", "M");
    finalise_pieces(game.get());
    EXPECT_FALSE(has_flag(*game, 0, PF_IRREVERSIBLE));
}

TEST(PieceAnalysis, OptionalPromotionZoneOnTenByTen) {
    for (bool black_pawn : {true, false}) {
        game_ptr game = fresh_board(10, 10);
        game_t *g = game.get();
        const move_flags_t queen = parse_movement("slide (H,V,D,A)");
        add_piece(g, queen, queen, 0, 0, "", "Queen", "Q,q", "Q");
        add_piece(g, parse_movement("step N"), parse_movement("step NE, NW"), 0, rank_set(8, 10), "Q", "Pawn",
                  "P", " ");
        if (black_pawn)
            add_piece(g, parse_movement("step S"), parse_movement("step SE, SW"), 0, rank_set(1, 3), "Q",
                      "Pawn", ",p", " ");
        finalise_pieces(g);
        const int white = g->pieces.pawn_type[WHITE];
        ASSERT_EQ(white, 1);
        if (black_pawn) {
            EXPECT_EQ(g->pieces.optional_promotion_zone[white], rank_set(8, 9));
            EXPECT_EQ(g->pieces.optional_promotion_zone[2], rank_set(2, 3));
            EXPECT_NE(g->pawn_stop_mask[WHITE][sq("e4")], 0u);
        } else {
            // A variant in which only one side has a pawn type has neither.
            EXPECT_EQ(g->pieces.optional_promotion_zone[white], 0u);
            for (int q = 0; q < 100; q++) ASSERT_EQ(g->pawn_stop_mask[WHITE][q], 0u) << q;
        }
        EXPECT_EQ(g->pieces.optional_promotion_zone[0], 0u);
    }
}

// Pieces a variant file can describe that attack nothing, or almost nothing, on the empty board.
TEST(PieceAnalysis, DegenerateMobilityIsWellDefined) {
    game_ptr game = fresh_board(8, 8);
    game_t *g = game.get();
    const move_flags_t nothing = parse_movement("leap (8,8)"), corners = parse_movement("leap (7,7)"),
                       king = parse_movement("leap (0,1)|(1,1)");
    add_piece(g, nothing, nothing, 0, 0, "", "Nothing", "X,x", "X");
    add_piece(g, corners, corners, 0, 0, "", "Corners", "C,c", "C");
    add_piece(g, king, king, PF_ROYAL, 0, "", "King", "K,k", "K");
    finalise_pieces(g);

    EXPECT_EQ(g->mobility_max[0], 0);
    EXPECT_EQ(g->mobility_min[0], 0);
    EXPECT_EQ(g->mobility_avg[0], 0);
    for (int j = 0; j < 128; j++) ASSERT_EQ(g->mobility_table[0][j], 0) << j;
    EXPECT_TRUE(has_flag(*g, 0, PF_CANNOT_MATE));
    EXPECT_EQ(g->king_attack_weight[0], 0);

    // From the four corners only: average 0, minimum 0, maximum 1.
    EXPECT_EQ(g->mobility_max[1], 1);
    EXPECT_EQ(g->mobility_min[1], 0);
    EXPECT_EQ(g->mobility_avg[1], 0);
    EXPECT_EQ(g->mobility_table[1][0], 0);
    EXPECT_EQ(g->mobility_table[1][1], 127);
    EXPECT_EQ(g->mobility_table[1][2], 0);
}

} // namespace
