// The built-in variants of the orthodox family: normal chess and the variants that keep its
// pieces and add or exchange a few (8x8, 10x8 and 10x10 boards).
#include "variants/catalogue.h"

#include "eval/piece_analysis.h"
#include "pieces/builder.h"
#include "variants/betza.h"
#include "variants/catalogue_support.h"

#include <string>

using namespace catalogue;

namespace {

constexpr uint8_t EP_PAWN = PF_SET_EP | PF_TAKE_EP;

void castle_like_normal_chess() {
    define_castling(WHITE, 4, 6, 7);
    define_castling(WHITE, 4, 2, 0);
    define_castling(BLACK, 60, 62, 63);
    define_castling(BLACK, 60, 58, 56);
}

} // namespace

game_t *variant_normal() {
    build_t b = begin(8, 8);
    add_knight(b);
    add_bishop(b);
    add_rook(b);
    add_queen(b);
    add_king(b, PF_ROYAL | PF_CASTLE);
    add_pawns(b, EP_PAWN, "QRBN");
    add_double_steps(b);
    set_values(b, {{"Q", 950}, {"R", 500}, {"B", 325}, {"N", 320}, {"P", 100}, {"p", 100}});
    castle_like_normal_chess();
    game_t *g = finalise(b);
    if (!g) return nullptr;
    g->start_fen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";
    g->variant_name = "Chess";
    return g;
}

game_t *variant_fischerandom() {
    game_t *g = variant_normal();
    if (!g) return nullptr;
    g->random_castling = true;
    g->castle_partner[WHITE] = g->castle_partner[BLACK] = static_cast<int8_t>(find_piece(g, "R"));
    g->variant_name = "Fischer random chess";
    return g;
}

game_t *variant_berolina() {
    build_t b = begin(8, 8);
    add_knight(b);
    add_bishop(b);
    add_rook(b);
    add_queen(b);
    add_king(b, PF_ROYAL | PF_CASTLE);
    pawn_texts_t berolina;
    berolina.white_move = "step NE, NW";
    berolina.white_capture = "step N";
    berolina.black_move = "step SE, SW";
    berolina.black_capture = "step S";
    add_pawns(b, EP_PAWN, "QRBN", 0, 0, nullptr, berolina);
    set_special_move(b.game, "P", rank(2), parse(b, "step 2NE,2NW"));
    set_special_move(b.game, "p", rank(7), parse(b, "step 2SE,2SW"));
    set_values(b, {{"Q", 950}, {"R", 500}, {"B", 325}, {"N", 320}, {"P", 100}, {"p", 100}});
    game_t *g = finalise(b);
    if (!g) return nullptr;
    g->start_fen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";
    g->variant_name = "Berolina chess";
    // Described to the interface in its piece notation, so that it judges the pawns as we do.
    g->xboard_piece_lines = describe_pieces(*g, 1u << find_piece(g, "P") | 1u << find_piece(g, "p"));
    return g;
}

game_t *variant_pocket_knight() {
    game_t *g = variant_normal();
    if (!g) return nullptr;
    g->start_fen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR[Nn] w KQkq -";
    g->xboard_pieces = "(PNBRQ................Kpnbrq................k) 8x8+2";
    g->board.has_holdings = true;
    g->variant_name = "Pocket Knight Chess";
    // The interface does not know this variant: it learns the moves of every piece.
    g->xboard_piece_lines = describe_pieces(*g);
    return g;
}

