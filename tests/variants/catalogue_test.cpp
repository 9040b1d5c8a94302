// The built-in variants: every constructor builds a playable start position, and spot checks of
// the details that distinguish them (piece order, confined leapers, limits, castling, rules).
#include <gtest/gtest.h>

#include <cctype>

#include "pieces/move_tables.h"
#include "pieces/movement.h"
#include "text/fen.h"
#include "variants/catalogue.h"
#include "variants/variants_fixture.h"

namespace {

// Takes ownership of what the constructor returns and sets up the start position, so the tests
// below can read the board at once. Building a variant also rewrites the global geometry, so any
// check that reads geometry must come before the next build, even while an older game is still
// held.
game_ptr build(variant_constructor_t constructor) {
    game_ptr game(constructor());
    // A null result is passed on as an empty pointer instead of going to new_game; the test over
    // all variants then reports it by name.
    if (game) new_game(game.get());
    return game;
}

TEST(Catalogue, EveryVariantStartsWithBothRoyalsAndConsistentSums) {
    const struct {
        variant_constructor_t constructor;
        const char *name;
        // piece_types counts a type once when both colours share it and twice when each colour has
        // its own. Normal chess has 7: five shared types and a pawn type for each side.
        int files, ranks, piece_types;
        bool announced;
    } cases[] = {
        {variant_normal, "Chess", 8, 8, 7, false},
        {variant_berolina, "Berolina chess", 8, 8, 7, false},
        {variant_pocket_knight, "Pocket Knight Chess", 8, 8, 7, true},
        {variant_xiangqi, "Chinese Chess (XiangQi)", 9, 10, 9, false},
        {variant_amazon, "Amazon chess", 8, 8, 7, true},
        {variant_capablanca, "Capablanca chess", 10, 8, 9, false},
        {variant_gothic, "Capablanca chess (Gothic)", 10, 8, 9, false},
        {variant_janus, "Janus chess", 10, 8, 8, false},
        {variant_grand, "Grand chess", 10, 10, 9, true},
        {variant_indian_grand, "Indian Grand chess", 10, 10, 10, true},
        {variant_shatranj, "Shatranj", 8, 8, 7, false},
        {variant_makruk, "Makruk", 8, 8, 7, false},
        {variant_burmese, "Burmese chess", 8, 8, 8, true},
        {variant_spartan, "Spartan chess", 8, 8, 11, false},
        {variant_maharaja, "Maharaja and the Sepoys", 8, 8, 8, true},
        {variant_knightmate, "Knightmate", 8, 8, 7, false},
        {variant_courier, "Courier chess", 12, 8, 10, true},
    };
    for (const auto &c : cases) {
        game_ptr game = build(c.constructor);
        // An assertion and not an expectation, because the lines below dereference the game. A
        // failure here ends the test, and the variants further down the table are not tried.
        ASSERT_TRUE(game) << c.name;
        EXPECT_EQ(game->variant_name, c.name);
        EXPECT_EQ(geometry.board_files, c.files) << c.name;
        EXPECT_EQ(geometry.board_ranks, c.ranks) << c.name;
        // Any size other than 8x8 counts as wide, so Capablanca's 10x8 does although it has only
        // eight ranks.
        EXPECT_EQ(game->board.wide, c.files != 8 || c.ranks != 8) << c.name;
        EXPECT_EQ(game->pieces.piece_count, c.piece_types) << c.name;
        EXPECT_EQ(!game->xboard_pieces.empty(), c.announced) << c.name;
        EXPECT_TRUE(position_sane(*game)) << c.name;

        // Each side has a royal piece, on the board or (Burmese) in hand, and pieces on the board.
        const board_t &b = game->board;
        for (int side : {WHITE, BLACK}) {
            int royals = bb_count(b.royal_bb & b.colour_bb[side]);
            for (int t = 0; t < game->pieces.piece_count; t++)
                if (game->pieces.piece_flags[t] & PF_ROYAL) royals += b.holdings[t][side];
            // At least one, not exactly one: Spartan's Black may have two kings.
            EXPECT_GE(royals, 1) << c.name << " side " << side;
            EXPECT_GT(bb_count(b.colour_bb[side]), 0) << c.name << " side " << side;
        }
        // Every letter of the start text names a type: nothing was left off the board.
        int placed = 0;
        // The text is cut at the first space or bracket, so that letters of pieces in hand, the
        // side to move and castling rights are not counted. "4k3/8/8/8/8/8/8/4K3[N] w" would give
        // 2. The cast is needed because isalpha is undefined for negative char values.
        for (char ch : game->start_fen.substr(0, game->start_fen.find_first_of(" [")))
            placed += std::isalpha(static_cast<unsigned char>(ch)) != 0;
        EXPECT_EQ(bb_count(b.colour_bb[WHITE] | b.colour_bb[BLACK]), placed) << c.name;
    }
}

TEST(Catalogue, NormalChessPieceOrderValuesAndCastling) {
    game_ptr game = build(variant_normal);
    const piece_table_t &p = game->pieces;
    const struct {
        const char *name, *symbol, *notation;
        int value;
        uint8_t flags;
    } types[] = {{"Knight", "N,n", "N", 320, 0},
                 {"Bishop", "B,b", "B", 325, 0},
                 {"Rook", "R,r", "R", 500, 0},
                 {"Queen", "Q,q", "Q", 950, 0},
                 {"King", "K,k", "K", 0, PF_ROYAL | PF_CASTLE},
                 {"Pawn", "P", " ", 100, PF_SET_EP | PF_TAKE_EP},
                 {"Pawn", ",p", " ", 100, PF_SET_EP | PF_TAKE_EP}};
    // The index is the type number itself, so the order of the table is under test too. The
    // promotion bits and the pawn numbers 5 and 6 below rely on it.
    for (int t = 0; t < 7; t++) {
        EXPECT_EQ(p.piece_name[t], types[t].name) << t;
        EXPECT_EQ(p.piece_symbol[t], types[t].symbol) << t;
        EXPECT_EQ(p.piece_notation[t], types[t].notation) << t;
        EXPECT_EQ(p.piece_value[t], types[t].value) << t;
        // Only the four lowest flag bits are compared; a type may carry higher ones without
        // failing here.
        EXPECT_EQ(p.piece_flags[t] & 15, types[t].flags) << t;
    }
    // One bit for each type number: 0xF is types 0 to 3, knight, bishop, rook and queen. The king
    // is bit 4 and stays excluded.
    for (int pawn : {5, 6}) EXPECT_EQ(p.promotion_choices[pawn], 0xF) << pawn;
    EXPECT_EQ(names_of(p.promotion_zone[5]), "a8 b8 c8 d8 e8 f8 g8 h8");
    EXPECT_EQ(names_of(p.special_zone[6]), "a7 b7 c7 d7 e7 f7 g7 h7");
    // The special flags hold no distance themselves; they lead to an entry in the global movement
    // tables, which gives the number of steps.
    EXPECT_EQ(movement.stepper_steps[stepper_number(p.special_flags[5])], 2u); // "step 2N"
    // The four castlings reproduce the fixed 8x8 tables.
    EXPECT_EQ(geometry.castle_origin[0][WHITE], squares("a1 e1"));
    EXPECT_EQ(geometry.castle_king_path[1][WHITE], squares("e1 f1 g1"));
    // b8 must be empty although the king stops on c8, because the rook from a8 passes over it.
    EXPECT_EQ(geometry.castle_empty[0][BLACK], squares("b8 c8 d8"));
}

TEST(Catalogue, XiangqiLeapersStayInTheirZones) {
    game_ptr game = build(variant_xiangqi);
    const piece_table_t &p = game->pieces;
    const struct {
        char letter;
        int side;
        const char *from, *expected;
    } cases[] = {{'A', WHITE, "e2", "d1 f1 d3 f3"}, // the guard never leaves the palace
                 {'A', WHITE, "d3", "e2"},
                 {'K', WHITE, "e1", "d1 f1 e2"},
                 {'K', BLACK, "d10", "e10 d9"},
                 {'E', WHITE, "c5", "a3 e3"}, // elephants never cross the river
                 {'e', BLACK, "c6", "a8 e8"},
                 {'P', WHITE, "c4", "c5"}, // pawns go sideways only across the river
                 {'P', WHITE, "c6", "b6 d6 c7"},
                 {'p', BLACK, "c7", "c6"},
                 {'p', BLACK, "c5", "b5 d5 c4"}};
    for (const auto &c : cases) {
        const char letter[2] = {c.letter, 0};
        const int t = find_piece(game.get(), letter);
        // t indexes the piece tables below, so a letter that was not found must stop the test
        // here.
        ASSERT_GE(t, 0) << c.letter;
        // Both sides go through names_of, so the order of squares in the table does not matter.
        // The set needs 128 bits for 90 squares. From c5 an unconfined elephant would also reach
        // a7 and e7.
        EXPECT_EQ(names_of(leaper_attacks<u128>(p.move_flags[t], sq(c.from), 0, c.side)),
                  names_of(squares(c.expected)))
            << c.letter << " from " << c.from;
    }
    // Compared as a whole, so an additional rule flag fails as well as a missing one.
    EXPECT_EQ(game->board.rule_flags, RULE_TABOO | RULE_PERPETUAL_CHECK);
    // Scores are from the view of the side that cannot move: negative is a loss for it.
    EXPECT_EQ(game->stalemate_score, -16000) << "the side without a move loses";
    EXPECT_EQ(game->repetition_score, 0) << "a repetition without perpetual check is a draw";
    EXPECT_EQ(game->checkmate_score, -16000);
}

TEST(Catalogue, LimitsPromotionsAndRules) {
    game_ptr grand = build(variant_grand);
    const struct {
        const char *letter;
        // 128 is more than the 100 squares of the board, so for pawns it is no limit in practice.
        int count;
    } limits[] = {{"Q", 1}, {"C", 1}, {"A", 1}, {"R", 2}, {"N", 2}, {"B", 2}, {"K", 1}, {"P", 128}};
    for (const auto &l : limits)
        for (int side : {WHITE, BLACK})
            EXPECT_EQ(grand->pieces.max_count[find_piece(grand.get(), l.letter)][side], l.count) << l.letter;
    // The rank masks are Grand's only until the next variant is built, so these two checks must
    // stay above Spartan's. Masks count from 0: 0 to 2 are ranks 1 to 3, and 7 to 9 are ranks 8 to
    // 10.
    EXPECT_EQ(grand->pieces.promotion_zone[find_piece(grand.get(), "p")],
              geometry.rank_mask[0] | geometry.rank_mask[1] | geometry.rank_mask[2]);
    EXPECT_EQ(grand->pieces.promotion_zone[find_piece(grand.get(), "P")],
              geometry.rank_mask[7] | geometry.rank_mask[8] | geometry.rank_mask[9]);

    game_ptr spartan = build(variant_spartan);
    const int hoplite = find_piece(spartan.get(), "h"), king = find_piece(spartan.get(), "K");
    EXPECT_EQ(spartan->pieces.max_count[king][BLACK], 2) << "Black may have two kings";
    EXPECT_EQ(spartan->pieces.max_count[king][WHITE], 1);
    // The shift binds tighter than the &, so this tests the single bit numbered by the king's
    // type.
    EXPECT_TRUE(spartan->pieces.promotion_choices[hoplite] >> king & 1) << "a hoplite may become a king";
    // Normal chess gives its king the value 0; here, where a side can own two, the king has a
    // value of its own.
    EXPECT_EQ(spartan->pieces.piece_value[king], 475);

    game_ptr maharaja = build(variant_maharaja);
    EXPECT_EQ(maharaja->pieces.promotion_choices[find_piece(maharaja.get(), "p")], 0xF)
        << "black pawns promote";

    game_ptr shatranj = build(variant_shatranj);
    EXPECT_EQ(shatranj->stalemate_score, -16000);
    EXPECT_EQ(shatranj->loneking_score, -16000);

    game_ptr burmese = build(variant_burmese);
    EXPECT_EQ(burmese->board.rule_flags, RULE_DROPS_FIRST);
    // The opposite sign to Xiangqi and Shatranj: the result favours the side without a move.
    EXPECT_EQ(burmese->stalemate_score, 16000);
    EXPECT_TRUE(burmese->board.has_holdings);
    // 24 bits are three ranks of eight, and 40 skips the five ranks below them. The cast comes
    // first because a shift by 40 would overflow a 32-bit int.
    EXPECT_EQ(burmese->board.drop_zone[BLACK], bb_slot_t(0xFFFFFF) << 40); // ranks 6 to 8
    // The lowest and the highest byte: ranks 1 and 8, in one mask.
    EXPECT_EQ(burmese->pieces.piece_drop_zone[find_piece(burmese.get(), "R")], 0xFF000000000000FFull);
    EXPECT_EQ(burmese->board.holdings[find_piece(burmese.get(), "R")][WHITE], 2);
}

// Capablanca and Janus chess write their castling squares directly.
TEST(Catalogue, WideCastlingTables) {
    const struct {
        // Fields ending in _a describe the wing towards the a-file, those ending in _last the wing
        // towards the last file. Only White's squares are listed; Black's are derived from them.
        variant_constructor_t constructor;
        const char *king_to_a, *origins_a, *path_a, *empty_a;
        const char *king_to_last, *origins_last, *path_last, *empty_last;
        // Janus's king starts on e1, so its way to i1 is four files and its way to b1 three.
        // Capablanca's king on f1 has three files to go on either wing.
        const char *short_text;
    } cases[] = {
        {variant_capablanca, "c1", "a1 f1", "c1 d1 e1 f1", "b1 c1 d1 e1", "i1", "f1 j1", "f1 g1 h1 i1",
         "g1 h1 i1", "O-O"},
        {variant_janus, "b1", "a1 e1", "c1 d1 e1", "b1 c1 d1", "i1", "e1 j1", "e1 f1 g1 h1 i1", "f1 g1 h1 i1",
         "O-O-O"},
    };
    for (const auto &c : cases) {
        game_ptr game = build(c.constructor);
        // Squares are numbered rank by rank, so seven ranks of ten files lead from the first rank
        // to the eighth: c1 is 2 and c8 is 72.
        const int top = 7 * 10;
        // This table is flat, unlike the others: entries 0 and 1 are White's and Black's target on
        // the a-file wing, 2 and 3 those on the other wing.
        EXPECT_EQ(geometry.castle_king_to[0], sq(c.king_to_a));
        EXPECT_EQ(geometry.castle_king_to[1], sq(c.king_to_a) + top);
        EXPECT_EQ(geometry.castle_king_to[2], sq(c.king_to_last));
        EXPECT_EQ(geometry.castle_king_to[3], sq(c.king_to_last) + top);
        EXPECT_EQ(names_of(geometry.castle_origin[0][WHITE]), c.origins_a);
        EXPECT_EQ(names_of(geometry.castle_king_path[0][WHITE]), c.path_a);
        EXPECT_EQ(names_of(geometry.castle_empty[0][WHITE]), c.empty_a);
        EXPECT_EQ(names_of(geometry.castle_origin[1][WHITE]), c.origins_last);
        EXPECT_EQ(names_of(geometry.castle_king_path[1][WHITE]), c.path_last);
        EXPECT_EQ(names_of(geometry.castle_empty[1][WHITE]), c.empty_last);
        // The same offset moves a whole set of squares: bits 5 and 9 for f1 and j1 become 75 and
        // 79, beyond what 64 bits could hold.
        EXPECT_EQ(geometry.castle_origin[1][BLACK], geometry.castle_origin[1][WHITE] << top);
        EXPECT_STREQ(geometry.castle_short_text, c.short_text);
        // "KQkq" marks the kings through these tables.
        EXPECT_EQ(game->board.unmoved_bb & game->board.royal_bb, game->board.royal_bb);
        // Without this the comparison above would also pass on a board with no king at all.
        EXPECT_NE(game->board.royal_bb, 0u);
    }
}

} // namespace
