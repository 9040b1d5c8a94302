// The generator's fixed order, move words and the cases a random playout rarely reaches: full
// promotion rules, castling with the wrong piece at home, the in-check mask, drops first, hopper
// captures on the narrow board and a list that would overflow.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "allocation_counter.h"
#include "board/position.h"
#include "pieces/builder.h"
#include "pieces/move_tables.h"
#include "pieces/movement.h"
#include "rules/attacks.h"
#include "rules/movegen.h"
#include "rules/perft.h"
#include "rules/test_variants.h"
#include "text/fen.h"
#include "text/notation.h"
#include "variants/variants_fixture.h"

namespace {

std::vector<std::string> texts_of(const move_list_t &list) {
    std::vector<std::string> out;
    char buffer[MOVE_TEXT_SIZE];
    for (int i = 0; i < list.count; i++) out.push_back(move_to_text(list.moves[i], buffer));
    return out;
}

std::vector<std::string> moves_of(const std::string &variant, const std::string &position) {
    game_ptr game = build_test_variant(variant);
    EXPECT_TRUE(set_position(*game, position)) << position;
    move_list_t list;
    generate_moves(list, game->board, game->board.side_to_move);
    return texts_of(list);
}

bool has(const std::vector<std::string> &moves, const std::string &text) {
    for (const std::string &m : moves)
        if (m == text) return true;
    return false;
}

TEST(MoveOrder, NormalStartFollowsPieceTypesByLowestSquareThenStepsThenDoubleSteps) {
    game_ptr game = build_test_variant("normal");
    move_list_t list;
    generate_moves(list, game->board, WHITE);
    const std::vector<std::string> expected = {
        "Nb1-a3", "Nb1-c3", "Ng1-f3", "Ng1-h3", " a2-a3", " b2-b3", " c2-c3", " d2-d3", " e2-e3", " f2-f3",
        " g2-g3", " h2-h3", " a2-a4", " b2-b4", " c2-c4", " d2-d4", " e2-e4", " f2-f4", " g2-g4", " h2-h4"};
    EXPECT_EQ(texts_of(list), expected);
    for (int i = 12; i < 20; i++)
        EXPECT_EQ(list.moves[i] & (MOVE_DOUBLE_STEP | MOVE_IRREVERSIBLE),
                  MOVE_DOUBLE_STEP | MOVE_IRREVERSIBLE);
    EXPECT_EQ(list.moves[4] & (MOVE_DOUBLE_STEP | MOVE_IRREVERSIBLE), MOVE_IRREVERSIBLE);
    EXPECT_EQ(list.moves[0] & MOVE_IRREVERSIBLE, 0u);
}

TEST(MoveOrder, WideBoardsTakeTheUpperHalfOfTheSquaresFirst) {
    // Square 64 is e7 on 10x8: the knight there comes before the rook on a1 and the king on f1.
    const std::vector<std::string> moves = moves_of("capablanca", "10/4N5/10/10/10/10/10/R4K2k1 w - - 0 1");
    ASSERT_FALSE(moves.empty());
    EXPECT_EQ(moves.front().substr(0, 3), "Ne7");
}

TEST(Promotion, ChoicesInTypeOrderLimitsAndOptionalZones) {
    const struct {
        const char *variant, *position;
        std::vector<std::string> present, absent;
    } cases[] = {
        // Four promotions in the type order knight, bishop, rook, queen; no plain move.
        {"normal",
         "8/4P3/8/8/8/8/8/k1K5 w - - 0 1",
         {" e7-e8N", " e7-e8B", " e7-e8R", " e7-e8Q"},
         {" e7-e8"}},
        // Grand: ranks 8 and 9 add the plain move after the promotions, rank 10 does not.
        {"grand",
         "4k5/1P8/2P7/10/10/10/10/10/10/4K5 w - - 0 1",
         {" b9-b10Q", " c8-c9Q", " c8-c9"},
         {" b9-b10"}},
        // One queen, marshal (C) and cardinal (A) on the board: no promotion to those.
        {"grand",
         "4k5/1P8/10/10/10/10/10/10/10/QCA1K5 w - - 0 1",
         {" b9-b10R", " b9-b10N"},
         {" b9-b10Q", " b9-b10C", " b9-b10A"}},
        // Every choice at its limit: no move to the last rank at all.
        {"grand", "4k5/1P8/10/10/10/10/10/10/1NB1K1BN2/QCARR5 w - - 0 1", {}, {" b9-b10R", " b9-b10"}},
        // Black may hold two kings: a hoplite promotes to one while Black has one, not with two.
        {"spartan", "4k3/8/8/8/8/8/h7/4K3 b - - 0 1", {" a2-b1K", " a2-b1G"}, {}},
        {"spartan", "2k1k3/8/8/8/8/8/h7/4K3 b - - 0 1", {" a2-b1G"}, {" a2-b1K"}},
        // Nothing to promote to: the pawn simply enters its zone.
        {"burmese", "4k3/8/8/3P4/8/8/8/4K3 w - - 0 1", {" d5-d6"}, {}},
    };
    for (const auto &c : cases) {
        const std::vector<std::string> moves = moves_of(c.variant, c.position);
        for (const std::string &m : c.present)
            EXPECT_TRUE(has(moves, m)) << c.position << " lacks '" << m << "'";
        for (const std::string &m : c.absent)
            EXPECT_FALSE(has(moves, m)) << c.position << " has '" << m << "'";
    }
}

TEST(EnPassant, CaptureLiftsTheVictimFromItsOwnSquare) {
    for (const char *variant : {"normal", "berolina"}) {
        game_ptr game = build_test_variant(variant);
        // Normal: d7-d5 past e5; Berolina: c7-e5 (a diagonal double step) past d6, taken by d5xd6.
        const bool berolina = std::string(variant) == "berolina";
        ASSERT_TRUE(set_position(*game, berolina ? "4k3/2p5/8/3P4/8/8/8/4K3 b - - 0 1"
                                                 : "4k3/3p4/8/4P3/8/8/8/4K3 b - - 0 1"));
        ensure_history_room(*game, 1);
        move_list_t list;
        generate_moves(list, game->board, BLACK);
        const int from = berolina ? 50 : 51, to = berolina ? 36 : 35;
        const int index = find_move(&list, from, to);
        ASSERT_GE(index, 0) << variant;
        make_move(*game, list.moves[index]);
        generate_moves(list, game->board, WHITE);
        const int ep = 43; // d6, the square passed by both double steps
        const int capturer = berolina ? 35 : 36;
        const int i = find_move(&list, capturer, ep);
        ASSERT_GE(i, 0) << variant;
        const int pawn = game->board.piece_on[capturer];
        const move_t expected = move_builder_t{}
                                    .pickup(pawn, WHITE, capturer)
                                    .pickup(game->board.piece_on[to], BLACK, to)
                                    .drop(pawn, WHITE, ep)
                                    .done();
        EXPECT_EQ(list.moves[i], expected) << variant;
    }
}

TEST(Castling, OnlyTheKingOnItsOwnOriginSquareCastles) {
    // The king on d1 and an unmoved bishop on e1: the castling mark finds no king at home.
    EXPECT_FALSE(has(moves_of("normal", "4k3/8/8/8/8/8/8/3KB2R w K - 0 1"), "O-O"));
    EXPECT_TRUE(has(moves_of("normal", "4k3/8/8/8/8/8/8/4K2R w K - 0 1"), "O-O"));
    // Spartan Black: the kings start on c8 and f8, a captain and a lieutenant on e8 and h8.
    const std::vector<std::string> black =
        moves_of("spartan", "lgkc1kwl/hhhh1hhh/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1");
    for (const std::string &m : black) EXPECT_EQ(m.find("O-O"), std::string::npos) << m;
}

TEST(Castling, EmptyAndUnattackedPathOnBothWidths) {
    const struct {
        const char *variant, *position, *move;
        bool present;
    } cases[] = {
        {"normal", "4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1", "O-O-O", true},
        {"normal", "4k3/8/8/8/8/8/8/RN2K2R w KQ - 0 1", "O-O-O", false},  // b1 occupied
        {"normal", "4k3/8/8/8/8/8/8/R3K1r1 w Q - 0 1", "O-O-O", false},   // in check
        {"normal", "4k3/8/8/8/8/5b2/8/R3K2R w KQ - 0 1", "O-O-O", false}, // d1 attacked
        {"capablanca", "5k4/10/10/10/10/10/10/R4K3R w KQ - 0 1", "O-O", true},
        {"capablanca", "5k4/10/10/10/10/10/7r2/R4K3R w KQ - 0 1", "O-O", false}, // h1 attacked
        {"janus", "4k5/10/10/10/10/10/10/R3K4R w KQ - 0 1", "O-O", true},        // towards file a
        {"janus", "4k5/10/10/10/10/10/10/R3K4R w KQ - 0 1", "O-O-O", true},      // towards the j-file
    };
    for (const auto &c : cases)
        EXPECT_EQ(has(moves_of(c.variant, c.position), c.move), c.present) << c.variant << " " << c.position;
}

TEST(InCheck, DestinationsAreLimitedToLinesAndLeapsThroughTheKing) {
    game_ptr game = build_test_variant("normal");
    ASSERT_TRUE(set_position(*game, "4k3/4r3/8/8/8/8/8/3QK3 w - - 0 1"));
    game->board.in_check = in_check_test(game->board, WHITE);
    ASSERT_TRUE(game->board.in_check);
    move_list_t list;
    generate_moves(list, game->board, WHITE);
    const std::vector<std::string> moves = texts_of(list);
    EXPECT_FALSE(has(moves, "Qd1-h5"));
    EXPECT_TRUE(has(moves, "Qd1-e2"));
    EXPECT_TRUE(has(moves, "Ke1-f2"));
    game->board.in_check = false;
    generate_moves(list, game->board, WHITE);
    EXPECT_TRUE(has(texts_of(list), "Qd1-h5"));
}

TEST(Drops, DropsFirstWhileAnyPieceIsInHand) {
    // Burmese: all pieces start in hand; only drops, each onto the type's zone within the side's.
    const std::vector<std::string> start = moves_of("burmese", "");
    ASSERT_FALSE(start.empty());
    for (const std::string &m : start) {
        ASSERT_EQ(m[1], '@') << m;
        EXPECT_LE(m[3], m[0] == 'R' ? '1' : '3') << m;
    }
    // Pocket knight: drops come first and the board's own moves follow.
    const std::vector<std::string> pocket = moves_of("pocketknight", "");
    EXPECT_EQ(pocket.front(), "N@a3");
    EXPECT_TRUE(has(pocket, "Ng1-f3"));
}

// A small 8x8 variant with a cannon: hop captures are generated on the narrow board too.
TEST(Hoppers, CannonCapturesOverOneScreenOnTheNarrowBoard) {
    game_t *g = create_game();
    game_ptr owner(g);
    set_board_size(g, 8, 8);
    reset_movement_tables();
    const move_flags_t king = parse_movement("leap (0,1)|(1,1)");
    add_piece(g, king, king, PF_ROYAL, 0, "", "King", "K,k", "K");
    add_piece(g, parse_movement("slide (H,V)"), parse_movement("hop (H,V)"), 0, 0, "", "Cannon", "C,c", "C");
    sort_pieces_by_value(g);
    build_super_mask();
    g->start_fen = "4k3/8/8/2c5/8/2c5/8/2C1K3 w - - 0 1";
    new_game(g);
    move_list_t list;
    generate_moves(list, g->board, WHITE);
    const std::vector<std::string> moves = texts_of(list);
    EXPECT_TRUE(has(moves, "Cc1xc5"));  // over the screen on c3
    EXPECT_FALSE(has(moves, "Cc1xc3")); // the screen itself is no target
    EXPECT_TRUE(has(moves, "Cc1-c2"));
}

TEST(Resources, GenerationAndPerftDoNotAllocate) {
    for (const char *variant : {"normal", "capablanca", "xiangqi", "pocketknight"}) {
        game_ptr game = build_test_variant(variant);
        perft(*game, 3); // makes its history room once
        const long before = allocation_count();
        move_list_t list;
        generate_moves(list, game->board, game->board.side_to_move);
        generate_captures(list, game->board, game->board.side_to_move);
        generate_legal_moves(*game, list);
        EXPECT_GT(perft(*game, 3), 0u);
        EXPECT_EQ(allocation_count(), before) << variant;
    }
}

// The densest position the builder allows: 16 types on 128 squares, every piece in hand.
TEST(Capacity, AFullListStopsAtItsEnd) {
    game_t *g = create_game();
    game_ptr owner(g);
    ASSERT_TRUE(set_board_size(g, 16, 8));
    reset_movement_tables();
    const move_flags_t strong = parse_movement("slide (H,V,D,A)") | parse_movement("hop (H,V,D,A)") |
                                parse_movement("leap (2,1)|(3,1)|(3,2)|(2,2)|(3,3)");
    std::string symbols = "ABCDEFGHIJLMNOPK", fen_row;
    for (int t = 0; t < 16; t++) {
        const std::string symbol =
            std::string(1, symbols[t]) + "," + static_cast<char>(std::tolower(symbols[t]));
        add_piece(g, strong, strong, t == 15 ? PF_ROYAL : 0, 0, "", "Piece", symbol.c_str(), symbol.c_str());
    }
    sort_pieces_by_value(g);
    build_super_mask();
    g->board.has_holdings = true;
    g->start_fen = "k15/16/16/16/16/16/ABCDEFGHIJLMNOPK/ABCDEFGHIJLMNOP1[ABCDEFGHIJLMNOP] w - - 0 1";
    new_game(g);
    struct guarded_t {
        move_list_t list;
        move_t canary[64];
    } guarded;
    for (move_t &c : guarded.canary) c = 0x5A5A5A5A5A5A5A5Aull;
    generate_moves(guarded.list, g->board, WHITE);
    EXPECT_EQ(guarded.list.count, MOVE_LIST_CAPACITY);
    for (move_t c : guarded.canary) EXPECT_EQ(c, 0x5A5A5A5A5A5A5A5Aull);
    // The drops come first: 15 types onto 95 empty squares already pass the end.
    EXPECT_TRUE(is_drop(guarded.list.moves[MOVE_LIST_CAPACITY - 1]));
    generate_captures(guarded.list, g->board, WHITE);
    EXPECT_LE(guarded.list.count, MOVE_LIST_CAPACITY);
}

// Every pseudo-legal move the legality probe decides is decided as making it and testing for
// check decides it.
void expect_probe_agrees(game_t &game, const char *why) {
    board_t &board = game.board;
    const int side = board.side_to_move;
    board.in_check = in_check_test(board, side);
    move_list_t list;
    generate_moves(list, board, side);
    char text[MOVE_TEXT_SIZE];
    for (int i = 0; i < list.count; i++) {
        const move_t move = list.moves[i];
        const legality_t known =
            board.wide
                ? probe_legality(make_legality_probe<u128>(board, side, board.in_check), board, move)
                : probe_legality(make_legality_probe<uint64_t>(board, side, board.in_check), board, move);
        make_move(game, move);
        const bool legal = !in_check_test(board, side);
        unmake_move(game);
        if (known != LEGALITY_UNKNOWN) {
            EXPECT_EQ(known == LEGAL, legal) << why << ": " << move_to_text(move, text);
        }
    }
}

// Positions where a move changes an attack on the king in a roundabout way.
TEST(LegalityProbe, AgreesWithMakingTheMove) {
    const struct {
        const char *variant, *position, *why;
    } cases[] = {
        {"xiangqi", "4k4/9/9/9/9/9/9/4c4/9/3AK4 w - - 0 1", "a step onto the cannon's file screens it"},
        {"xiangqi", "4k4/9/9/9/9/9/4c4/9/4A4/3K5 w - - 0 1", "the advisor is the only screen"},
        {"xiangqi", "4k4/9/9/9/9/9/9/3h5/3H5/4K4 w - - 0 1", "the horse stands on its rival's leg"},
        {"xiangqi", "4k4/9/9/9/9/9/9/9/4R4/4K4 w - - 0 1", "the rook keeps the kings apart"},
        {"xiangqi", "3k5/9/9/9/9/9/9/9/3R5/4K4 b - - 0 1", "the king may not step onto the open file"},
        {"normal", "4k3/8/8/1b6/8/3N4/4K3/8 w - - 0 1", "the knight is pinned"},
        {"normal", "4k3/8/8/KPp4r/8/8/8/8 w - c6 0 1", "en passant empties two squares of the rank"},
        {"normal", "4k3/4r3/8/8/8/8/4R3/4K3 w - - 0 1", "the rook may move along the pin"},
        {"capablanca", "4k5/10/10/10/10/4c5/4N5/4K5 w - - 0 1", "the chancellor's line and leap"},
        {"spartan", "", "two royal pieces"},
        {"courier",
         "2eb2bw1e1r/2rpmp2ppp1/1ppkp1fN4/p5pn3p/PnP3P2P1P/3PP1FKP1P1/R1B2P1P3R/1NE2MW1BE2 w - - 0 1",
         "a midgame"},
    };
    for (const auto &c : cases) {
        game_ptr game = build_test_variant(c.variant);
        ASSERT_TRUE(set_position(*game, c.position)) << c.position;
        expect_probe_agrees(*game, c.why);
    }
}

// The check test under the taboo rule looks at the first facing royal piece in scan order only
// (here the king on a5, off the file); with two enemy kings the probe leaves the moves to it.
TEST(LegalityProbe, TabooWithTwoEnemyKingsAgreesWithTheCheckTest) {
    const std::string path = testing::TempDir() + "quarn_taboo_kings.txt";
    std::ofstream(path)
        << "Variant: Taboo kings\nBoard: 8x8\nFEN: \"4k3/8/8/8/8/8/8/4K3 w - -\"\nRule: taboo\n\n"
           "Piece: Rook\nMove: slide (H,V)\nSymbol: \"R\", \"R,r\"\nValue: 500\n\n"
           "Piece: King\nMove: leap (0,1)|(1,1)\nSymbol: \"K\", \"K,k\"\nFlags: royal\nValue: 0\n";
    game_ptr game = build_from_file(path, "Taboo kings");
    ASSERT_TRUE(game);
    ASSERT_TRUE(set_position(*game, "4k3/8/8/k7/8/8/4R3/4K3 w - - 0 1"));
    expect_probe_agrees(*game, "two enemy kings");
}

} // namespace
