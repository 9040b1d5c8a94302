// Helpers shared by the tests of src/pieces.
#include "pieces_fixture.h"

#include <cstdlib>
#include <sstream>
#include <string>

#include "pieces/move_tables.h"
#include "pieces/movement.h"

// Converts between square names and bit sets and builds games for the tests. Names are resolved
// through the global geometry that fresh_board sets, so a board must exist before sq, squares or
// names_of is used. build_normal_chess starts from fresh_board, then adds pieces, values and
// castling.
int sq(const char *name) { return make_square(name[0] - 'a', std::atoi(name + 1) - 1); }

// A repeated name sets the same bit again, and a blank string gives the empty set.
u128 squares(const char *names) {
    std::istringstream in(names);
    u128 set = 0;
    for (std::string name; in >> name;) set |= u128(1) << sq(name.c_str());
    return set;
}

std::string names_of(u128 set) {
    std::string text;
    for (int s = 0; s < MAX_SQUARES; s++) {
        if (!(set >> s & 1)) continue;
        if (!text.empty()) text += ' ';
        text.append(geometry.square_name[s]);
    }
    return text;
}

game_ptr fresh_board(int files, int ranks) {
    game_ptr game(create_game());
    set_board_size(game.get(), files, ranks);
    reset_movement_tables();
    return game;
}

game_ptr build_normal_chess(const pawn_texts_t &pawns) {
    game_ptr owner = fresh_board(8, 8);
    game_t *g = owner.get();
    const move_flags_t knight = parse_movement("leap (2,1)"), bishop = parse_movement("slide (D,A)"),
                       rook = parse_movement("slide (H,V)"), queen = parse_movement("slide (H,V,D,A)"),
                       king = parse_movement("leap (0,1)|(1,1)");
    add_piece(g, knight, knight, 0, 0, "", "Knight", "N,n", "N");
    add_piece(g, bishop, bishop, 0, 0, "", "Bishop", "B,b", "B");
    add_piece(g, rook, rook, 0, 0, "", "Rook", "R,r", "R");
    add_piece(g, queen, queen, 0, 0, "", "Queen", "Q,q", "Q");
    add_piece(g, king, king, PF_ROYAL | PF_CASTLE, 0, "", "King", "K,k", "K");
    const uint8_t pawn_flags = PF_SET_EP | PF_TAKE_EP;
    // The colours need separate pawn types, "P" and ",p", because their pawns move in opposite
    // directions. Bits 56 to 63 are the eighth rank.
    add_piece(g, parse_movement(pawns.white_move), parse_movement(pawns.white_capture), pawn_flags,
              u128(0xFF) << 56, "QRBN", "Pawn", "P", " ");
    add_piece(g, parse_movement(pawns.black_move), parse_movement(pawns.black_capture), pawn_flags, 0xFF,
              "QRBN", "Pawn", ",p", " ");
    // Bits 8 to 15 are the second rank; Black's 48 to 55 are the seventh.
    set_special_move(g, "P", u128(0xFF) << 8, parse_movement(pawns.white_double));
    set_special_move(g, "p", u128(0xFF) << 48, parse_movement(pawns.black_double));
    const struct {
        const char *letter;
        int value;
    } values[] = {{"Q", 950}, {"R", 500}, {"B", 325}, {"N", 320}, {"P", 100}, {"p", 100}};
    for (const auto &v : values) set_piece_value(g, v.letter, v.value);
    // King from e1 = 4 to g1 = 6, with the rook on h1 = 7.
    define_castling(WHITE, 4, 6, 7);
    define_castling(WHITE, 4, 2, 0);
    define_castling(BLACK, 60, 62, 63);
    define_castling(BLACK, 60, 58, 56);
    // Sorting follows the values it depends on; look types up by letter afterwards, since their
    // order may change.
    sort_pieces_by_value(g);
    build_super_mask();
    return owner;
}
