// The "board" dump, byte for byte, on the 8x8 board and on a 10x10 board with pieces in hand.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "board/geometry.h"
#include "board/position.h"
#include "text/board_display.h"

namespace {

// Orthodox types in value order plus an eighth type, which forces a second group of names.
void fill_piece_table(piece_table_t &pt, int count) {
    // Indexes into both arrays are the piece type numbers used throughout the tests, so the order
    // matters: Knight is 0, King 4, the two Pawns 5 and 6, Archbishop 7. Both pawn types share the
    // name and the letter P.
    const char *names[] = {"Knight", "Bishop", "Rook", "Queen", "King", "Pawn", "Pawn", "Archbishop"};
    const char *notation[] = {"N", "B", "R", "Q", "K", "P", "P", "A"};
    // The count may be at most 8, the length of the arrays; 7 leaves out the Archbishop and gives
    // the plain orthodox set.
    pt.piece_count = count;
    for (int t = 0; t < count; t++) {
        pt.piece_name[t] = names[t];
        pt.piece_notation[t] = notation[t];
    }
    pt.piece_flags[4] = PF_ROYAL;
    // White and black pawns are separate types, which is why the expected dumps show two Pawn
    // columns.
    pt.pawn_type[WHITE] = 5;
    pt.pawn_type[BLACK] = 6;
}

// Everything after the file letter is read as the rank, so two-digit ranks work: "f10" becomes
// file 5, rank 9, both counted from zero.
int sq(const std::string &name) { return make_square(name[0] - 'a', std::stoi(name.substr(1)) - 1); }

// "Ke1" puts a white king on e1, "kf10" a black one on f10; 'P'/'p' are the two pawn types.
void place(game_t &game, const char *pieces) {
    std::istringstream in(pieces);
    for (std::string tok; in >> tok;) {
        const char letter = tok[0];
        // The cast is needed because islower is undefined for a negative char.
        const int side = std::islower(static_cast<unsigned char>(letter)) ? BLACK : WHITE;
        // The position in the string is the type number, so a letter outside it has no valid type.
        // Upper-casing makes 'p' match 'P' at 5, which the next line turns into 6; the 'p' in the
        // string is never matched and only keeps 'A' at 7.
        int type = static_cast<int>(std::string("NBRQKPpA").find(static_cast<char>(std::toupper(letter))));
        if (letter == 'p') type = 6;
        place_piece(game.board, type, side, sq(tok.substr(1)));
    }
}

// GoogleTest builds a new fixture for each test, so pieces and holdings don't carry over, but the
// geometry is global and each test has to set its own size.
class BoardDisplayTest : public testing::Test {
  protected:
    game_t game;

    // Call this before placing pieces or using sq. The geometry comes first because the board's
    // wide flag is copied from it at the end.
    void set_up(int files, int ranks, int types) {
        set_geometry(files, ranks);
        init_hash_keys();
        fill_piece_table(game.pieces, types);
        game.board.pieces = &game.pieces;
        game.board.wide = geometry.wide;
    }

