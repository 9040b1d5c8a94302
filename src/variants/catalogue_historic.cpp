// The built-in historic and regional variants: Xiangqi, Shatranj, Makruk, Burmese chess and
// Courier chess.
#include "variants/catalogue.h"

#include "pieces/builder.h"
#include "variants/betza.h"
#include "variants/catalogue_support.h"

using namespace catalogue;

namespace {

void add_ferz(build_t &b) {
    const move_flags_t ferz = parse(b, "leap (1,1)");
    add(b, "Ferz", "F,f", "F", ferz, ferz);
}

void add_alfil(build_t &b) {
    const move_flags_t elephant = parse(b, "leap (2,2)");
    add(b, "Elephant", "E,e", "E", elephant, elephant);
}

} // namespace

game_t *variant_xiangqi() {
    build_t b = begin(9, 10);
    const move_flags_t horse = parse(b, "leap ((0,1)+(1,1))&(2,1)");
    add(b, "Horse", "H,h", "H", horse, horse);
    const move_flags_t white_elephant = parse(b, "leap ((1,1)+(1,1))&(2,2)");
    add(b, "Elephant", "E", "E", white_elephant, white_elephant);
    const move_flags_t black_elephant = parse(b, "leap ((1,1)+(1,1))&(2,2)");
    add(b, "Elephant", ",e", "E", black_elephant, black_elephant);
    const move_flags_t guard = parse(b, "leap (1,1)");
    add(b, "Guard", "A,a", "G", guard, guard);
    add_rook(b);
    const move_flags_t cannon_move = parse(b, "slide (H,V)");
    add(b, "Cannon", "C,c", "C", cannon_move, parse(b, "hop (H,V)"));
    const move_flags_t king = parse(b, "leap (0,1)");
    add(b, "King", "K,k", "K", king, king, PF_ROYAL);
    const move_flags_t white_pawn = parse(b, "aleap (0,1)|(-1,0)|(1,0)");
    add(b, "Pawn", "P", " ", white_pawn, white_pawn);
    const move_flags_t black_pawn = parse(b, "aleap (0,1)|(-1,0)|(1,0)");
    add(b, "Pawn", ",p", " ", black_pawn, black_pawn);

    const bb_slot_t palaces = files("def") & (ranks(1, 3) | ranks(8, 10));
    const bb_slot_t river_files = files("acegi");
    const struct {
        const char *letter;
        bb_slot_t zone;
    } confined[] = {{"A", palaces},
                    {"K", palaces},
                    {"E", ranks(1, 5)},
                    {"e", ranks(6, 10)},
                    {"P", (river_files & ranks(1, 5)) | ranks(6, 10)},
                    {"p", ranks(1, 5) | (river_files & ranks(6, 10))}};
    for (const auto &c : confined)
        if (!restrict_leaper(b.game, c.letter, c.zone)) b.failed = true;
    set_values(
        b, {{"R", 950}, {"C", 450}, {"H", 400}, {"A", 150}, {"E", 150}, {"e", 150}, {"P", 200}, {"p", 200}});
    game_t *g = finalise(b);
    if (!g) return nullptr;
    set_rule_flags(g, RULE_TABOO | RULE_PERPETUAL_CHECK);
    // A side left without a legal move has lost: the score is that of the stalemated side.
    g->stalemate_score = SCORE_LOSS;
    // Pawn moves do not reach the fifty-move counter here, and the interface keeps no such rule.
    g->fifty_move_rule = false;
    g->start_fen = "rheakaehr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RHEAKAEHR w - - 0 1";
    g->variant_name = "Chinese Chess (XiangQi)";
    // xboard knows the horse as H and the elephant as E, as the catalogue does; other programs'
    // position texts name them a knight and a bishop.
    g->other_letters = "NHBE";
    return g;
}

game_t *variant_shatranj() {
    build_t b = begin(8, 8);
    add_knight(b);
    add_alfil(b);
    add_rook(b);
    add_ferz(b);
    add_king(b, PF_ROYAL);
    add_pawns(b, 0, "F");
    set_values(b, {{"F", 150}, {"R", 500}, {"E", 200}, {"N", 320}, {"P", 100}, {"p", 100}});
    game_t *g = finalise(b);
    if (!g) return nullptr;
    g->stalemate_score = SCORE_LOSS;
    g->loneking_score = SCORE_LOSS;
    g->start_fen = "rnekfenr/pppppppp/8/8/8/8/PPPPPPPP/RNEKFENR w - -";
    g->variant_name = "Shatranj";
    // The interface shows the ferz as its queen and names promotions to it "q".
    g->interface_promotion_letter[find_piece(g, "F")] = 'q';
    // Its position texts write the alfil as a bishop and the ferz as a queen.
    g->interface_letters = "BEQF";
    return g;
}

