// Move texts and the reading of typed moves: the coordinate and short algebraic writers, promotion
// letters, the optional promotion of Grand chess, drops, and the squares of a 10-rank board.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "board/geometry.h"
#include "board/position.h"
#include "pieces/builder.h"
#include "rules/movegen.h"
#include "rules/test_variants.h"
#include "text/notation.h"

namespace {

move_t find(const game_t &game, int from, int to) {
    move_list_t list;
    generate_moves(list, game.board, game.board.side_to_move);
    const int i = find_move(&list, from, to);
    return i < 0 ? 0 : list.moves[i];
}

int square(const char *name) { return make_square(name[0] - 'a', name[1] - '1'); }
// The same for ranks of two digits ("b10").
int square_of_name(const char *name) { return make_square(name[0] - 'a', std::atoi(name + 1) - 1); }

TEST(MoveText, CoordinatesAndShortAlgebraic) {
    const struct {
        const char *position, *from, *to, *text, *san;
    } cases[] = {
        {"", "e2", "e4", " e2-e4", " e4"},
        {"", "g1", "f3", "Ng1-f3", "Nf3"},
        {"4k3/8/8/3p4/4P3/8/8/4K3 w - - 0 1", "e4", "d5", " e4xd5", "exd5"},
        {"4k3/3r4/8/8/8/8/8/3QK3 w - - 0 1", "d1", "d7", "Qd1xd7", "Qxd7"},
        {"4k3/8/8/8/8/8/8/R4RK1 w - - 0 1", "a1", "e1", "Ra1-e1", "Rae1"},
        {"4k3/8/8/8/8/4R3/8/4RK2 w - - 0 1", "e1", "e2", "Re1-e2", "R1e2"},
        {"4k3/8/8/8/8/8/8/4K2R w K - 0 1", "e1", "g1", "O-O", "O-O"},
    };
    for (const auto &c : cases) {
        game_ptr game = build_test_variant("normal");
        ASSERT_TRUE(set_position(*game, c.position));
        const move_t m = find(*game, square(c.from), square(c.to));
        ASSERT_NE(m, 0u) << c.text;
        char buffer[MOVE_TEXT_SIZE];
        EXPECT_STREQ(move_to_text(m, buffer), c.text);
        EXPECT_STREQ(move_to_san(game.get(), m, buffer), c.san);
    }
    EXPECT_STREQ(move_to_san(nullptr, 0, nullptr), "(null)");
}

TEST(MoveText, PromotionsAndDropsAsTheEngineSendsThem) {
    game_ptr game = build_test_variant("pocketknight");
    ASSERT_TRUE(set_position(*game, "k7/4P3/8/8/8/8/8/4K3[N] w - - 0 1"));
    move_list_t list;
    generate_moves(list, game->board, WHITE);
    char buffer[MOVE_TEXT_SIZE];
    EXPECT_STREQ(move_to_coordinates(nullptr, list.moves[0], buffer), "N@a1");
    EXPECT_STREQ(move_to_text(list.moves[0], buffer), "N@a1");
    const int i = find_move(&list, square("e7"), square("e8"));
    ASSERT_GE(i, 0);
    EXPECT_STREQ(move_to_coordinates(nullptr, list.moves[i], buffer), "e7e8n");
    EXPECT_STREQ(move_to_text(list.moves[i], buffer), " e7-e8N");

    // The interface knows Shatranj's ferz as its queen: a promotion to it is sent as "q".
    game_ptr shatranj = build_test_variant("shatranj");
    ASSERT_TRUE(set_position(*shatranj, "k7/4P3/8/8/8/8/8/4K3 w - - 0 1"));
    move_list_t moves;
    generate_moves(moves, shatranj->board, WHITE);
    const int p = find_move(&moves, square("e7"), square("e8"));
    ASSERT_GE(p, 0);
    EXPECT_STREQ(move_to_coordinates(shatranj.get(), moves.moves[p], buffer), "e7e8q");
    EXPECT_STREQ(move_to_coordinates(nullptr, moves.moves[p], buffer), "e7e8f");
}

// Thinking lines and hints are read by the interface with its own letters, those of its position
// texts: the catalogue's letters where they agree (xiangqi's horse H and elephant E, not the N and B
// of other programs' texts), the interface's where a variant has its own (shatranj's alfil and
// ferz, xiangqi's guard, knightmate's royal knight and commoner), in promotions and drops too.
// Squares are named as the test build names them.
TEST(MoveText, InterfaceLettersForTheLinesTheInterfaceReads) {
    const struct {
        const char *variant, *position, *from, *to, *engine_text, *interface_text;
    } cases[] = {
        {"shatranj", "k7/8/8/8/2e5/8/8/K7 b - -", "c4", "a6", "Ec4-a6", "Bc4-a6"},
        {"shatranj", "k7/8/8/8/8/8/4F3/K4r2 w - -", "e2", "f1", "Fe2xf1", "Qe2xf1"},
        {"shatranj", "k7/4P3/8/8/8/8/8/K7 w - -", "e7", "e8", " e7-e8F", " e7-e8Q"},
        {"shatranj", "", "g1", "f3", "Ng1-f3", "Ng1-f3"},
        {"xiangqi", "", "b1", "c3", "Hb1-c3", "Hb1-c3"},
        {"xiangqi", "", "c1", "e3", "Ec1-e3", "Ec1-e3"},
        {"xiangqi", "", "d1", "e2", "Gd1-e2", "Ad1-e2"},
        {"xiangqi", "", "b3", "b10", "Cb3xb10", "Cb3xb10"},
        {"knightmate", "", "e1", "d3", "Ne1-d3", "Ke1-d3"},
        {"knightmate", "4n3/8/8/8/8/8/8/1K2N3 w - -", "b1", "b2", "Kb1-b2", "Mb1-b2"},
        {"pocketknight", "k7/8/8/8/8/8/8/4K3[N] w - - 0 1", "a1", "a1", "N@a1", "N@a1"},
        {"normal", "4k3/8/8/8/8/8/8/4K2R w K - 0 1", "e1", "g1", "O-O", "O-O"},
    };
    for (const auto &c : cases) {
        game_ptr game = build_test_variant(c.variant);
        ASSERT_TRUE(set_position(*game, c.position)) << c.variant << " " << c.position;
        const int from = square_of_name(c.from), to = square_of_name(c.to);
        move_list_t list;
        generate_moves(list, game->board, game->board.side_to_move);
        move_t m = 0;
        for (int i = 0; i < list.count && !m; i++)
            if (is_drop(list.moves[i]) ? from == to && move_to(list.moves[i]) == to
                                       : move_from(list.moves[i]) == from && move_to(list.moves[i]) == to)
                m = list.moves[i];
        ASSERT_NE(m, 0u) << c.variant << " " << c.engine_text;
        char buffer[MOVE_TEXT_SIZE];
        EXPECT_STREQ(move_to_text(m, buffer), c.engine_text) << c.variant;
        EXPECT_STREQ(move_to_interface_text(*game, m, buffer), c.interface_text) << c.variant;
    }
}

// The piece type on a square after a typed move, or -1 when the text was refused. The square is
// named as the move is typed: ranks from 0 on boards of more than nine ranks.
int typed(const std::string &variant, const char *position, const char *text, const char *square_name) {
    game_ptr game = build_test_variant(variant);
    EXPECT_TRUE(set_position(*game, position));
    testing::internal::CaptureStderr();
    const bool played = parse_user_move(game.get(), text);
    testing::internal::GetCapturedStderr();
    if (!played) return -1;
    EXPECT_EQ(game->history_length, 1);
    const int s =
        make_square(square_name[0] - 'a', std::atoi(square_name + 1) - (geometry.board_ranks > 9 ? 0 : 1));
    return game->board.piece_on[s];
}

TEST(TypedMoves, PromotionLettersChooseThePiece) {
    const char *position = "k7/4P3/8/8/8/8/8/4K3 w - - 0 1";
    game_ptr game = build_test_variant("normal");
    const int knight = find_piece(game.get(), "N"), queen = find_piece(game.get(), "Q");
    EXPECT_EQ(typed("normal", position, "e7e8q", "e8"), queen);
    EXPECT_EQ(typed("normal", position, "e7e8Q", "e8"), queen);
    EXPECT_EQ(typed("normal", position, "e7e8n", "e8"), knight);
    EXPECT_EQ(typed("normal", position, "e7e8", "e8"), -1);
    EXPECT_EQ(typed("normal", position, "e7e8k", "e8"), -1);
    // The interface's letter of a piece, where it differs: knightmate's commoner is m there.
    game_ptr knightmate = build_test_variant("knightmate");
    const int commoner = find_piece(knightmate.get(), "K");
    EXPECT_EQ(typed("knightmate", "n7/4P3/8/8/8/8/8/4N3 w - - 0 1", "e7e8m", "e8"), commoner);
    EXPECT_EQ(typed("knightmate", "n7/4P3/8/8/8/8/8/4N3 w - - 0 1", "e7e8k", "e8"), commoner);
}

TEST(TypedMoves, GrandPawnsMayStayUnpromotedWhereTheZoneIsOptional) {
    const char *position = "4k5/10/1P8/10/10/10/10/10/10/4K5 w - - 0 1";
    game_ptr game = build_test_variant("grand");
    const int pawn = find_piece(game.get(), "P"), marshal = find_piece(game.get(), "C");
    // Typed ranks count from 0 on this board: b8 is the ninth rank, where promotion is optional,
    // and b9 the last, where it is not.
    EXPECT_EQ(typed("grand", position, "b7b8", "b8"), pawn);
    EXPECT_EQ(typed("grand", position, "b7b8c", "b8"), marshal);
    EXPECT_EQ(typed("grand", position, "b7b8a", "b8"), find_piece(game.get(), "A"));
    EXPECT_EQ(typed("grand", "4k5/1P8/10/10/10/10/10/10/10/4K5 w - - 0 1", "b8b9", "b9"), -1);
    EXPECT_EQ(typed("grand", "4k5/1P8/10/10/10/10/10/10/10/4K5 w - - 0 1", "b8b9q", "b9"),
              find_piece(game.get(), "Q"));
}

TEST(TypedMoves, DropsCastlingAndRefusals) {
    game_ptr game = build_test_variant("pocketknight");
    const int knight = find_piece(game.get(), "N");
    // The knight on f3 could also reach e5; the drop text names the drop.
    const char *pocket = "rnbqkbnr/pppp1ppp/8/8/8/5N2/PPPPPPPP/RNBQKB1R[Nn] w KQkq - 0 1";
    EXPECT_EQ(typed("pocketknight", pocket, "N@e5", "e5"), knight);
    EXPECT_EQ(typed("pocketknight", pocket, "n@e5", "e5"), knight);
    EXPECT_EQ(typed("pocketknight", pocket, "N@e2", "e2"), -1); // occupied
    EXPECT_EQ(typed("pocketknight", "4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1", "O-O-O", "c1"),
              find_piece(game.get(), "K"));
    EXPECT_EQ(typed("pocketknight", "4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1", "O-O", "g1"),
              find_piece(game.get(), "K"));
    EXPECT_EQ(typed("pocketknight", "", "e2e5", "e5"), -1);
    EXPECT_EQ(typed("pocketknight", "", "e2", "e4"), -1);
    EXPECT_FALSE(parse_user_move(game.get(), ""));
    EXPECT_FALSE(parse_user_move(game.get(), nullptr));
}

TEST(TypedMoves, ALetterSharedByTwoTypesNamesTheMoversOwn) {
    // Burmese chess has an elephant type for each side, both written E: Black's drop, sent back by
    // the interface as the engine wrote it, is Black's elephant.
    const char *position = "8/8/4pppp/pppp4/4PPPP/PPPP4/8/8[KFRREENNkfrreenn] b - - 0 1";
    game_ptr game = build_test_variant("burmese");
    const int black_elephant = find_piece(game.get(), "e");
    EXPECT_EQ(typed("burmese", position, "E@d7", "d7"), black_elephant);
    EXPECT_EQ(typed("burmese", position, "e@d7", "d7"), black_elephant);
}

} // namespace
