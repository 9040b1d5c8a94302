// The per-variant piece analysis: every type is put alone (or with a king) on a scratch empty board
// and its attack maps are measured. Runs once when a variant is built, never during play.
#include "eval/piece_analysis.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "pieces/builder.h"
#include "pieces/movement.h"
#include "rules/attacks.h"

square_tables_t square_tables;
int king_safety_curve[65];
fixed_maps_t fixed_maps;

namespace {

// A board of the game's width holding only the pieces put on it; keys, sums and history are left
// alone because the attack maps never read them.
struct scratch_board_t {
    board_t board;
    explicit scratch_board_t(const game_t &game) {
        board.pieces = &game.pieces;
        board.wide = game.board.wide;
    }
    void put(int type, int side, int square) {
        const bb_slot_t bit = bb_slot_t(1) << square;
        board.colour_bb[side] |= bit;
        board.piece_bb[type] |= bit;
        if (board.pieces->piece_flags[type] & PF_ROYAL) board.royal_bb |= bit;
        board.piece_on[square] = static_cast<uint8_t>(type);
    }
    void lift(int type, int side, int square) {
        const bb_slot_t bit = ~(bb_slot_t(1) << square);
        board.colour_bb[side] &= bit;
        board.piece_bb[type] &= bit;
        board.royal_bb &= bit;
    }
    template <class B> B attacks(int side, int square) const {
        return attack_map<B>(board, bb_square<B>(square), side);
    }
};

int square_count() { return geometry.board_files * geometry.board_ranks; }

// The same square seen from the other side: ranks counted from the other end.
int mirrored(int s) {
    return (geometry.board_ranks - 1 - square_rank(s)) * geometry.board_files + square_file(s);
}

// The side a type belongs to: Black for a type that only Black has (its symbol names no White
// letter), White for every other. Each type is measured as a piece of that side, so that twin types
// of the two sides (Xiangqi's pawns and elephants) get mirrored measurements.
int owner_of(const piece_table_t &pt, int n) {
    const std::string &symbol = pt.piece_symbol[n];
    return !symbol.empty() && symbol[0] == ',' ? BLACK : WHITE;
}

uint32_t step_word_of(move_flags_t flags) { return movement.stepper_steps[stepper_number(flags)]; }

int opposite(int d) { return (d + 4) & 7; }

// A type that only steps, with some direction it cannot undo: neither its opposite nor both
// directions 45 degrees either side of the opposite lead back.
bool is_irreversible(move_flags_t move_flags) {
    if (move_flags & ~MF_STEPPER) return false;
    const uint32_t w = step_word_of(move_flags);
    for (int d = 0; d < 8; d++) {
        if (!step_count(w, d)) continue;
        const int o = opposite(d);
        const bool back = step_count(w, o) || (step_count(w, (o + 1) & 7) && step_count(w, (o + 7) & 7));
        if (!back) return true;
    }
    return false;
}

// Black's pawn type is the one that steps towards rank 1.
int pawn_side(move_flags_t move_flags) {
    const uint32_t w = step_word_of(move_flags);
    return step_count(w, DIR_SE) || step_count(w, DIR_S) || step_count(w, DIR_SW) ? BLACK : WHITE;
}

template <class B> B step_exactly(B from, int d, int count) {
    for (int k = 0; k < count; k++) from = bb_step(from, d) & board_mask<B>();
    return from;
}

// Squares one quiet move of the step word reaches from any square of `from`.
template <class B> B pawn_steps_from(B from, uint32_t w) {
    B result = 0;
    for (int d = 0; d < 8; d++)
        if (const int m = step_count(w, d)) result |= step_exactly(from, d, m);
    return result;
}

template <class B> void build_pawn_tables(game_t *game, int side, move_flags_t move_flags) {
    const uint32_t w = step_word_of(move_flags);
    const int n = square_count();
    for (int q = 0; q < n; q++) game->pawn_step[side][q] = bb_slot(pawn_steps_from(bb_square<B>(q), w));
    for (int q = 0; q < n; q++) {
        B p = bb_load<B>(game->pawn_step[side][q]), span = p;
        for (int i = 1; i < geometry.board_ranks; i++) {
            B next = 0;
            bb_for_each(p, [&](int t) { next |= bb_load<B>(game->pawn_step[side][t]); });
            p = next;
            span |= p;
        }
        game->pawn_span[side][q] = bb_slot(span);
    }
}

template <class B> B colour_class_of(int s) {
    const B dark = bb_load<B>(geometry.dark_squares) & board_mask<B>();
    return bb_test(dark, s) ? dark : board_mask<B>() & ~dark;
}

template <class B> B box_around(int q, int radius) {
    B box = 0;
    const int qf = square_file(q), qr = square_rank(q);
    for (int s = 0; s < square_count(); s++)
        if (std::abs(square_file(s) - qf) <= radius && std::abs(square_rank(s) - qr) <= radius)
            box |= bb_square<B>(s);
    return box;
}

// The leaps of each short leaper, as files and ranks forward of the side that moves it.
struct leaper_shape_t {
    int count;
    int8_t leaps[8][2];
};
constexpr leaper_shape_t leaper_shapes[LEAPER_KINDS] = {
    {0, {}},
    {4, {{1, 1}, {1, -1}, {-1, 1}, {-1, -1}}},
    {4, {{1, 0}, {-1, 0}, {0, 1}, {0, -1}}},
    {4, {{2, 2}, {2, -2}, {-2, 2}, {-2, -2}}},
    {4, {{2, 0}, {-2, 0}, {0, 2}, {0, -2}}},
    {8, {{1, 2}, {1, -2}, {-1, 2}, {-1, -2}, {2, 1}, {2, -1}, {-2, 1}, {-2, -1}}},
    {5, {{1, 1}, {1, -1}, {-1, 1}, {-1, -1}, {0, 1}}},
};

// The squares the leaper kind reaches from s for side x on the board.
template <class B> B leaper_targets(int kind, int x, int s) {
    const leaper_shape_t &shape = leaper_shapes[kind];
    B targets = 0;
    for (int i = 0; i < shape.count; i++) {
        const int f = square_file(s) + shape.leaps[i][0];
        const int r = square_rank(s) + (x == WHITE ? shape.leaps[i][1] : -shape.leaps[i][1]);
        if (f >= 0 && f < geometry.board_files && r >= 0 && r < geometry.board_ranks)
            targets |= bb_square<B>(make_square(f, r));
    }
    return targets;
}

// Mobility summary, colour binding and short leaper kind of type n from every square of the
// empty board.
template <class B> void measure_mobility(game_t *game, int n) {
    scratch_board_t scratch(*game);
    const int x = owner_of(game->pieces, n);
    int most = 0, fewest = INT_MAX, sum = 0;
    bool colour_bound = true;
    bool leaper[LEAPER_KINDS];
    for (int k = 0; k < LEAPER_KINDS; k++)
        leaper[k] = k != LEAPER_NONE && game->pieces.move_flags[n] == game->pieces.capture_flags[n] &&
                    !game->pieces.special_flags[n];
    for (int s = 0; s < square_count(); s++) {
        scratch.put(n, x, s);
        const B a = scratch.attacks<B>(x, s);
        scratch.lift(n, x, s);
        const int count = bb_count(a);
        most = std::max(most, count);
        fewest = std::min(fewest, count);
        sum += count;
        if ((a | bb_square<B>(s)) & ~colour_class_of<B>(s)) colour_bound = false;
        for (int k = 1; k < LEAPER_KINDS; k++) leaper[k] = leaper[k] && a == leaper_targets<B>(k, x, s);
    }
    for (int k = 1; k < LEAPER_KINDS; k++)
        if (leaper[k]) game->leaper_kind[n] = static_cast<uint8_t>(k);
    game->mobility_max[n] = most;
    game->mobility_min[n] = fewest;
    game->mobility_avg[n] = sum / square_count();
    if (colour_bound)
        game->pieces.piece_flags[n] |= PF_PAIR_BONUS;
    else
        game->pieces.piece_flags[n] &= ~PF_PAIR_BONUS;
}

// The centre square, or for a one-way leaper the first square from which it has most leaps.
int king_attack_square(move_flags_t capture_flags) {
    const int files = geometry.board_files, ranks = geometry.board_ranks;
    if (!(capture_flags & MF_ASYMMETRIC)) return ranks / 2 * files + files / 2;
    int best = 0, most = -1;
    for (int s = 0; s < square_count(); s++) {
        const int leaps = bb_count(movement.leaper_table[first_leaper(capture_flags)][s]);
        if (leaps > most) best = s, most = leaps;
    }
    return best;
}

template <class B> void measure_king_attack(game_t *game, int n) {
    const int x = owner_of(game->pieces, n);
    scratch_board_t scratch(*game);
    int q = king_attack_square(game->pieces.capture_flags[n]);
    if (x == BLACK) {
        // The same choice seen from Black's end: the mirrored centre, or the first square in
        // Black's order from which the piece attacks most.
        q = mirrored(q);
        if (game->pieces.capture_flags[n] & MF_ASYMMETRIC)
            for (int s = 0, most = -1; s < square_count(); s++) {
                const int t = mirrored(s);
                scratch.put(n, BLACK, t);
                const int count = bb_count(scratch.attacks<B>(BLACK, t));
                scratch.lift(n, BLACK, t);
                if (count > most) q = t, most = count;
            }
    }
    scratch.put(n, x, q);
    const B a = scratch.attacks<B>(x, q);
    const int n5 = bb_count(a & box_around<B>(q, 2));
    int n3 = bb_count(a & box_around<B>(q, 1));
    if (n3 == n5 || (game->pieces.piece_flags[n] & PF_PAIR_BONUS)) n3 = 0;
    game->king_attack_weight[n] = n5 + n3;
}

// Where a pawn of the other side standing on each square, or anywhere it can still go, can block
// or capture: the pawn's span and the capture steps from every square of it.
template <class B> B pawn_reach(const game_t *game, int side, int t) {
    const B x = bb_square<B>(t) | bb_load<B>(game->pawn_span[side][t]);
    const uint32_t capture_word = step_word_of(game->pieces.capture_flags[game->pieces.pawn_type[side]]);
    return x | attack_detail::stepper_reach<B>(x, capture_word, B(0));
}

template <class B> void build_stop_masks(game_t *game) {
    const int n = square_count(), ranks = geometry.board_ranks;
    for (int s = 0; s < 2; s++) {
        const int other = 1 - s;
        B reach[MAX_SQUARES] = {};
        for (int t = 0; t < n; t++) reach[t] = pawn_reach<B>(game, other, t);
        for (int q = 0; q < n; q++) {
            const int r = square_rank(q);
            const bool far = s == WHITE ? r < ranks - 3 : r >= 3;
            if (game->pawn_directions[s] > 1 && far) {
                game->pawn_stop_mask[s][q] = bb_slot(board_mask<B>());
                continue;
            }
            const B span = bb_load<B>(game->pawn_span[s][q]);
            B stops = 0;
            for (int t = 0; t < n; t++)
                if (reach[t] & span) stops |= bb_square<B>(t);
            game->pawn_stop_mask[s][q] = bb_slot(stops);
        }
    }
}

// Squares of a pawn type's promotion zone from which its step still lands in the zone.
template <class B> void build_optional_promotion_zones(game_t *game) {
    for (int s = 0; s < 2; s++) {
        const int p = game->pieces.pawn_type[s];
        const B zone = bb_load<B>(game->pieces.promotion_zone[p]);
        B optional = 0;
        bb_for_each(zone & board_mask<B>(), [&](int t) {
            if (bb_load<B>(game->pawn_step[s][t]) & zone) optional |= bb_square<B>(t);
        });
        game->pieces.optional_promotion_zone[p] = bb_slot(optional);
    }
}

template <class B> void derive_properties(game_t *game) {
    piece_table_t &pt = game->pieces;
    pt.pawn_type[WHITE] = pt.pawn_type[BLACK] = -1;
    for (int s = 0; s < 2; s++)
        for (int q = 0; q < MAX_SQUARES; q++)
            game->pawn_step[s][q] = game->pawn_span[s][q] = game->pawn_stop_mask[s][q] = 0;
    for (auto &zone : pt.optional_promotion_zone) zone = 0;

    for (int n = 0; n < pt.piece_count; n++) {
        game->king_attack_weight[n] = 1;
        game->leaper_kind[n] = LEAPER_NONE;
        pt.piece_flags[n] &= ~PF_IRREVERSIBLE;
        if (is_irreversible(pt.move_flags[n])) {
            pt.piece_flags[n] |= PF_IRREVERSIBLE;
            const int side = pawn_side(pt.move_flags[n]);
            pt.pawn_type[side] = n;
            build_pawn_tables<B>(game, side, pt.move_flags[n]);
            continue;
        }
        measure_mobility<B>(game, n);
        measure_king_attack<B>(game, n);
    }

    for (int s = 0; s < 2; s++) {
        const int p = pt.pawn_type[s];
        int directions = 0;
        if (p >= 0)
            for (int d = 0; d < 8; d++) directions += step_count(step_word_of(pt.move_flags[p]), d) != 0;
        game->pawn_directions[s] = directions;
    }
    pt.promotes_almost_everywhere = false;
    for (int n = 0; n < pt.piece_count; n++)
        if (pt.promotion_choices[n] && 2 * bb_count(bb_load<B>(pt.promotion_zone[n])) > square_count())
            pt.promotes_almost_everywhere = true;
    if (pt.pawn_type[WHITE] < 0 || pt.pawn_type[BLACK] < 0) return;
    build_stop_masks<B>(game);
    build_optional_promotion_zones<B>(game);
}

// Does a piece of side x and type t on some square, helped by its king, mate the other king on z?
// B is the king's square and its escapes; a piece standing inside B must be guarded by the king.
template <class B> bool has_mate_pattern(const game_t *game, int x, int k, int t, int z, B box) {
    scratch_board_t scratch(*game);
    scratch.put(k, 1 - x, z);
    for (int s = 0; s < square_count(); s++) {
        if (s == z) continue;
        scratch.put(t, x, s);
        const bool touches = scratch.attacks<B>(x, s) & box;
        for (int w = 0; touches && w < square_count(); w++) {
            if (w == s || bb_test(box, w)) continue;
            scratch.put(k, x, w);
            const bool guarded = !bb_test(box, s) || bb_test(scratch.attacks<B>(x, w), s);
            const B covered =
                attack_map<B>(scratch.board, bb_square<B>(s) | bb_square<B>(w), x) | bb_square<B>(s);
            scratch.lift(k, x, w);
            if (guarded && (box & ~covered) == 0) return true;
        }
        scratch.lift(t, x, s);
    }
    return false;
}

template <class B> void mark_cannot_mate(game_t *game) {
    piece_table_t &pt = game->pieces;
    for (int n = 0; n < pt.piece_count; n++) pt.piece_flags[n] &= ~PF_CANNOT_MATE;
    int k = 0;
    while (k < pt.piece_count && !(pt.piece_flags[k] & PF_ROYAL)) k++;
    if (k == pt.piece_count) return;

    // The lone king stands in the corner on the far side of the mating side: a8 for White, a1 for
    // Black.
    int z[2];
    B box[2];
    for (int x = WHITE; x <= BLACK; x++) {
        z[x] = x == WHITE ? (geometry.board_ranks - 1) * geometry.board_files : 0;
        scratch_board_t corner(*game);
        corner.put(k, 1 - x, z[x]);
        box[x] = bb_square<B>(z[x]) | corner.attacks<B>(1 - x, z[x]);
    }

    for (int t = 0; t < pt.piece_count; t++) {
        if (t == k || (pt.piece_flags[t] & PF_IRREVERSIBLE) || pt.promotion_zone[t]) continue;
        const int x = owner_of(pt, t);
        if (!has_mate_pattern<B>(game, x, k, t, z[x], box[x])) pt.piece_flags[t] |= PF_CANNOT_MATE;
    }
}

// Score for reaching j squares: a logistic curve centred on the fewest squares, scaled so that a
// piece of low average mobility gains more per square. Scale and x are real-valued.
//
// Degenerate inputs, which a variant file can produce (a piece that attacks nothing, or attacks
// fewer than F*R squares in all from the whole board): a zero divisor is taken as 1. With
// mobility_min = mobility_max = 0 the table has the single entry j = 0, whose x is then 0 and
// whose score is 0; an average below one square scores like an average of one, the limit of the
// formula, and the clamp keeps every entry within -127..127.
void build_mobility_table(game_t *game, int n) {
    const int most = game->mobility_max[n], fewest = game->mobility_min[n];
    const double scale =
        2.0 * 5 * geometry.board_files * geometry.board_ranks / std::max(game->mobility_avg[n], 1);
    for (int j = 0; j <= std::min(most, 127); j++) {
        const double x =
            most == fewest ? double(j) / std::max(fewest, 1) : double(j - fewest) / (most - fewest);
        const double v = std::trunc((1 / (1 + std::exp(-x)) - 0.5) * scale);
        game->mobility_table[n][j] = static_cast<int8_t>(std::clamp(v, -127.0, 127.0));
    }
}

int best_promotion_value(const piece_table_t &pt, int n) {
    int best = 0;
    bool any = false;
    for (int u = 0; u < pt.piece_count; u++)
        if (pt.promotion_choices[n] >> u & 1) {
            best = any ? std::max(best, int(pt.piece_value[u])) : pt.piece_value[u];
            any = true;
        }
    return best;
}

void set_weights_from_movement(game_t *game, int n) {
    const move_flags_t f = game->pieces.move_flags[n];
    int advance = 0, wing = 0, centre = 0;
    if (stepper_number(f)) advance = 1, wing = 8, centre = 2;
    if (f & MF_LEAPER) advance = 1, wing = 0, centre = 3;
    if (slider_lines(f)) {
        advance += 1;
        if (slider_lines(f) & (LINE_D | LINE_A)) centre += 2;
    }
    game->advance_weight[n] = advance;
    game->wing_weight[n] = wing;
    game->centre_weight[n] = centre;
}

void fill_square_tables() {
    const int files = geometry.board_files, ranks = geometry.board_ranks, most = std::max(files, ranks);
    // Each direction is centred on its own size, so that a square and its mirror (ranks counted from
    // the other end) score alike on boards with fewer ranks than files.
    square_tables = square_tables_t{};
    for (int s = 0; s < square_count(); s++) {
        const int r = square_rank(s), f = square_file(s);
        square_tables.rank_table[s] = r;
        square_tables.centre_table[s] =
            ((most - 1) & ~1) - std::abs(2 * r + 1 - ranks) / 2 - std::abs(2 * f + 1 - files) / 2;
        square_tables.wing_table[s] = (r == 1 || r == ranks - 2) && (f < files / 2 || f > files / 2 + 1);
        square_tables.rank_curve[s] = static_cast<int>(std::sqrt(9.0 * r * r * r));
        square_tables.diagonal_distance_table[s] = static_cast<uint8_t>(5 * std::abs(r + f - (files - 1)));
        square_tables.centre_distance_table[s] =
            6 * (std::abs(2 * f + 1 - files) + std::abs(2 * r + 1 - ranks));
        square_tables.square_for_side[WHITE][s] = s;
        square_tables.square_for_side[BLACK][s] = (ranks - 1 - r) * files + f;
        const u128 rank = geometry.rank_mask[r];
        square_tables.ranks_ahead[WHITE][s] = (~u128(0) << s << 1) & ~rank;
        square_tables.ranks_ahead[BLACK][s] = ((u128(1) << s) - 1) & ~rank;
    }
    for (int k = 0; k <= 64; k++)
        king_safety_curve[k] =
            static_cast<int>(262.5 / (1 + std::exp(-0.15 * (k - 18))) - 16.530505964961584);
}

// The pawn's 15-point adjustment falls on complementary squares in the two board forms: inside
// the 8x8 board's rim, but on the rim of every other board.
bool pawn_adjusted(bool wide, int square) {
    const bool rim = bb_test(geometry.edge_mask, square);
    return wide ? rim : !rim;
}

// The part of a descriptor that gives the same squares under every occupancy: a stepper of single
// steps, a leap in one stage.
move_flags_t fixed_part(move_flags_t flags) {
    move_flags_t part = 0;
    if (stepper_number(flags) && !attack_detail::steps_far(step_word_of(flags))) part |= flags & MF_STEPPER;
    if ((flags & MF_LEAPER) && !(flags & MF_TWO_STAGE)) part |= flags & MF_LEAP_PART;
    return part;
}

template <class B> void build_fixed_maps(const game_t &game) {
    const piece_table_t &pt = game.pieces;
    fixed_maps = fixed_maps_t{};
    fixed_maps.pieces = &pt;
    for (int n = 0; n < pt.piece_count; n++) {
        fixed_map_type_t &t = fixed_maps.type[n];
        const int8_t *mobility = game.mobility_table[n];
        t.scores_mobility = std::any_of(mobility, mobility + 128, [](int8_t v) { return v != 0; });
        t.capture = pt.capture_flags[n];
        t.move = pt.move_flags[n];
        t.special = pt.special_flags[n];
        const move_flags_t capture = fixed_part(t.capture), move = fixed_part(t.move);
        t.capture_rest = t.capture & ~capture;
        t.move_rest = t.move & ~move;
        for (int x = WHITE; x <= BLACK; x++)
            for (int s = 0; s < square_count(); s++) {
                fixed_maps.attacks[x][n][s] = bb_slot(descriptor_attack_map<B>(capture, s, x, 0));
                fixed_maps.quiet[x][n][s] = bb_slot(descriptor_quiet_reach<B>(move, s, x, 0));
            }
    }
}

} // namespace