game_t *variant_makruk() {
    build_t b = begin(8, 8);
    add_knight(b);
    const move_flags_t silver = parse(b, "aleap (0,1)|(1,1)|(1,-1)|(-1,-1)|(-1,1)");
    add(b, "Slver general", "S,s", "S", silver, silver);
    const move_flags_t boat = parse(b, "slide (H,V)");
    add(b, "Boat", "R,r", "R", boat, boat);
    const move_flags_t met = parse(b, "leap (1,1)");
    add(b, "Met", "M,m", "M", met, met);
    add_king(b, PF_ROYAL);
    add_pawns(b, 0, "M", rank(6), rank(3));
    set_values(b, {{"M", 150}, {"R", 500}, {"S", 250}, {"N", 320}, {"P", 100}, {"p", 100}});
    game_t *g = finalise(b);
    if (!g) return nullptr;
    g->start_fen = "rnsmksnr/8/pppppppp/8/8/PPPPPPPP/8/RNSKMSNR w - -";
    g->variant_name = "Makruk";
    return g;
}

game_t *variant_burmese() {
    build_t b = begin(8, 8);
    add_knight(b);
    const move_flags_t white_elephant = parse(b, "step N,NW,NE,SW,SE");
    add(b, "Elephant", "E", "E", white_elephant, white_elephant);
    const move_flags_t black_elephant = parse(b, "step S,NW,NE,SW,SE");
    add(b, "Elephant", ",e", "E", black_elephant, black_elephant);
    add_rook(b);
    add_ferz(b);
    add_king(b, PF_ROYAL);
    add_pawns(b, 0, "", squares("d5 e5 c6 f6 b7 g7 a8 h8"), squares("a1 h1 b2 g2 c3 f3 d4 e4"));
    set_values(b, {{"F", 150}, {"R", 500}, {"E", 250}, {"e", 250}, {"N", 320}, {"P", 100}, {"p", 100}});
    // Every piece but the pawns starts in hand; the drop zones are set once the tables exist.
    game_t *g = finalise(b, nullptr, [](game_t *game) {
        const uint64_t middle = static_cast<uint64_t>(ranks(2, 7));
        for (const char *letter : {"K", "F", "E", "e", "N"}) set_piece_drop_zone(game, letter, middle);
        set_piece_drop_zone(game, "R", static_cast<uint64_t>(rank(1) | rank(8)));
        set_side_drop_zone(game, WHITE, static_cast<uint64_t>(ranks(1, 3)));
        set_side_drop_zone(game, BLACK, static_cast<uint64_t>(ranks(6, 8)));
        game->board.has_holdings = true;
    });
    if (!g) return nullptr;
    g->stalemate_score = SCORE_WIN;
    set_rule_flags(g, RULE_DROPS_FIRST);
    g->start_fen = "8/8/4pppp/pppp4/4PPPP/PPPP4/8/8[KFRREENNkfrreenn] w - - 0 1";
    g->xboard_pieces = "(PN.R.FE..............Kpn.r.fe..............k)";
    g->variant_name = "Burmese chess";
    // The interface does not know this variant: it learns the moves of every piece.
    g->xboard_piece_lines = describe_pieces(*g);
    return g;
}

game_t *variant_courier() {
    build_t b = begin(12, 8);
    add_knight(b);
    add_bishop(b);
    add_rook(b);
    add_ferz(b);
    add_alfil(b);
    add_king(b, PF_ROYAL);
    const move_flags_t man = parse(b, "leap (0,1)|(1,1)");
    add(b, "Man", "M,m", "M", man, man);
    const move_flags_t wazir = parse(b, "leap (0,1)");
    add(b, "Wazir", "W,w", "W", wazir, wazir);
    add_pawns(b, 0, "F");
    set_values(b, {{"R", 475},
                   {"B", 350},
                   {"M", 300},
                   {"N", 200},
                   {"W", 125},
                   {"E", 125},
                   {"F", 125},
                   {"P", 100},
                   {"p", 100}});
    game_t *g = finalise(b);
    if (!g) return nullptr;
    g->start_fen = "rnebmk1wbenr/1ppppp1pppp1/6f5/p5p4p/P5P4P/6F5/1PPPPP1PPPP1/RNEBMK1WBENR w - -";
    // The interface's own courier array is the unadvanced one: announce ours, or the two boards
    // differ from the first move on.
    g->xboard_pieces = "(PNBR.FE..WM..........Kpnbr.fe..wm..........k)";
    g->variant_name = "Courier chess";
    return g;
}
