// The helpers behind the built-in variant constructors.
#include "variants/catalogue_support.h"

#include <cstring>

#include "eval/piece_analysis.h"
#include "pieces/builder.h"
#include "pieces/move_tables.h"
#include "pieces/movement.h"

namespace catalogue {

// Sizes the board first because the helpers below read the global geometry: zones, default ranks
// and castling squares all depend on it. A refused size only sets failed, so the constructor can
// run on to finalise.
build_t begin(int files, int ranks) {
    build_t b;
    b.game = create_game();
    b.failed = !set_board_size(b.game, files, ranks);
    reset_movement_tables();
    return b;
}

move_flags_t parse(build_t &b, const char *text, const char *also) {
    move_flags_t flags = 0;
    for (const char *t : {text, also}) {
        if (!t) continue;
        const move_flags_t part = parse_movement(t);
        // Failure has its own value because 0 is also a possible descriptor. Returning 0 lets the
        // constructor carry on; the failed flag, not the 0, is what finalise acts on.
        if (part == MOVE_FLAGS_FAILED) {
            b.failed = true;
            return 0;
        }
        // ORing suits texts of different kinds, such as a slide and a leap. One descriptor holds a
        // single leap part, so two leap texts would name some other table entry.
        flags |= part;
    }
    return flags;
}

void add(build_t &b, const char *name, const char *symbol, const char *notation, move_flags_t move,
         move_flags_t capture, uint8_t flags, bb_slot_t promotion_zone, const char *promotion) {
    if (!add_piece(b.game, move, capture, flags, promotion_zone, promotion, name, symbol, notation))
        b.failed = true;
}

namespace {
void add_same(build_t &b, const char *name, const char *symbol, const char *notation, const char *text,
              uint8_t flags = 0) {
    // One descriptor serves both quiet moves and captures, so the text is parsed once.
    const move_flags_t m = parse(b, text);
    add(b, name, symbol, notation, m, m, flags);
}
} // namespace

void add_knight(build_t &b, uint8_t flags) { add_same(b, "Knight", "N,n", "N", "leap (2,1)", flags); }
void add_bishop(build_t &b) { add_same(b, "Bishop", "B,b", "B", "slide (D,A)"); }
void add_rook(build_t &b) { add_same(b, "Rook", "R,r", "R", "slide (H,V)"); }
void add_queen(build_t &b) { add_same(b, "Queen", "Q,q", "Q", "slide (H,V,D,A)"); }
void add_king(build_t &b, uint8_t flags) { add_same(b, "King", "K,k", "K", "leap (0,1)|(1,1)", flags); }

void add_pawns(build_t &b, uint8_t flags, const char *promotion, bb_slot_t white_zone, bb_slot_t black_zone,
               const char *black_promotion, const pawn_texts_t &texts) {
    // An empty set counts as "not given", so a zone that matches no square of the board also falls
    // back to the last rank.
    if (!white_zone) white_zone = rank(geometry.board_ranks);
    if (!black_zone) black_zone = rank(1);
    const move_flags_t wm = parse(b, texts.white_move), wc = parse(b, texts.white_capture);
    add(b, "Pawn", "P", " ", wm, wc, flags, white_zone, promotion);
    const move_flags_t bm = parse(b, texts.black_move), bc = parse(b, texts.black_capture);
    add(b, "Pawn", ",p", " ", bm, bc, flags, black_zone, black_promotion ? black_promotion : promotion);
}

void add_double_steps(build_t &b, int white_rank, int black_rank) {
    if (!white_rank) white_rank = 2;
    // On a board of 8 ranks Black's default is rank 7.
    if (!black_rank) black_rank = geometry.board_ranks - 1;
    // The pawns are looked up by letter, so add_pawns must come first.
    set_special_move(b.game, "P", rank(white_rank), parse(b, "step 2N"));
    set_special_move(b.game, "p", rank(black_rank), parse(b, "step 2S"));
}

void set_values(build_t &b, std::initializer_list<value_t> values) {
    // Must precede finalise, whose first step sorts the pieces by these values.
    for (const value_t &v : values) set_piece_value(b.game, v.letter, v.value);
}

bb_slot_t ranks(int first, int last) {
    bb_slot_t set = 0;
    // Ranks off the board are skipped: ranks(6, 10) on 8 ranks gives 6 to 8, and first > last
    // gives the empty set.
    for (int r = first; r <= last; r++)
        if (r >= 1 && r <= geometry.board_ranks) set |= geometry.rank_mask[r - 1];
    return set & geometry.board_mask;
}

bb_slot_t files(const char *letters) {
    bb_slot_t set = 0;
    for (const char *c = letters; *c; c++)
        if (*c >= 'a' && *c - 'a' < geometry.board_files) set |= geometry.file_mask[*c - 'a'];
    return set & geometry.board_mask;
}

bb_slot_t squares(const char *names) {
    bb_slot_t set = 0;
    for (const char *p = names; *p;) {
        if (*p == ' ') {
            p++;
            continue;
        }
        // "d5" gives file 3 and rank_number 5, hence make_square(3, 4). Digits accumulate, so
        // "a10" is rank 10; a square off the board is dropped.
        const int file = *p++ - 'a';
        int rank_number = 0;
        while (*p >= '0' && *p <= '9') rank_number = rank_number * 10 + (*p++ - '0');
        if (file >= 0 && file < geometry.board_files && rank_number >= 1 &&
            rank_number <= geometry.board_ranks)
            set |= geometry.square_bb[make_square(file, rank_number - 1)];
    }
    return set;
}

namespace {

// Unlike files(), nothing is filtered here: each letter must name a file of the board, and r
// counts from 0.
bb_slot_t squares_on_rank(const char *file_letters, int r) {
    bb_slot_t set = 0;
    for (const char *c = file_letters; *c; c++) set |= geometry.square_bb[make_square(*c - 'a', r)];
    return set;
}

void write_wing(int wing, const castling_wing_t &w) {
    for (int colour : {WHITE, BLACK}) {
        const int r = colour == WHITE ? 0 : geometry.board_ranks - 1;
        // Destinations lie in one flat table, two entries per wing, while the square sets are
        // indexed by wing, then colour. Wing 0 is towards file a.
        geometry.castle_king_to[colour + 2 * wing] = static_cast<uint8_t>(make_square(w.king_to - 'a', r));
        geometry.castle_origin[wing][colour] = squares_on_rank(w.origins, r);
        geometry.castle_king_path[wing][colour] = squares_on_rank(w.path, r);
        geometry.castle_empty[wing][colour] = squares_on_rank(w.empty, r);
    }
}

} // namespace

void write_castling(const castling_wing_t &towards_a, const castling_wing_t &towards_last) {
    write_wing(0, towards_a);
    write_wing(1, towards_last);
}

game_t *finalise(build_t &b, void (*after_eval)(game_t *), void (*after_tables)(game_t *)) {
    if (b.failed) {
        // The game is gone after this, so b.game must not be used again and constructors test the
        // result before setting further fields.
        free_game(b.game);
        return nullptr;
    }
    finalise_pieces(b.game, after_eval, after_tables);
    return b.game;
}

} // namespace catalogue

void finalise_pieces(game_t *g, void (*after_eval)(game_t *), void (*after_tables)(game_t *)) {
    // Sorting comes first, so piece indices should be looked up only afterwards, as the hooks can
    // do by letter.
    sort_pieces_by_value(g);
    derive_piece_properties(g);
    init_piece_eval(g);
    if (after_eval) after_eval(g);
    init_piece_square_tables(g);
    if (after_tables) after_tables(g);
    // Built last, from the pieces as both hooks have left them.
    build_super_mask(g->pieces);
}