void derive_piece_properties(game_t *game) {
    if (!game) return;
    game->board.wide ? derive_properties<u128>(game) : derive_properties<uint64_t>(game);
}

void init_piece_eval(game_t *game) {
    if (!game) return;
    for (int n = 0; n < game->pieces.piece_count; n++) {
        game->advance_weight[n] = game->centre_weight[n] = game->wing_weight[n] = 0;
        game->promotion_bonus[n] = 0;
        for (auto &entry : game->mobility_table[n]) entry = 0;
        if (game->pieces.piece_flags[n] & PF_ROYAL) continue;
        game->promotion_bonus[n] = static_cast<int16_t>(best_promotion_value(game->pieces, n) * 128 / 950);
        set_weights_from_movement(game, n);
        const move_flags_t f = game->pieces.move_flags[n];
        if (slider_lines(f) || (f & MF_LEAPER)) build_mobility_table(game, n);
    }
    game->board.wide ? mark_cannot_mate<u128>(game) : mark_cannot_mate<uint64_t>(game);
}

bool set_piece_eval_terms(game_t *game, const char *letter, int advance, int wing, int centre) {
    const int t = find_piece(game, letter);
    if (t < 0) return false;
    game->advance_weight[t] = advance;
    game->wing_weight[t] = wing;
    game->centre_weight[t] = centre;
    return true;
}

void init_piece_square_tables(game_t *game) {
    fill_square_tables();
    if (!game) return;
    piece_table_t &pt = game->pieces;
    game->board.wide ? build_fixed_maps<u128>(*game) : build_fixed_maps<uint64_t>(*game);
    for (auto &entry : pt.piece_square_table) entry = 0;
    for (int n = 0; n < pt.piece_count; n++)
        for (int k = 0; k < 2; k++)
            for (int s = 0; s < square_count(); s++) {
                const int e = square_tables.square_for_side[k][s];
                int v = game->advance_weight[n] * square_tables.rank_table[e] +
                        game->centre_weight[n] * square_tables.centre_table[e] +
                        game->wing_weight[n] * square_tables.wing_table[e];
                if (n == pt.pawn_type[k] && pawn_adjusted(game->board.wide, e)) v -= 15;
                pt.piece_square_table[psq_index(n, k, s)] = static_cast<int16_t>(k == WHITE ? v : -v);
            }
}
