// The variant builder: piece order, promotion choices, limits and values by letter, castling
// geometry, leaper restriction and the failure results.
#include <gtest/gtest.h>

#include "pieces/move_tables.h"
#include "pieces/movement.h"
#include "pieces_fixture.h"

namespace {

TEST(Builder, NewGameDefaults) {
    game_ptr game(create_game());
    EXPECT_EQ(game->board.pieces, &game->pieces);
    EXPECT_EQ(game->pieces.piece_count, 0);
    EXPECT_EQ(game->board.drop_zone[WHITE], ~u128(0));
    EXPECT_EQ(game->board.drop_zone[BLACK], ~u128(0));
    EXPECT_EQ(game->checkmate_score, -16000);
    EXPECT_EQ(game->stalemate_score, 0);
    EXPECT_EQ(game->board.rule_flags, 0u);
    // Freeing no game has to be harmless. There is nothing to compare here; the line passes if the
    // call returns.
    free_game(nullptr);
}

// The rows share one game and run in order, so the refused sizes check that nothing was changed:
// they expect the wide form only because the 9x10 row ran just before them. The narrow form needs
// a board of at most 64 squares, which is why 8x8 is narrow and 10x8 is not.
TEST(Builder, BoardSizeChoosesTheForm) {
    game_ptr game(create_game());
    const struct {
        int files, ranks;
        bool accepted, wide;
    } cases[] = {{10, 8, true, true},
                 {8, 8, true, false},
                 {9, 10, true, true},
                 // refused sizes leave the 9x10 board in place
                 {17, 4, false, true},
                 {12, 12, false, true},
                 {0, 8, false, true}};
    for (const auto &c : cases) {
        EXPECT_EQ(set_board_size(game.get(), c.files, c.ranks), c.accepted) << c.files << "x" << c.ranks;
        EXPECT_EQ(game->board.wide, c.wide) << c.files << "x" << c.ranks;
        // The form is recorded both in the game's board and in the global geometry, and the two
        // have to agree after a refusal as well.
        EXPECT_EQ(geometry.wide, c.wide) << c.files << "x" << c.ranks;
    }
}

// A symbol text holds White's letter before the comma and Black's after it. The pawns are two
// types with one letter each, 5 for White and 6 for Black, because they move in opposite
// directions.
TEST(Builder, NormalChessPieceTable) {
    auto game = build_normal_chess();
    const piece_table_t &p = game->pieces;
    ASSERT_EQ(p.piece_count, 7);
    const char *symbols[] = {"N,n", "B,b", "R,r", "Q,q", "K,k", "P", ",p"};
    for (int i = 0; i < 7; i++) EXPECT_EQ(p.piece_symbol[i], symbols[i]) << i;
    EXPECT_STREQ(piece_letters, "NBRQK  ");
    // Promotion choices are a bit mask over type numbers, so 0xF means types 0 to 3.
    for (int pawn : {5, 6}) EXPECT_EQ(p.promotion_choices[pawn], 0xF) << pawn; // Q, R, B, N
    for (int i = 0; i < 7; i++)
        for (int side : {WHITE, BLACK}) EXPECT_EQ(p.max_count[i][side], i == 4 ? 1 : 128) << i;
    EXPECT_EQ(p.piece_drop_zone[3], ~u128(0));
    EXPECT_EQ(movement.stepper_steps[stepper_number(p.special_flags[5])], 2u); // "step 2N"
    // A square's number is its file plus its rank times the number of files, counted from zero.
    // Bits 48 to 55 are therefore the seventh rank, where Black's pawns start.
    EXPECT_EQ(p.special_zone[6], u128(0xFF) << 48);
    // The sum leaves the order of the two pawns open: 5 and 6 is the only pair of different types
    // from 0 to 6 that adds up to 11.
    EXPECT_EQ(p.value_order[0] + p.value_order[1], 5 + 6); // the two pawns first
    EXPECT_EQ(p.value_order[6], 4);                        // the king last
}

// Either side's letter finds a type that has both, while "P" and "p" lead to different types. The
// comma only separates the letters in the symbol text, so it must not match.
TEST(Builder, LettersFindTypes) {
    auto game = build_normal_chess();
    const struct {
        const char *letter;
        int type;
    } cases[] = {{"N", 0},  {"n", 0}, {"K", 4},  {"P", 5},     {"p", 6},
                 {"x", -1}, {"", -1}, {",", -1}, {nullptr, -1}};
    for (const auto &c : cases)
        EXPECT_EQ(find_piece(game.get(), c.letter), c.type) << (c.letter ? c.letter : "null");
}

TEST(Builder, ValuesAndLimitsByLetter) {
    auto game = build_normal_chess();
    piece_table_t &p = game->pieces;
    // Only the type holding the letter changes, so the white pawn, a type of its own, keeps its
    // 100.
    EXPECT_TRUE(set_piece_value(game.get(), "p", 90));
    EXPECT_EQ(p.piece_value[6], 90);
    EXPECT_EQ(p.piece_value[5], 100);
    EXPECT_FALSE(set_piece_value(game.get(), "x", 1));
    EXPECT_FALSE(set_piece_value(game.get(), nullptr, 1));

    // Two types hold 'R': both are limited.
    game_ptr g = fresh_board(8, 8);
    add_piece(g.get(), 0, 0, 0, 0, "", "Rook", "R,r", "R");
    add_piece(g.get(), 0, 0, PF_ROYAL, 0, "", "Rajah", "R", "J");
    add_piece(g.get(), 0, 0, 0, 0, "", "Queen", "Q,q", "Q");
    // The limit goes to each type that holds the letter, not just to the first one found. The side
    // comes from the argument: type 1 has only a white letter, yet its black limit is set too.
    EXPECT_TRUE(set_piece_limit(g.get(), BLACK, "R", 2));
    EXPECT_EQ(g->pieces.max_count[0][BLACK], 2);
    EXPECT_EQ(g->pieces.max_count[1][BLACK], 2);
    EXPECT_EQ(g->pieces.max_count[0][WHITE], 128);
    EXPECT_EQ(g->pieces.max_count[2][BLACK], 128);
    EXPECT_FALSE(set_piece_limit(g.get(), WHITE, "z", 2));
    // This limit goes by the royal flag and not by a letter, so type 1 gets 3 while type 0, which
    // shares its 'R', stays at 128.
    set_royal_limit(g.get(), WHITE, 3);
    EXPECT_EQ(g->pieces.max_count[1][WHITE], 3);
    EXPECT_EQ(g->pieces.max_count[0][WHITE], 128);
}

// Promotion letters are looked up at the moment the piece is added. The queen comes after the pawn
// here, so "QN" yields only bit 0, the knight. A variant therefore has to add its promotion pieces
// before the pawns.
TEST(Builder, PromotionLettersNameEarlierTypesOnly) {
    game_ptr g = fresh_board(8, 8);
    add_piece(g.get(), 0, 0, 0, 0, "", "Knight", "N,n", "N");
    add_piece(g.get(), 0, 0, 0, 0, "QN", "Pawn", "P,p", " ");
    add_piece(g.get(), 0, 0, 0, 0, "", "Queen", "Q,q", "Q");
    EXPECT_EQ(g->pieces.promotion_choices[1], 1u);
}

TEST(Builder, SeventeenthPieceFails) {
    game_ptr g = fresh_board(8, 8);
    for (int i = 0; i < MAX_PIECE_TYPES; i++)
        ASSERT_TRUE(add_piece(g.get(), 0, 0, 0, 0, "", "X", "X,x", "X"));
    EXPECT_FALSE(add_piece(g.get(), 0, 0, 0, 0, "", "Y", "Y,y", "Y"));
    EXPECT_EQ(g->pieces.piece_count, MAX_PIECE_TYPES);
    EXPECT_EQ(find_piece(g.get(), "Y"), -1);
    EXPECT_FALSE(add_piece(nullptr, 0, 0, 0, 0, "", "Y", "Y,y", "Y"));
}

// Squares are given as numbers in the call and as names in the expectations. Wing 0 is the side of
// the first file, wing 1 that of the last. The path includes the king's start and destination, the
// empty set leaves out the starting squares of king and rook, and the origins are those two
// squares.
struct castling_case {
    int files, ranks;
    int colour, king_from, king_to, rook_from;
    int wing;
    const char *path, *empty, *origins;
};

TEST(Builder, CastlingGeometry) {
    const castling_case cases[] = {
        {8, 8, WHITE, 4, 2, 0, 0, "c1 d1 e1", "b1 c1 d1", "a1 e1"},
        {8, 8, WHITE, 4, 6, 7, 1, "e1 f1 g1", "f1 g1", "e1 h1"},
        {8, 8, BLACK, 60, 62, 63, 1, "e8 f8 g8", "f8 g8", "e8 h8"},
        {8, 8, BLACK, 60, 58, 56, 0, "c8 d8 e8", "b8 c8 d8", "a8 e8"},
        // Capablanca's king on f1.
        {10, 8, WHITE, 5, 8, 9, 1, "f1 g1 h1 i1", "g1 h1 i1", "f1 j1"},
        {10, 8, WHITE, 5, 2, 0, 0, "c1 d1 e1 f1", "b1 c1 d1 e1", "a1 f1"},
        // A rook far beyond the king's destination: its whole way must be empty.
        {10, 8, WHITE, 1, 6, 9, 1, "b1 c1 d1 e1 f1 g1", "c1 d1 e1 f1 g1 h1 i1", "b1 j1"},
    };
    for (const auto &c : cases) {
        auto game = fresh_board(c.files, c.ranks);
        // The call is given no wing; it follows from whether the rook stands below or above the
        // king. With the king on 4, a rook on 0 gives wing 0 and a rook on 7 gives wing 1.
        ASSERT_TRUE(define_castling(c.colour, c.king_from, c.king_to, c.rook_from));
        EXPECT_EQ(names_of(geometry.castle_king_path[c.wing][c.colour]), names_of(squares(c.path)));
        EXPECT_EQ(names_of(geometry.castle_empty[c.wing][c.colour]), names_of(squares(c.empty)));
        EXPECT_EQ(names_of(geometry.castle_origin[c.wing][c.colour]), names_of(squares(c.origins)));
    }
    auto game = fresh_board(8, 8);
    // A new 8x8 board already has normal chess castling before anything is defined: 0x1C is bits
    // 2, 3 and 4, or c1, d1 and e1.
    EXPECT_EQ(geometry.castle_king_path[0][WHITE], 0x1Cu);
    define_castling(WHITE, 4, 2, 0);
    EXPECT_EQ(geometry.castle_king_path[0][WHITE], 0x1Cu);
    EXPECT_EQ(geometry.castle_empty[0][WHITE], 0x0Eu);
    EXPECT_EQ(geometry.castle_origin[0][WHITE], 0x11u);
    // Square 70 is off a board of 64 squares, and 2 is not a colour.
    EXPECT_FALSE(define_castling(WHITE, 4, 70, 0));
    EXPECT_FALSE(define_castling(2, 4, 6, 7));
}

TEST(Builder, RestrictLeaperKeepsTheOtherMovement) {
    auto game = fresh_board(9, 10);
    const move_flags_t king = parse_movement("leap (0,1)") | parse_movement("slide (V)");
    const move_flags_t guard = parse_movement("leap (1,1)");
    add_piece(game.get(), king, king, PF_ROYAL, 0, "", "King", "K,k", "K");
    add_piece(game.get(), guard, guard | parse_movement("hop (H)"), 0, 0, "", "Guard", "A,a", "G");
    const u128 palace = squares("d1 e1 f1 d2 e2 f2 d3 e3 f3");
    // Two leapers exist by now, the king's and the guard's; slides and hops take no leaper number.
    const int before = movement.leaper_count;

    ASSERT_TRUE(restrict_leaper(game.get(), "K", palace));
    const piece_table_t &p = game->pieces;
    EXPECT_EQ(p.move_flags[0], p.capture_flags[0]); // equal descriptors share one new leaper
    EXPECT_EQ(movement.leaper_count, before + 1);
    EXPECT_EQ(slider_lines(p.move_flags[0]), LINE_V);
    // Unrestricted, the king's leap from d1 would also reach c1, which lies outside the palace.
    EXPECT_EQ(names_of(leaper_attacks<u128>(p.move_flags[0], sq("d1"), 0)), names_of(squares("e1 d2")));

    ASSERT_TRUE(restrict_leaper(game.get(), "a", palace));
    // The guard's move and capture descriptors differ by the hop, so each gets a confined leaper
    // of its own: two more after the king's one.
    EXPECT_EQ(movement.leaper_count, before + 3);
    EXPECT_EQ(hopper_lines(p.capture_flags[1]), LINE_H);
    EXPECT_EQ(names_of(leaper_attacks<u128>(p.capture_flags[1], sq("d1"), 0)), names_of(squares("e2")));

    EXPECT_FALSE(restrict_leaper(game.get(), "x", palace));
    // A leap of several pairs is never shared with an earlier one, so the repeated text fills the
    // table. The restriction then finds no number and must leave the king's descriptor as it was.
    while (movement.leaper_count < MAX_LEAPERS)
        ASSERT_NE(parse_leaper("leap (1,1)|(2,2)"), MOVE_FLAGS_FAILED);
    const move_flags_t kept = p.move_flags[0];
    EXPECT_FALSE(restrict_leaper(game.get(), "K", palace));
    EXPECT_EQ(p.move_flags[0], kept);
}

TEST(Builder, ZonesAndRuleFlags) {
    auto game = build_normal_chess();
    EXPECT_TRUE(set_piece_drop_zone(game.get(), "n", 0xFF00));
    EXPECT_EQ(game->pieces.piece_drop_zone[0], 0xFF00u);
    EXPECT_FALSE(set_piece_drop_zone(game.get(), "z", 0));
    set_side_drop_zone(game.get(), BLACK, 0xFF);
    EXPECT_EQ(game->board.drop_zone[BLACK], 0xFFu);
    EXPECT_EQ(game->board.drop_zone[WHITE], ~u128(0));
    set_rule_flags(game.get(), RULE_DROPS_FIRST);
    // A second call adds to the flags already set and does not replace them.
    set_rule_flags(game.get(), RULE_TABOO);
    EXPECT_EQ(game->board.rule_flags, RULE_DROPS_FIRST | RULE_TABOO);
}

} // namespace
