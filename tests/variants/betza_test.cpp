// Pieces described to the interface in its notation: movement texts in, "piece" lines out.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "board/geometry.h"
#include "pieces/builder.h"
#include "pieces/movement.h"
#include "pieces/pieces_fixture.h"
#include "variants/betza.h"

namespace {

// Several movement texts separated by ';', ORed as a compound piece's are.
move_flags_t parse_all(std::string_view texts) {
    move_flags_t flags = 0;
    while (!texts.empty()) {
        const size_t end = texts.find(';');
        flags |= parse_movement(texts.substr(0, end));
        texts = end == std::string_view::npos ? std::string_view() : texts.substr(end + 1);
    }
    return flags;
}

struct piece_case_t {
    const char *move;
    const char *capture; // null: captures as it moves
    const char *special; // from the second rank; null: none
    uint8_t flags;
    const char *white, *black; // "" where the notation cannot say it
};

const piece_case_t PIECE_CASES[] = {
    {"leap (2,1)", nullptr, nullptr, 0, "N", "N"},
    {"leap (0,1)|(1,1)", nullptr, nullptr, 0, "K", "K"},
    {"slide (H,V,D,A);leap (2,1)", nullptr, nullptr, 0, "QN", "QN"},
    {"slide (D,A);leap (2,1)", nullptr, nullptr, 0, "BN", "BN"},
    {"leap (1,1)|(2,2)", nullptr, nullptr, 0, "FA", "FA"},
    {"leap (0,2)|(0,3)|(1,3)|(2,3)|(3,3)", nullptr, nullptr, 0, "DHCZG", "DHCZG"},
    {"slide (H)", nullptr, nullptr, 0, "sR", "sR"},
    // The interface turns the board round for Black: lines look alike to both colours, steps
    // (the same for both colours on the board) do not.
    {"slide (D)", nullptr, nullptr, 0, "frBblB", "frBblB"},
    {"step N", nullptr, nullptr, 0, "fW", "bW"},
    {"step N, 2E, 2W", nullptr, nullptr, 0, "fWsW2", "bWsW2"},
    {"step 3NE,3NW", nullptr, nullptr, 0, "fF3", "bF3"},
    // Leaps of "aleap" go up the board for White and down for Black.
    {"aleap (0,1)|(1,1)|(-1,1)|(1,-1)|(-1,-1)", nullptr, nullptr, 0, "fWF", "fWF"},
    {"aleap (1,1)", nullptr, nullptr, 0, "frF", "flF"}, // Black's leap to White's right
    {"slide (H,V)", "hop (H,V)", nullptr, 0, "mRcpR", "mRcpR"},
    {"leap ((0,1)+(1,1))&(2,1)", nullptr, nullptr, 0, "nN", "nN"},
    {"leap ((1,1)+(1,1))&(2,2)", nullptr, nullptr, 0, "nA", "nA"},
    {"step N", "step NE, NW", "step 2N", 0, "fmWfcFifmnD", "bmWbcFibmnD"},
    {"step N", "step NE, NW", "step 2N", PF_SET_EP | PF_TAKE_EP, "fmWfceFifmnD", "bmWbceFibmnD"},
    {"step NE, NW", "step N", "step 2NE,2NW", PF_TAKE_EP, "fmFfceWifmnA", "bmFbceWibmnA"},
    // A special leap adds to a piece that has only steps besides it.
    {"step N", "step NE, NW", "leap (2,2)", 0, "fmWfcFimA", "bmWbcFimA"},
    // Beyond the notation.
    {"leap (4,1)", nullptr, nullptr, 0, "", ""},
    {"aleap (1,2)|(-1,2)", nullptr, nullptr, 0, "", ""},
    {"step N", "step NE, NW", "step 3N", 0, "", ""},
    {"leap (2,1)", nullptr, "leap (2,2)", 0, "", ""},          // the special leap would replace the knight's
    {"leap ((1,1)+(0,1))&(2,1)", nullptr, nullptr, 0, "", ""}, // blocked on the diagonal square
};

TEST(Betza, TranslatesMovementTexts) {
    for (const piece_case_t &c : PIECE_CASES) {
        game_ptr game = fresh_board(8, 8);
        const move_flags_t moving = parse_all(c.move);
        const move_flags_t capture = c.capture ? parse_all(c.capture) : moving;
        ASSERT_TRUE(add_piece(game.get(), moving, capture, c.flags, 0, "", "Piece", "X,x", "X"));
        if (c.special) set_special_move(game.get(), "X", u128(0xFF00), parse_all(c.special));
        EXPECT_EQ(betza_of_type(*game, 0, WHITE), c.white) << c.move;
        EXPECT_EQ(betza_of_type(*game, 0, BLACK), c.black) << c.move;
    }
}

TEST(Betza, ConfinedAndFailedLeapsAreNotDescribed) {
    game_ptr game = fresh_board(8, 8);
    const move_flags_t ferz = parse_movement("leap (1,1)");
    ASSERT_TRUE(add_piece(game.get(), ferz, ferz, 0, 0, "", "Ferz", "F,f", "F"));
    ASSERT_EQ(betza_of_type(*game, 0, WHITE), "F");
    ASSERT_TRUE(restrict_leaper(game.get(), "F", u128(0xFFFFFFFF)));
    EXPECT_EQ(betza_of_type(*game, 0, WHITE), "");
    // A text that found the leaper table full leaves the failure value in the descriptor.
    ASSERT_TRUE(add_piece(game.get(), MOVE_FLAGS_FAILED, MOVE_FLAGS_FAILED, 0, 0, "", "Broken", "X,x", "X"));
    EXPECT_EQ(betza_of_type(*game, 1, WHITE), "");
}

TEST(Betza, CastlingIsTheKingsDistance) {
    game_ptr chess = build_normal_chess();
    EXPECT_EQ(betza_of_type(*chess, find_piece(chess.get(), "K"), WHITE), "KisO2");
    // Uneven wings cannot be written with one distance.
    geometry.castle_king_to[WHITE] = 1;
    EXPECT_EQ(betza_of_type(*chess, find_piece(chess.get(), "K"), WHITE), "");
    EXPECT_EQ(betza_of_type(*chess, find_piece(chess.get(), "K"), BLACK), "KisO2");
}

TEST(Betza, OneLinePerPieceAndColourWhereTheyDiffer) {
    game_ptr chess = build_normal_chess();
    EXPECT_EQ(describe_pieces(*chess), "piece N& N\npiece B& B\npiece R& R\npiece Q& Q\npiece K& KisO2\n"
                                       "piece P& fmWfceFifmnD\n");
    EXPECT_EQ(describe_pieces(*chess, 1u << find_piece(chess.get(), "N")), "piece N& N\n");

    game_ptr game = fresh_board(8, 8);
    game_t *g = game.get();
    const move_flags_t north = parse_movement("step N"), south = parse_movement("step S"),
                       far = parse_movement("leap (4,1)"), forward = parse_movement("step NE, NW");
    add_piece(g, north, north, 0, 0, "", "Runner", "X,x", "X");
    add_piece(g, far, far, 0, 0, "", "Giraffe", "G,g", "G");
    add_piece(g, north, forward, 0, 0, "", "Pawn", "P", " ");
    add_piece(g, south, parse_movement("step SE, SW"), 0, 0, "", "Pawn", ",p", " ");
    add_piece(g, north, north, 0, 0, "", "Scout", "S", "S");
    add_piece(g, north, north, 0, 0, "", "Scout", ",s", "S"); // goes north too: its own line
    add_piece(g, far, far, 0, 0, "", "Zebroid", ",z", "Z");
    EXPECT_EQ(describe_pieces(*g), "piece X fW\npiece x bW\npiece P& fmWfcF\npiece S fW\npiece s bW\n"
                                   "telluser Cannot describe the moves of Giraffe, Zebroid to the interface; "
                                   "switch its legality testing off\n");
}

} // namespace