game_t *variant_amazon() {
    build_t b = begin(8, 8);
    add_knight(b);
    add_bishop(b);
    add_rook(b);
    const move_flags_t amazon = parse(b, "leap (2,1)", "slide (H,V,D,A)");
    add(b, "Amazon", "A,a", "A", amazon, amazon);
    add_king(b, PF_ROYAL | PF_CASTLE);
    add_pawns(b, EP_PAWN, "ARBN");
    add_double_steps(b);
    set_values(b, {{"A", 1200}, {"R", 500}, {"B", 325}, {"N", 320}, {"P", 100}, {"p", 100}});
    game_t *g = finalise(b);
    if (!g) return nullptr;
    g->start_fen = "rnbakbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBAKBNR w KQkq -";
    // The amazon takes the archbishop's place in xboard's piece table: in the lance's place
    // xboard promoted it on the last rank and then refused its moves.
    g->xboard_pieces = "(PNBR...A.............Kpnbr...a.............k)";
    g->variant_name = "Amazon chess";
    // The interface does not know this variant: it learns the moves of every piece.
    g->xboard_piece_lines = describe_pieces(*g);
    return g;
}

game_t *variant_capablanca() {
    build_t b = begin(10, 8);
    add_knight(b);
    add_bishop(b);
    add_rook(b);
    add_queen(b);
    const move_flags_t archbishop = parse(b, "slide (D,A)", "leap (2,1)");
    add(b, "Archbishop", "A,a", "A", archbishop, archbishop);
    const move_flags_t chancellor = parse(b, "slide (H,V)", "leap (2,1)");
    add(b, "Chancellor", "C,c", "C", chancellor, chancellor);
    add_king(b, PF_ROYAL | PF_CASTLE);
    add_pawns(b, EP_PAWN, "QACRBN");
    add_double_steps(b);
    set_values(
        b, {{"Q", 950}, {"C", 875}, {"A", 825}, {"R", 475}, {"B", 350}, {"N", 275}, {"P", 100}, {"p", 100}});
    // The king stands on f1 and lands on c1 or i1.
    write_castling({'c', "af", "cdef", "bcde"}, {'i', "fj", "fghi", "ghi"});
    game_t *g = finalise(b);
    if (!g) return nullptr;
    g->start_fen = "rnabqkbcnr/pppppppppp/10/10/10/10/PPPPPPPPPP/RNABQKBCNR w KQkq -";
    g->variant_name = "Capablanca chess";
    return g;
}

game_t *variant_caparandom() {
    game_t *g = variant_capablanca();
    if (!g) return nullptr;
    g->random_castling = true;
    g->castle_partner[WHITE] = g->castle_partner[BLACK] = static_cast<int8_t>(find_piece(g, "R"));
    g->variant_name = "Capablanca random chess";
    return g;
}

game_t *variant_gothic() {
    game_t *g = variant_capablanca();
    if (!g) return nullptr;
    g->start_fen = "rnbqckabnr/pppppppppp/10/10/10/10/PPPPPPPPPP/RNBQCKABNR w KQkq -";
    g->variant_name = "Capablanca chess (Gothic)";
    return g;
}

game_t *variant_janus() {
    build_t b = begin(10, 8);
    add_knight(b);
    add_bishop(b);
    add_rook(b);
    add_queen(b);
    const move_flags_t janus = parse(b, "slide (D,A)", "leap (2,1)");
    add(b, "Janus", "J,j", "J", janus, janus);
    add_king(b, PF_ROYAL | PF_CASTLE);
    add_pawns(b, EP_PAWN, "QJRBN");
    add_double_steps(b);
    set_values(b, {{"Q", 950}, {"J", 850}, {"R", 475}, {"B", 350}, {"N", 300}, {"P", 100}, {"p", 100}});
    // The king stands on e1 and lands on b1 or i1; the long castling is the one towards the j-file.
    write_castling({'b', "ae", "cde", "bcd"}, {'i', "ej", "efghi", "fghi"});
    geometry.castle_short_text = "O-O-O";
    geometry.castle_long_text = "O-O";
    game_t *g = finalise(b);
    if (!g) return nullptr;
    g->start_fen = "rjnbkqbnjr/pppppppppp/10/10/10/10/PPPPPPPPPP/RJNBKQBNJR w KQkq -";
    g->variant_name = "Janus chess";
    return g;
}

