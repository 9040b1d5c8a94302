// Static evaluation. Every term is driven by the per-type data of the piece analysis, so the same
// steps serve every variant; all sums are from White's view until the final turn to the mover.
#include "eval/evaluate.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "board/play.h"
#include "eval/eval_cache.h"
#include "eval/piece_analysis.h"
#include "pieces/movement.h"
#include "rules/attacks.h"

namespace {

constexpr int SIDE_TO_MOVE_BONUS = 5;
constexpr int LAZY_MARGIN = 500;

// How the pass computes the maps of one type's pieces: the parts that no occupancy changes from
// the fixed maps, where they still describe the type, and the rest square by square.
template <class B> struct type_maps_t {
    const piece_table_t *pieces;
    int type;
    const bb_slot_t *attacks[2] = {}, *quiet[2] = {};
    move_flags_t capture_rest, move_rest;
    bool moves_as_it_captures;
    bool scores_mobility = true; // false: every entry of the type's mobility table is 0

    type_maps_t(const piece_table_t &pt, int n) : pieces(&pt), type(n) {
        const move_flags_t move = pt.move_flags[n];
        moves_as_it_captures =
            move == pt.capture_flags[n] && !hopper_lines(move) && !stepper_number(pt.special_flags[n]);
        capture_rest = pt.capture_flags[n];
        move_rest = move;
        if (const fixed_map_type_t *fixed = fixed_map_type(pt, n)) {
            capture_rest = fixed->capture_rest;
            move_rest = fixed->move_rest;
            scores_mobility = fixed->scores_mobility;
            for (int x = WHITE; x <= BLACK; x++) {
                attacks[x] = fixed_maps.attacks[x][n];
                quiet[x] = fixed_maps.quiet[x][n];
            }
        }
    }
    B attack_map(int q, int side, B occupied) const {
        B result = attacks[side] ? bb_load<B>(attacks[side][q]) : B(0);
        if (capture_rest) result |= descriptor_attack_map(capture_rest, q, side, occupied);
        return result;
    }
};

// Everything the two board forms score differently. The zones of royal pieces need no entry
// here: a 64-bit set loses what is shifted past square 63, a 128-bit set keeps it.
template <class B> struct eval_form;

template <> struct eval_form<uint64_t> {
    static constexpr uint64_t corners = 0x8100000000000081ull; // a1, h1, a8, h8
    static constexpr uint64_t rank_2 = 0x000000000000FF00ull, rank_7 = 0x00FF000000000000ull;

    // Mobility counts the empty squares the piece could move to. A piece that moves as it captures,
    // without hops and special steps, moves to the empty squares of its attack map.
    static int mobility(const type_maps_t<uint64_t> &t, int q, int side, uint64_t occupied,
                        uint64_t attacks) {
        if (t.moves_as_it_captures) return bb_count(attacks & ~occupied & board_mask<uint64_t>());
        uint64_t reach = t.quiet[side] ? bb_load<uint64_t>(t.quiet[side][q]) : 0;
        if (t.move_rest) reach |= descriptor_quiet_reach(t.move_rest, q, side, occupied);
        reach |= special_quiet_reach(*t.pieces, t.type, q, occupied);
        return bb_count(reach & ~occupied & board_mask<uint64_t>());
    }
    static int passed_bonus(int promotion_bonus, int curve) { return promotion_bonus * curve / 128; }
    static int castle_square_pieces(const board_t &, int) { return 0; }
    static bool has_castling_partner(uint64_t own_unmoved, int) { return own_unmoved & corners; }
    static uint64_t next_to_last_rank(int side) { return side == WHITE ? rank_7 : rank_2; }
};

template <> struct eval_form<u128> {
    // Mobility counts the attacked squares, occupied or not; the passed bonus ignores what the
    // pawn promotes to.
    static int mobility(const type_maps_t<u128> &, int, int, u128, u128 attacks) { return bb_count(attacks); }
    static int passed_bonus(int, int curve) { return curve; }
    // Pieces still standing between king and rook hold up development.
    static int castle_square_pieces(const board_t &board, int side) {
        const u128 between = geometry.castle_empty[0][side] | geometry.castle_empty[1][side];
        return bb_count(bb_load<u128>(board.colour_bb[side]) & between);
    }
    static bool has_castling_partner(u128 own_unmoved, int side) {
        return (own_unmoved & geometry.castle_origin[0][side]) &&
               (own_unmoved & geometry.castle_origin[1][side]);
    }
    static u128 next_to_last_rank(int side) {
        return geometry.rank_mask[side == WHITE ? geometry.board_ranks - 2 : 1];
    }
};

// The working record of one call; index 0 is White, 1 Black. The piece pass writes the attack
// sets of every type of the variant, so they start unset, the larger part of the record on the
// wide board.
template <class B> struct eval_record_t {
    B front_row[2] = {};
    B king_ring[2] = {};
    B king_field[2] = {};
    int types_present[2] = {};
    int mating_pieces[2] = {};
    int pawn_count[2] = {};
    uint32_t pawn_files[2] = {};
    // Entries of types at or past the piece count are never read.
    B attacks_by_type[2][MAX_PIECE_TYPES];
    B piece_attacks[2] = {};
    B royal_attacks[2] = {};
    B rank_sliders[2] = {};
    B file_sliders[2] = {};
    B diagonal_sliders[2] = {};
    int total_attack_weight[2] = {};
    int zone_weight[2] = {};
    bool can_win[2] = {};
    eval_parts_t parts;
};

constexpr int sign_of(int side) { return side == WHITE ? 1 : -1; }

int fifty_counter(const game_t &game) {
    if (!game.fifty_move_rule) return 0;
    const size_t n = static_cast<size_t>(game.history_length);
    return n < game.fifty_history.size() ? game.fifty_history[n] : 0;
}

// Past 80 reversible plies the score fades towards the draw; beyond 101 it stays at zero.
int fifty_scale(int v, int f) {
    if (f <= 80) return v;
    return v * (101 - std::min(f, 101)) / 20;
}

int to_side(int v, int side) { return side == WHITE ? v + SIDE_TO_MOVE_BONUS : SIDE_TO_MOVE_BONUS - v; }

int chebyshev(int a, int b) {
    return std::max(std::abs(square_file(a) - square_file(b)), std::abs(square_rank(a) - square_rank(b)));
}

template <class B> B colour(const board_t &board, int side) { return bb_load<B>(board.colour_bb[side]); }

template <class B> void mark_king_zones(const board_t &board, eval_record_t<B> &r) {
    const int files = geometry.board_files;
    for (int x = WHITE; x <= BLACK; x++) {
        const B kings = colour<B>(board, x) & bb_load<B>(board.royal_bb);
        const B row = kings | bb_step(kings, DIR_E) | bb_step(kings, DIR_W);
        const int ahead = x == WHITE ? files : -files;
        r.front_row[x] = bb_shift(row, ahead);
        r.king_ring[x] = ((row | bb_shift(row, -ahead)) & ~kings) | r.front_row[x];
        r.king_field[x] = r.king_ring[x] | bb_shift(row, 2 * ahead);
    }
}

// The side could still castle: an unmoved royal piece and an unmoved partner for it.
template <class B> bool castle_ready(const board_t &board, int side) {
    const B own_unmoved = colour<B>(board, side) & bb_load<B>(board.unmoved_bb);
    return (own_unmoved & bb_load<B>(board.royal_bb)) &&
           eval_form<B>::has_castling_partner(own_unmoved, side);
}

template <class B> int development(const board_t &board, const board_t &root) {
    int waiting[2];
    for (int x = WHITE; x <= BLACK; x++)
        waiting[x] =
            bb_count(colour<B>(board, x) & bb_load<B>(board.unmoved_bb) & ~bb_load<B>(board.royal_bb)) +
            eval_form<B>::castle_square_pieces(board, x);
    int part = 4 * (waiting[BLACK] - waiting[WHITE]);
    for (int x = WHITE; x <= BLACK; x++) {
        if (board.castled[x]) continue;
        const bool ready = castle_ready<B>(board, x);
        // The right to castle was lost since the search started.
        if (!root.castled[x] && !ready && castle_ready<B>(root, x)) part -= sign_of(x) * 15;
        if (ready) part -= sign_of(x) * 7;
    }
    return part;
}

// What the pawn terms of one pawn type share: the pawn's side (the type's, not the owner's),
// its own pieces of the type and the opponent's pawns.
template <class B> struct pawn_context_t {
    int p, s, directions, type;
    B own, enemy;
    pawn_context_t(const game_t &game, const board_t &board, int n) : type(n) {
        const piece_table_t &pt = *board.pieces;
        p = n == pt.pawn_type[WHITE] ? WHITE : BLACK;
        s = sign_of(p);
        directions = game.pawn_directions[p];
        own = bb_load<B>(board.piece_bb[n]) & colour<B>(board, p);
        enemy = pt.pawn_type[1 - p] >= 0 ? bb_load<B>(board.piece_bb[pt.pawn_type[1 - p]]) : B(0);
    }
};

template <class B> inline int score_pawn(const game_t &game, const pawn_context_t<B> &c, int q) {
    const B span = bb_load<B>(game.pawn_span[c.p][q]);
    int part = 0;
    // The ranks ahead only: a pawn that also steps sideways has its own rank in its span.
    if (c.own & span & bb_load<B>(square_tables.ranks_ahead[c.p][q])) part -= c.s * 5;
    if ((c.enemy & span) && c.directions <= 1) return part;
    const int e = square_tables.square_for_side[c.p][q];
    if (c.directions > 0) part += c.s * (2 * square_tables.rank_table[e] / c.directions);
    if (!(c.enemy & bb_load<B>(game.pawn_stop_mask[c.p][q])))
        part += c.s * eval_form<B>::passed_bonus(game.promotion_bonus[c.type], square_tables.rank_curve[e]);
    return part;
}

// One attack map per piece feeds mobility, king attack, mating power, pawn bookkeeping and the
// pawn terms. The sums are gathered in locals, which no store into the record can change, and
// written to the record once.
template <class B> void piece_pass(const game_t &game, const board_t &board, eval_record_t<B> &r) {
    const piece_table_t &pt = *board.pieces;
    const B colours[2] = {colour<B>(board, WHITE), colour<B>(board, BLACK)};
    const B occupied = colours[WHITE] | colours[BLACK];
    const B zones[2] = {r.king_field[WHITE], r.king_field[BLACK]};
    B rank_sliders = 0, file_sliders = 0, diagonal_sliders = 0;
    B piece_attacks[2] = {}, royal_attacks[2] = {};
    int types_present[2] = {}, mobility[2] = {}, total_weight[2] = {}, zone_weight[2] = {};
    int mating_pieces[2] = {}, pawn_count[2] = {}, pawn_part = 0;
    uint32_t pawn_files[2] = {};
    for (int n = 0; n < pt.piece_count; n++) {
        const B of_type = bb_load<B>(board.piece_bb[n]);
        r.attacks_by_type[WHITE][n] = r.attacks_by_type[BLACK][n] = 0;
        if (!of_type) continue;
        const bool royal = pt.piece_flags[n] & PF_ROYAL;
        const bool mating = !(pt.piece_flags[n] & PF_CANNOT_MATE);
        const unsigned lines = slider_lines(pt.move_flags[n]);
        if (lines & LINE_H) rank_sliders |= of_type;
        if (lines & LINE_V) file_sliders |= of_type;
        if (lines & (LINE_D | LINE_A)) diagonal_sliders |= of_type;
        const int weight = game.king_attack_weight[n];
        const int8_t *mobility_table = game.mobility_table[n];
        const type_maps_t<B> maps(pt, n);
        for (int x = WHITE; x <= BLACK; x++) {
            const B mine = of_type & colours[x];
            if (!mine) continue;
            const int o = 1 - x;
            const B zone = zones[o];
            B all = 0;
            int count = 0, reach_sum = 0, zone_hits = 0;
            // Inlined into both halves of the wide scan, so that the sums stay in registers.
            const auto visit = [&](int q) __attribute__((always_inline)) {
                const B attacks = maps.attack_map(q, x, occupied);
                count++;
                if (maps.scores_mobility)
                    reach_sum +=
                        mobility_table[std::min(eval_form<B>::mobility(maps, q, x, occupied, attacks), 127)];
                all |= attacks;
                zone_hits += (attacks & zone) != 0;
            };
            bb_for_each(mine, visit);
            types_present[x]++;
            mobility[x] += reach_sum;
            r.attacks_by_type[x][n] = all;
            (royal ? royal_attacks : piece_attacks)[x] |= all;
            total_weight[x] += weight * count;
            zone_weight[o] += weight * zone_hits;
            if (mating) mating_pieces[x] += count;
            if (n == pt.pawn_type[x]) {
                pawn_count[x] += count;
                bb_for_each(mine, [&](int q) { pawn_files[x] |= 1u << square_file(q); });
            }
        }
        if (n == pt.pawn_type[WHITE] || n == pt.pawn_type[BLACK]) {
            const pawn_context_t<B> c(game, board, n);
            const auto visit = [&](int q) __attribute__((always_inline)) {
                pawn_part += score_pawn(game, c, q);
            };
            bb_for_each(of_type, visit);
        }
    }
    r.parts.mobility += mobility[WHITE] - mobility[BLACK];
    r.parts.pawns += pawn_part;
    for (int x = WHITE; x <= BLACK; x++) {
        r.types_present[x] += types_present[x];
        r.rank_sliders[x] |= rank_sliders & colours[x];
        r.file_sliders[x] |= file_sliders & colours[x];
        r.diagonal_sliders[x] |= diagonal_sliders & colours[x];
        r.piece_attacks[x] |= piece_attacks[x];
        r.royal_attacks[x] |= royal_attacks[x];
        r.total_attack_weight[x] += total_weight[x];
        r.zone_weight[x] += zone_weight[x];
        r.mating_pieces[x] += mating_pieces[x];
        r.pawn_count[x] += pawn_count[x];
        r.pawn_files[x] |= pawn_files[x];
    }
}

template <class B> int colour_pairs(const board_t &board) {
    const piece_table_t &pt = *board.pieces;
    const B light = bb_load<B>(geometry.light_squares), dark = bb_load<B>(geometry.dark_squares);
    int part = 0;
    for (int n = 0; n < pt.piece_count; n++) {
        if (!(pt.piece_flags[n] & PF_PAIR_BONUS)) continue;
        for (int x = WHITE; x <= BLACK; x++) {
            const B mine = bb_load<B>(board.piece_bb[n]) & colour<B>(board, x);
            if ((mine & light) && (mine & dark)) part += sign_of(x) * 30;
        }
    }
    return part;
}

template <class B> int line_part(const eval_record_t<B> &r) {
    const uint32_t open = ~(r.pawn_files[WHITE] | r.pawn_files[BLACK]);
    // Line n goes into `twice` when it is met for the second time: each line with two or more of
    // the side's sliders scores once.
    const auto mark = [](uint64_t &once, uint64_t &twice, int n) {
        const uint64_t bit = uint64_t(1) << n;
        twice |= once & bit;
        once |= bit;
    };
    int part = 0;
    for (int x = WHITE; x <= BLACK; x++) {
        const int s = sign_of(x);
        uint64_t file_once = 0, file_twice = 0, diagonal_once = 0, diagonal_twice = 0;
        uint64_t anti_once = 0, anti_twice = 0;
        bb_for_each(r.file_sliders[x], [&](int q) {
            const int f = square_file(q);
            if (open >> f & 1) part += s * 15;
            if (!(r.pawn_files[x] >> f & 1)) part += s * 5;
            mark(file_once, file_twice, f);
        });
        part += s * 15 * bb_count(r.rank_sliders[x] & eval_form<B>::next_to_last_rank(x));
        bb_for_each(r.diagonal_sliders[x], [&](int q) {
            mark(diagonal_once, diagonal_twice, geometry.diagonal_number[q]);
            mark(anti_once, anti_twice, geometry.anti_diagonal_number[q]);
        });
        part += s * 5 * bb_count(file_twice) + s * 2 * (bb_count(diagonal_twice) + bb_count(anti_twice));
    }
    return part;
}

// What side x's king and pieces can do against the opponent's lone king (the caller knows the
// opponent has one), both kings moving as kings.
enum class lone_king_verdict_t { open, drive_only, dead_draw };

// Where the play asks for it (one_colour_draw): pieces that all see squares of one colour only and
// stand on that colour are a dead draw. They never cover the lone king's flight squares of the
// other colour, and one king covers no two of them.
// Where the play asks for it (leaper_pair_draw), the short leapers by what tools/lone_king_endings
// finds on 8 by 8 (a retrograde analysis of every position):
// - one leaper, or two of ferz, wazir, alfil, dabbaba and knight other than those below, are dead
//   draws: White wins at most one position in 900;
// - a ferz with a wazir or a knight, and a dabbaba with a wazir or a knight, win 0.5 to 4% of the
//   positions, none with the lone king in the centre: the lone king is driven, but the material
//   wins nothing;
// - a khon with any leaper, and a wazir with a knight, win most positions.
template <class B> lone_king_verdict_t lone_king_verdict(const game_t &game, const board_t &board, int x) {
    using verdict = lone_king_verdict_t;
    if (!play_params.one_colour_draw && !play_params.leaper_pair_draw) return verdict::open;
    const piece_table_t &pt = *board.pieces;
    const B royal = bb_load<B>(board.royal_bb), own = colour<B>(board, x);
    if (bb_count(own & royal) != 1) return verdict::open;
    const B pieces = own & ~royal;
    if (!pieces) return verdict::open;
    for (int n = 0; n < pt.piece_count; n++)
        if ((bb_load<B>(board.piece_bb[n]) & royal) &&
            (game.mobility_max[n] != 8 || game.mobility_min[n] != 3))
            return verdict::open;
    if (play_params.one_colour_draw) {
        const B light = bb_load<B>(geometry.light_squares), dark = bb_load<B>(geometry.dark_squares);
        bool bound = !(pieces & light) || !(pieces & dark);
        for (int n = 0; n < pt.piece_count && bound; n++)
            if ((bb_load<B>(board.piece_bb[n]) & pieces) && !(pt.piece_flags[n] & PF_PAIR_BONUS))
                bound = false;
        if (bound) return verdict::dead_draw;
    }
    if (!play_params.leaper_pair_draw || bb_count(pieces) > 2) return verdict::open;
    int kinds[2] = {}, count = 0;
    bb_for_each(pieces, [&](int s) { kinds[count++] = game.leaper_kind[board.piece_on[s]]; });
    if (kinds[0] == LEAPER_NONE || (count == 2 && kinds[1] == LEAPER_NONE)) return verdict::open;
    if (count == 1) return verdict::dead_draw;
    const auto pair = [&](int a, int b) {
        return (kinds[0] == a && kinds[1] == b) || (kinds[0] == b && kinds[1] == a);
    };
    if (kinds[0] == LEAPER_KHON || kinds[1] == LEAPER_KHON || pair(LEAPER_WAZIR, LEAPER_KNIGHT))
        return verdict::open;
    if (pair(LEAPER_FERZ, LEAPER_WAZIR) || pair(LEAPER_FERZ, LEAPER_KNIGHT) ||
        pair(LEAPER_DABBABA, LEAPER_WAZIR) || pair(LEAPER_DABBABA, LEAPER_KNIGHT))
        return verdict::drive_only;
    return verdict::dead_draw;
}

// A lone royal piece: drive it to the edge (and to a corner its opponent's colour-bound pieces
// cover) with the other royal pieces close by. White view. The corner term is taken from the strong
// side's end of the board, so that a position and its colour-mirrored twin score alike on boards of
// every shape; with both sides bare nobody is driven.
template <class B> int bare_king_score(const game_t &game, const board_t &board, const eval_record_t<B> &r) {
    const piece_table_t &pt = *board.pieces;
    if (r.types_present[WHITE] == 1 && r.types_present[BLACK] == 1) return 0;
    const int weak = r.types_present[WHITE] == 1 ? WHITE : BLACK, strong = 1 - weak;
    const B royal = bb_load<B>(board.royal_bb);
    const int w = bb_first(royal & colour<B>(board, weak));
    int d = 0;
    bb_for_each(royal & ~bb_square<B>(w), [&](int k) { d -= 8 * chebyshev(k, w); });
    // The play may bring the strong side's pieces, pawns aside, to the lone king as well.
    if (const int near = play_params.mop_up_distance) {
        B helpers = colour<B>(board, strong) & ~royal;
        if (pt.pawn_type[strong] >= 0) helpers &= ~bb_load<B>(board.piece_bb[pt.pawn_type[strong]]);
        bb_for_each(helpers, [&](int k) { d -= near * chebyshev(k, w); });
    }

    const int *seen = square_tables.square_for_side[strong];
    const B light = bb_load<B>(geometry.light_squares), dark = bb_load<B>(geometry.dark_squares);
    B q = board_mask<B>();
    for (int n = 0; n < pt.piece_count; n++) {
        if (!(pt.piece_flags[n] & PF_PAIR_BONUS)) continue;
        bb_for_each(bb_load<B>(board.piece_bb[n]) & colour<B>(board, strong),
                    [&](int k) { q &= bb_test(light, seen[k]) ? light : dark; });
    }
    const int ws = seen[w];
    // And may drive it to the strong side's far rank.
    d += play_params.mop_up_far_rank * square_tables.rank_table[ws];
    if (q == (dark & board_mask<B>())) d += 10 * square_tables.diagonal_distance_table[ws];
    if (q == (light & board_mask<B>())) {
        const int mirrored = make_square(geometry.board_files - 1 - square_file(ws), square_rank(ws));
        d += 10 * square_tables.diagonal_distance_table[mirrored];
    }
    int g = d + square_tables.centre_distance_table[w];
    if (strong == BLACK) g = -g;

    const int balance =
        play_params.bare_king_material_once ? 0 : board.material[WHITE] - board.material[BLACK];
    int v = fifty_scale(r.parts.material + balance + g, fifty_counter(game));
    if (v > 0 && !r.can_win[WHITE]) v = g;
    if (v < 0 && !r.can_win[BLACK]) v = g;
    return v;
}

template <class B> void king_terms(const board_t &board, eval_record_t<B> &r) {
    const B royal = bb_load<B>(board.royal_bb);
    const bool middle_game = r.types_present[WHITE] > 3 && r.types_present[BLACK] > 3;
    for (int x = WHITE; x <= BLACK; x++) {
        const int s = sign_of(x), o = 1 - x;
        const B kings = royal & colour<B>(board, x);
        if (!middle_game) {
            bb_for_each(kings,
                        [&](int k) { r.parts.king_placement += s * 2 * square_tables.centre_table[k]; });
            continue;
        }
        if (bb_count(kings) != 1) {
            bb_for_each(kings, [&](int k) { r.parts.king_placement += s * square_tables.centre_table[k]; });
            continue;
        }
        const int k = bb_first(kings);
        r.parts.king_placement -= s * square_tables.centre_table[k];
        const B own = colour<B>(board, x);
        const int i = bb_count(r.front_row[x]) - bb_count(r.front_row[x] & own) +
                      bb_count(r.king_ring[x] & (r.piece_attacks[o] | r.royal_attacks[o])) +
                      std::min(r.zone_weight[x] / 14, 4) +
                      bb_count(r.king_ring[x] & r.piece_attacks[o] & ~r.piece_attacks[x]) +
                      square_tables.rank_table[square_tables.square_for_side[x][k]];
        const int64_t weight = r.total_attack_weight[o];
        r.parts.safety -= s * static_cast<int>(weight * weight * king_safety_curve[std::min(i, 40)] / 9216);
    }
}

template <class B> int threat_part(const board_t &board, const eval_record_t<B> &r) {
    const piece_table_t &pt = *board.pieces;
    int part = 0;
    for (int x = WHITE; x <= BLACK; x++) {
        const int s = sign_of(x), o = 1 - x;
        const B own = colour<B>(board, x), attacked = own & r.piece_attacks[o];
        bb_for_each(attacked & ~r.piece_attacks[x],
                    [&](int q) { part -= s * (pt.piece_value[board.piece_on[q]] / 8); });
        bb_for_each(attacked & r.piece_attacks[x], [&](int q) {
            const int v = pt.piece_value[board.piece_on[q]];
            for (int i = 0; i < pt.piece_count; i++) {
                const int u = pt.value_order[i];
                if (pt.piece_value[u] < v && bb_test(r.attacks_by_type[o][u], q))
                    part -= s * ((v - pt.piece_value[u]) >> 3);
            }
        });
    }
    return part;
}

// The play's own piece values, White view: the change of each piece named, for each such piece
// White has more than Black.
template <class B> int value_changes(const board_t &board) {
    const piece_table_t &pt = *board.pieces;
    int part = 0;
    for (int i = 0; play_params.value_letters[i]; i++)
        for (int n = 0; n < pt.piece_count; n++) {
            if (pt.piece_symbol[n].empty() || pt.piece_symbol[n][0] != play_params.value_letters[i]) continue;
            const B mine = bb_load<B>(board.piece_bb[n]);
            part += play_params.value_changes[i] *
                    (bb_count(mine & colour<B>(board, WHITE)) - bb_count(mine & colour<B>(board, BLACK)));
        }
    return part;
}

// The parts put together, White view, before the fifty-move scaling.
template <class B> int combine(const board_t &board, const eval_record_t<B> &r) {
    const eval_parts_t &p = r.parts;
    const int h = p.king_placement + board.psq_sum;
    const int pawns = r.pawn_count[WHITE] + r.pawn_count[BLACK];
    const int others = bb_count(colour<B>(board, WHITE)) + bb_count(colour<B>(board, BLACK)) - pawns;

    int t = p.lines + p.material + p.development + p.pawns + p.safety + (h + p.mobility) / 4 + p.threats;
    // Few pieces left: the side ahead in material wants pawns and fewer pieces; with the material
    // level the term favours nobody.
    if (others < 6 && p.material != 0) t += p.material < 0 ? 2 * others - 4 * pawns : 4 * pawns - 2 * others;
    if (r.pawn_count[WHITE] <= 4) t -= 5 * (5 - r.pawn_count[WHITE] + (r.pawn_count[WHITE] == 0));
    if (r.pawn_count[BLACK] <= 4) t += 5 * (5 - r.pawn_count[BLACK] + (r.pawn_count[BLACK] == 0));

    // The play may drive a king without pawns to the edge, and the other king to it, once its side
    // is far behind; the lone king's ending does the same.
    if (const int lead = play_params.mop_up_lead; lead && std::abs(p.material) >= lead) {
        const int strong = p.material > 0 ? WHITE : BLACK, weak = 1 - strong;
        const B royal = bb_load<B>(board.royal_bb);
        const B kings[2] = {royal & colour<B>(board, WHITE), royal & colour<B>(board, BLACK)};
        if (r.pawn_count[weak] == 0 && bb_count(kings[WHITE]) == 1 && bb_count(kings[BLACK]) == 1) {
            const int w = bb_first(kings[weak]);
            const int drive =
                square_tables.centre_distance_table[w] - 8 * chebyshev(bb_first(kings[strong]), w);
            t += sign_of(strong) * drive;
        }
    }

    const int fallback = h / 16;
    if (t > 0 && pawns == 0 && r.types_present[BLACK] > 1 && r.mating_pieces[WHITE] <= 1) t /= 2;
    if (t > 0 && !r.can_win[WHITE]) t = fallback;
    if (t < 0 && pawns == 0 && r.types_present[WHITE] > 1 && r.mating_pieces[BLACK] <= 1) t /= 2;
    if (t < 0 && !r.can_win[BLACK]) t = fallback;
    return t;
}

// The whole evaluation. With a parts record it skips the cache and the lazy exit and reports every
// part; the search passes none.
template <class B> int evaluate_position(game_t *game, int side, int alpha, int beta, eval_parts_t *report) {
    const board_t &board = game->board;
    const bool shortcuts = report == nullptr;
    const int f = fifty_counter(*game);

    if (shortcuts)
        if (const eval_cache_entry_t *hit = cache_probe(game->eval_cache, eval_cache_key(board)))
            return to_side(fifty_scale(hit->value, f), side);

    int m = board.material[WHITE] - board.material[BLACK];
    if (play_params.value_letters) m += value_changes<B>(board);
    if (shortcuts) {
        const int s = side == WHITE ? m : -m;
        if ((s + LAZY_MARGIN < alpha || s - LAZY_MARGIN > beta) && bb_count(colour<B>(board, WHITE)) >= 3 &&
            bb_count(colour<B>(board, BLACK)) >= 3)
            return s + SIDE_TO_MOVE_BONUS;
    }

    eval_record_t<B> r;
    r.parts.material = m;
    mark_king_zones(board, r);
    r.parts.development = development<B>(board, game->root_board);
    piece_pass(*game, board, r);
    r.parts.material += colour_pairs<B>(board);
    r.parts.lines = line_part(r);
    // Where baring the king wins, any piece can win the game by taking the other side's last one.
    const bool bare_king_rule = game->loneking_score != 0;
    const B royal = bb_load<B>(board.royal_bb);
    for (int x = WHITE; x <= BLACK; x++)
        r.can_win[x] = bb_count(colour<B>(board, x)) > 2 || r.mating_pieces[x] > 1 ||
                       (bare_king_rule && (colour<B>(board, x) & ~royal));

    int result;
    const int weak = r.types_present[WHITE] == 1 ? WHITE : BLACK;
    // A lone royal piece: driven to the edge for mate, or, where baring the king wins, already lost
    // unless it takes the last piece back.
    if ((r.types_present[WHITE] == 1 || r.types_present[BLACK] == 1) &&
        bb_count(royal & colour<B>(board, weak)) == 1) {
        const lone_king_verdict_t verdict =
            bare_king_rule ? lone_king_verdict_t::open : lone_king_verdict<B>(*game, board, 1 - weak);
        if (verdict == lone_king_verdict_t::drive_only) r.can_win[1 - weak] = false;
        const int v = verdict == lone_king_verdict_t::dead_draw ? 0 : bare_king_score(*game, board, r);
        r.parts.total = v;
        r.parts.lone_king = true;
        result = side == WHITE ? v : -v;
    } else {
        king_terms(board, r);
        r.parts.threats = threat_part(board, r);
        const int t = combine(board, r);
        if (shortcuts) cache_store(game->eval_cache, eval_cache_key(board), t);
        result = to_side(fifty_scale(t, f), side);
        r.parts.total = side == WHITE ? result : -result;
        if (report) {
            eval_parts_t &p = r.parts;
            p.piece_squares = board.psq_sum;
            p.placement = (p.king_placement + board.psq_sum + p.mobility) / 4;
            p.endgame =
                t - (p.material + p.development + p.pawns + p.lines + p.safety + p.threats + p.placement);
            p.fifty_moves = fifty_scale(t, f) - t;
            p.side_to_move = side == WHITE ? SIDE_TO_MOVE_BONUS : -SIDE_TO_MOVE_BONUS;
        }
    }
    if (report) *report = r.parts;
    return result;
}

} // namespace

template <class B> int16_t evaluate(game_t *game, int side, int alpha, int beta) {
    // Material of many heavy pieces must neither look like a mate nor wrap around.
    return static_cast<int16_t>(
        std::clamp(evaluate_position<B>(game, side, alpha, beta, nullptr), -EVAL_LIMIT, EVAL_LIMIT));
}

template int16_t evaluate<uint64_t>(game_t *, int, int, int);
template int16_t evaluate<u128>(game_t *, int, int, int);

int16_t evaluate(game_t *game, int side, int alpha, int beta) {
    return game->board.wide ? evaluate<u128>(game, side, alpha, beta)
                            : evaluate<uint64_t>(game, side, alpha, beta);
}

int evaluate_parts(game_t *game, eval_parts_t &parts) {
    const int side = game->board.side_to_move;
    if (game->board.wide)
        evaluate_position<u128>(game, side, 0, 0, &parts);
    else
        evaluate_position<uint64_t>(game, side, 0, 0, &parts);
    return parts.total;
}