    // Captures standard output around the one call, so nothing else printed by the test enters the
    // comparison.
    std::string shown() {
        testing::internal::CaptureStdout();
        show_board(game);
        return testing::internal::GetCapturedStdout();
    }
};

TEST_F(BoardDisplayTest, OrthodoxAfterDoubleStep) {
    set_up(8, 8, 7);
    place(game, "Ra1 Nb1 Bc1 Qd1 Ke1 Bf1 Ng1 Rh1 Pa2 Pb2 Pc2 Pd2 Pf2 Pg2 Ph2 Pe4 "
                "ra8 nb8 bc8 qd8 ke8 bf8 ng8 rh8 pa7 pb7 pc7 pd7 pe7 pf7 pg7 ph7");
    // The lowest byte is rank 1 and the highest rank 8, so the pawns count as moved although most
    // still stand at home.
    game.board.unmoved_bb = 0xFF000000000000FFull;
    // Square 20 is e3: rank index 2 times 8 files plus file 4, the square the pawn on e4 passed
    // over.
    game.board.ep_square = 20;
    game.board.side_to_move = BLACK;
    // Ranks run from the top down. Each name is padded to the board width plus two, here 10
    // characters, and a group holds seven types.
    const char *expected = "Black to move\n"
                           "White pieces\tBlack pieces\tUnmoved pieces\tRoyal\t\tep\n"
                           "........\t11111111\t11111111\t....1...\t........\n"
                           "........\t11111111\t........\t........\t........\n"
                           "........\t........\t........\t........\t........\n"
                           "........\t........\t........\t........\t........\n"
                           "....1...\t........\t........\t........\t........\n"
                           "........\t........\t........\t........\t....1...\n"
                           "1111.111\t........\t........\t........\t........\n"
                           "11111111\t........\t11111111\t....1...\t........\n"
                           "\n"
                           "Knight    Bishop    Rook      Queen     King      Pawn      Pawn      \n"
                           ".1....1.  ..1..1..  1......1  ...1....  ....1...  ........  ........  \n"
                           "........  ........  ........  ........  ........  ........  11111111  \n"
                           "........  ........  ........  ........  ........  ........  ........  \n"
                           "........  ........  ........  ........  ........  ........  ........  \n"
                           "........  ........  ........  ........  ........  ....1...  ........  \n"
                           "........  ........  ........  ........  ........  ........  ........  \n"
                           "........  ........  ........  ........  ........  1111.111  ........  \n"
                           ".1....1.  ..1..1..  1......1  ...1....  ....1...  ........  ........  \n";
    EXPECT_EQ(shown(), expected);
}

TEST_F(BoardDisplayTest, WideBoardWithHoldingsAndTwoGroups) {
    set_up(10, 10, 8);
    place(game, "Ke1 Pa2 kf10 aj9");
    // The one must be widened before the shift, since a 10x10 board has squares beyond bit 63.
    game.board.unmoved_bb = bb_slot_t(1) << sq("e1") | bb_slot_t(1) << sq("f10");
    game.board.has_holdings = true;
    // Holdings are indexed by type, then side. Only non-zero counts are printed, with two digits,
    // so black's pawn and two Archbishops give "P: 01 A: 02".
    game.board.holdings[0][WHITE] = 1;
    game.board.holdings[6][BLACK] = 1;
    game.board.holdings[7][BLACK] = 2;
    // With the side to move left unset, the dump starts at the column titles, without the "Black
    // to move" line of the other test.
    const char *expected =
        "White pieces\tBlack pieces\tUnmoved pieces\tRoyal\t\tep\n"
        "..........\t.....1....\t.....1....\t.....1....\t..........\n"
        "..........\t.........1\t..........\t..........\t..........\n"
        "..........\t..........\t..........\t..........\t..........\n"
        "..........\t..........\t..........\t..........\t..........\n"
        "..........\t..........\t..........\t..........\t..........\n"
        "..........\t..........\t..........\t..........\t..........\n"
        "..........\t..........\t..........\t..........\t..........\n"
        "..........\t..........\t..........\t..........\t..........\n"
        "1.........\t..........\t..........\t..........\t..........\n"
        "....1.....\t..........\t....1.....\t....1.....\t..........\n"
        "\n"
        "Knight      Bishop      Rook        Queen       King        Pawn        Pawn        \n"
        "..........  ..........  ..........  ..........  .....1....  ..........  ..........  \n"
        "..........  ..........  ..........  ..........  ..........  ..........  ..........  \n"
        "..........  ..........  ..........  ..........  ..........  ..........  ..........  \n"
        "..........  ..........  ..........  ..........  ..........  ..........  ..........  \n"
        "..........  ..........  ..........  ..........  ..........  ..........  ..........  \n"
        "..........  ..........  ..........  ..........  ..........  ..........  ..........  \n"
        "..........  ..........  ..........  ..........  ..........  ..........  ..........  \n"
        "..........  ..........  ..........  ..........  ..........  ..........  ..........  \n"
        "..........  ..........  ..........  ..........  ..........  1.........  ..........  \n"
        "..........  ..........  ..........  ..........  ....1.....  ..........  ..........  \n"
        "\n"
        "Archbishop  \n"
        "..........  \n"
        ".........1  \n"
        "..........  \n"
        "..........  \n"
        "..........  \n"
        "..........  \n"
        "..........  \n"
        "..........  \n"
        "..........  \n"
        "..........  \n"
        "White holdings [ N: 01 ]\n"
        "Black holdings [ P: 01 A: 02 ]\n";
    EXPECT_EQ(shown(), expected);
}

} // namespace