namespace {

// Cardinal (bishop and knight) and marshal (rook and knight) of the 10x10 variants, under the
// letters each variant gives them.
void add_cardinal_and_marshal(build_t &b, const char *cardinal_symbol, const char *marshal_symbol) {
    const move_flags_t cardinal = parse(b, "slide (D,A)", "leap (2,1)");
    add(b, "Cardinal", cardinal_symbol, std::string(1, cardinal_symbol[0]).c_str(), cardinal, cardinal);
    const move_flags_t marshal = parse(b, "slide (H,V)", "leap (2,1)");
    add(b, "Marshal", marshal_symbol, std::string(1, marshal_symbol[0]).c_str(), marshal, marshal);
}

} // namespace

game_t *variant_grand() {
    build_t b = begin(10, 10);
    add_knight(b);
    add_bishop(b);
    add_rook(b);
    add_queen(b);
    // The interface's letters: A for the cardinal (its archbishop), C for the marshal (its
    // chancellor), in moves and in position text alike.
    add_cardinal_and_marshal(b, "A,a", "C,c");
    add_king(b, PF_ROYAL | PF_CASTLE);
    add_pawns(b, EP_PAWN, "QCARBN", ranks(8, 10), ranks(1, 3));
    add_double_steps(b, 3, 8);
    for (int side : {WHITE, BLACK}) {
        for (const char *single : {"Q", "C", "A"}) set_piece_limit(b.game, side, single, 1);
        for (const char *pair : {"R", "N", "B"}) set_piece_limit(b.game, side, pair, 2);
    }
    set_values(
        b, {{"Q", 950}, {"C", 875}, {"A", 825}, {"R", 475}, {"B", 350}, {"N", 275}, {"P", 100}, {"p", 100}});
    game_t *g = finalise(b);
    if (!g) return nullptr;
    g->start_fen = "r8r/1nbqkcabn1/pppppppppp/10/10/10/10/PPPPPPPPPP/1NBQKCABN1/R8R w - -";
    g->xboard_pieces = "(PNBRQ..AC............Kpnbrq..ac............k)";
    g->variant_name = "Grand chess";
    return g;
}

game_t *variant_indian_grand() {
    build_t b = begin(10, 10);
    add_knight(b);
    add_bishop(b);
    add_rook(b);
    add_queen(b);
    const move_flags_t amazon = parse(b, "slide (H,V,D,A)", "leap (2,1)");
    add(b, "Amazon", "A,a", "A", amazon, amazon);
    add_cardinal_and_marshal(b, "C,c", "M,m");
    add_king(b, PF_ROYAL | PF_CASTLE);
    add_pawns(b, 0, "Q", ranks(8, 10), ranks(1, 3));
    set_values(b, {{"A", 1150},
                   {"Q", 950},
                   {"M", 875},
                   {"C", 825},
                   {"R", 475},
                   {"B", 350},
                   {"N", 275},
                   {"P", 100},
                   {"p", 100}});
    game_t *g = finalise(b);
    if (!g) return nullptr;
    g->start_fen = "rnbqkacbnr/ppppmmpppp/4pp4/10/10/10/10/4PP4/PPPPMMPPPP/RNBCAKQBNR w - -";
    // The amazon stands in the chancellor's place of xboard's piece table, not in the lance's,
    // which xboard promotes on the last rank.
    g->xboard_pieces = "(PNBRQ..CA.......M....Kpnbrq..ca.......m....k)";
    g->variant_name = "Indian Grand chess";
    // The interface does not know this variant: it learns the moves of every piece.
    g->xboard_piece_lines = describe_pieces(*g);
    return g;
}

game_t *variant_spartan() {
    build_t b = begin(8, 8);
    add_knight(b);
    add_bishop(b);
    add_rook(b);
    add_queen(b);
    add_king(b, PF_ROYAL | PF_CASTLE);
    const move_flags_t pawn_move = parse(b, "step N");
    add(b, "Pawn", "P", " ", pawn_move, parse(b, "step NE, NW"), 0, rank(8), "QRBN");
    set_values(b, {{"Q", 975}, {"R", 500}, {"B", 325}, {"N", 320}, {"P", 100}});

    const move_flags_t general = parse(b, "slide (H,V)", "leap (1,1)");
    add(b, "General", "G,g", "G", general, general);
    const move_flags_t warlord = parse(b, "leap (2,1)", "slide (D,A)");
    add(b, "Warlord", "W,w", "W", warlord, warlord);
    const move_flags_t captain = parse(b, "leap (1,0)|leap (2,0)");
    add(b, "Captain", "C,c", "C", captain, captain);
    const move_flags_t lieutenant_move = parse(b, "leap (1,1)|(2,2)", "step W,E");
    add(b, "Lieutenant", "L,l", "L", lieutenant_move, parse(b, "leap (1,1)|(2,2)"));
    const move_flags_t hoplite_move = parse(b, "step SE, SW");
    add(b, "Hoplite", ",h", " ", hoplite_move, parse(b, "step S"), 0, rank(1), "KGWCL");
    set_values(b, {{"G", 725}, {"W", 825}, {"C", 300}, {"L", 310}, {"h", 100}, {"K", 475}});
    set_special_move(b.game, "P", rank(2), parse(b, "step 2N"));
    set_special_move(b.game, "h", rank(7), parse(b, "leap (2,2)"));
    set_royal_limit(b.game, BLACK, 2); // Black may have two kings
    game_t *g = finalise(b, [](game_t *game) { (void)set_piece_eval_terms(game, "h", 2, 0, 2); });
    if (!g) return nullptr;
    g->start_fen = "lgkcckwl/hhhhhhhh/8/8/8/8/PPPPPPPP/RNBQKBNR w KQ -";
    g->variant_name = "Spartan chess";
    return g;
}

game_t *variant_maharaja() {
    build_t b = begin(8, 8);
    add_knight(b);
    add_bishop(b);
    add_rook(b);
    add_queen(b);
    const move_flags_t maharaja = parse(b, "leap (2,1)", "slide (H,V,D,A)");
    add(b, "Maharaja", "M,m", "M", maharaja, maharaja, PF_ROYAL);
    add_king(b, PF_ROYAL | PF_CASTLE);
    // White has no pawns; Black's pawns must be able to promote, or a pawn reaching rank 1 would
    // be stuck there without a move.
    add_pawns(b, 0, "", 0, 0, "QRBN");
    add_double_steps(b);
    set_values(b, {{"M", 1200}, {"Q", 950}, {"R", 500}, {"B", 325}, {"N", 320}, {"P", 100}, {"p", 100}});
    game_t *g = finalise(b);
    if (!g) return nullptr;
    g->start_fen = "rnbqkbnr/pppppppp/8/8/8/8/8/4M3/ w KQkq -";
    g->xboard_pieces = "(.....................Mpnbrq................k)";
    g->variant_name = "Maharaja and the Sepoys";
    // The interface does not know this variant: it learns the moves of every piece.
    g->xboard_piece_lines = describe_pieces(*g);
    return g;
}

game_t *variant_knightmate() {
    build_t b = begin(8, 8);
    add_knight(b, PF_ROYAL | PF_CASTLE);
    add_bishop(b);
    add_rook(b);
    add_queen(b);
    add_king(b, 0); // a commoner: moves like a king but is not royal
    add_pawns(b, EP_PAWN, "QRBK");
    add_double_steps(b);
    set_values(b, {{"Q", 950}, {"R", 500}, {"B", 325}, {"N", 320}, {"K", 220}, {"P", 100}, {"p", 100}});
    game_t *g = finalise(b);
    if (!g) return nullptr;
    g->start_fen = "rkbqnbkr/pppppppp/8/8/8/8/PPPPPPPP/RKBQNBKR/ w KQkq -";
    g->variant_name = "Knightmate";
    // The interface writes the royal knight K and the commoner M ("rmbqkbmr"), in position text
    // and in promotions.
    g->interface_letters = "KNMK";
    g->interface_promotion_letter[find_piece(g, "K")] = 'm';
    return g;
}
