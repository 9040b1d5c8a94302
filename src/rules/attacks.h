// Which squares a side attacks, and whether a side is in check: a side with royal pieces is in
// check when every one of them is attacked. Templates over the bitboard type, inlined by the search.
#pragma once

#include <bit>

#include "board/game.h"
#include "pieces/move_tables.h"
#include "pieces/movement.h"

namespace attack_detail {

// One step of b (squares of the board) along direction D without wrapping across an edge, as
// bb_step & board. The offsets of N, NE, E and NW are never negative and those of the other four
// never positive, so the shift's direction is known here; a shift down cannot leave the board,
// and the narrow board fills its 64 bits.
template <int D, class B> inline B step_along(B b, B board) {
    b &= bb_load<B>(geometry.direction_source_mask[D]);
    if constexpr (D == 0 || D == 1 || D == 2 || D == 7) {
        b <<= geometry.direction_offset[D];
        return bb_width<B>::wide ? b & board : b;
    } else {
        return b >> -geometry.direction_offset[D];
    }
}

// Adds to result the squares 1..n steps from the pieces of from along direction D, n its count in
// the step word, a ray ending at its first square in `stop`.
template <int D, class B> inline void reach_along(B from, uint32_t step_word, B stop, B board, B &result) {
    int n = step_count(step_word, D);
    if (!n) return;
    B x = step_along<D>(from, board);
    result |= x;
    while (--n > 0 && (x &= ~stop)) {
        x = step_along<D>(x, board);
        result |= x;
    }
}

// Squares 1..n steps from the pieces of X along each direction of the step word, a ray ending at
// its first square in `stop` (that square included).
template <class B> inline B stepper_reach(B from, uint32_t step_word, B stop) {
    B result = 0;
    const B board = board_mask<B>();
    reach_along<0>(from, step_word, stop, board, result);
    reach_along<1>(from, step_word, stop, board, result);
    reach_along<2>(from, step_word, stop, board, result);
    reach_along<3>(from, step_word, stop, board, result);
    reach_along<4>(from, step_word, stop, board, result);
    reach_along<5>(from, step_word, stop, board, result);
    reach_along<6>(from, step_word, stop, board, result);
    reach_along<7>(from, step_word, stop, board, result);
    return result;
}

// Calls f(type, pieces) for each piece type among `pieces`, in the order of each type's first
// piece in scan order, with all of that type's pieces among them: steppers move as whole sets.
template <class B, class F> inline void for_each_type_group(const board_t &board, B pieces, F &&f) {
    while (pieces) {
        const int t = board.piece_on[bb_first(pieces)];
        const B same = pieces & bb_load<B>(board.piece_bb[t]);
        pieces &= ~same;
        f(t, same);
    }
}

// Capture targets of one piece of a type whose capture descriptor is `capture` on square q, with
// `occupied` counted as occupied. Hoppers take beyond exactly one screen; the leap part uses the
// capture descriptor's own leapers.
template <class B> inline B capture_targets(move_flags_t capture, int side, int q, B occupied) {
    B result = 0;
    if (slider_lines(capture)) result |= line_attacks(line_slide_capture, slider_lines(capture), q, occupied);
    if (hopper_lines(capture)) result |= line_attacks(line_hop_capture, hopper_lines(capture), q, occupied);
    if (capture & MF_LEAPER) result |= leaper_attacks(capture, q, occupied, side);
    return result;
}

// Union over side's pieces in `pieces` of their capture targets under `occupied`: steppers as
// whole sets per type, lines and leaps square by square.
template <class B> inline B capture_set(const board_t &board, int side, B pieces, B occupied) {
    const piece_table_t &pt = *board.pieces;
    B result = 0;
    for_each_type_group(board, pieces, [&](int t, B same) {
        const move_flags_t capture = pt.capture_flags[t];
        if (const int st = stepper_number(capture))
            result |= stepper_reach(same, movement.stepper_steps[st], occupied);
        if (capture & ~(MF_STEPPER))
            bb_for_each(same, [&](int q) { result |= capture_targets(capture, side, q, occupied); });
    });
    return result;
}

template <class B> inline B super_mask_of(B squares) {
    B result = 0;
    bb_for_each(squares, [&](int q) { result |= bb_load<B>(move_tables.super_mask[q]); });
    return result;
}

} // namespace attack_detail

// Capture targets of side's pieces in piece_mask, counting extra_occupied as occupied too (the
// castling path). No taboo.
template <class B> inline B attacks_by(const board_t &board, int side, B piece_mask, B extra_occupied) {
    const B own = bb_load<B>(board.colour_bb[side]);
    const B occupied =
        bb_load<B>(board.colour_bb[WHITE]) | bb_load<B>(board.colour_bb[BLACK]) | extra_occupied;
    return attack_detail::capture_set(board, side, own & piece_mask, occupied);
}

// True when side has royal pieces and all of them are attacked. Under the taboo rule the first
// opposing royal piece within reach also attacks along its file, so two royal pieces may not face
// each other on an open file.
template <class B> inline bool in_check_test(const board_t &board, int side) {
    const B royal = bb_load<B>(board.royal_bb) & bb_load<B>(board.colour_bb[side]);
    if (!royal) return false;
    const int other = 1 - side;
    const B reach = attack_detail::super_mask_of(royal);
    const B candidates = bb_load<B>(board.colour_bb[other]) & reach;
    const B occupied = bb_load<B>(board.colour_bb[WHITE]) | bb_load<B>(board.colour_bb[BLACK]);
    B attacked = attack_detail::capture_set(board, other, candidates, occupied);
    if (board.rule_flags & RULE_TABOO) {
        const B facing = candidates & bb_load<B>(board.royal_bb);
        if (facing) attacked |= line_attacks(line_slide, LINE_V, bb_first(facing), occupied);
    }
    return (royal & attacked) == royal;
}

bool in_check_test(const board_t &board, int side);

// Deciding a move's legality without making it, for a side that is not in check and has a single
// royal piece (facing a single enemy one under the taboo rule). Lifting a piece can open only the lines
// through the royal square, the reach of steppers of more than one step along them and the two-stage leaps
// whose first stage it stood on; putting one down can give a hopper its screen on such a line and blocks
// everything else; a captured piece attacks nothing. So a move that lifts one non-royal piece (from a leg
// square: undecided) and puts one non-royal piece, capturing at most on the destination, is legal unless an
// enemy slider, hopper, long stepper or (under the taboo rule) royal piece on the royal piece's line through
// either square attacks it once the move is done. Sliders and hoppers are looked up from the royal square, as
// the lines are the same both ways. A step of the royal piece itself is judged by the check test's own
// lookups on the destination, with the move's occupancy. Other moves stay undecided.
enum legality_t { LEGALITY_UNKNOWN, LEGAL, ILLEGAL };

template <class B> struct legality_probe_t {
    bool usable = false; // not in check, exactly one royal piece (and one enemy one under taboo)
    int royal = 0, enemy_side = 0;
    B enemy = 0, occupied = 0, legs = 0;
    B watched = 0;
    // Enemy pieces within reach that capture along each line (LINE_H, LINE_V, LINE_D, LINE_A in
    // this order) by sliding or hopping, and those whose stepper goes further than one step.
    B sliders[4] = {}, hoppers[4] = {}, long_steppers = 0;
};

namespace attack_detail {

// The count of some direction of the step word is above 1.
constexpr bool steps_far(uint32_t step_word) { return step_word & 0xDB6DB6u; }

// Index (0 = rank, 1 = file, 2 = diagonal, 3 = anti-diagonal) of the line through both squares
// (which differ), or -1.
inline int line_index(int a, int b) {
    if (square_rank(a) == square_rank(b)) return 0;
    if (square_file(a) == square_file(b)) return 1;
    if (geometry.diagonal_number[a] == geometry.diagonal_number[b]) return 2;
    if (geometry.anti_diagonal_number[a] == geometry.anti_diagonal_number[b]) return 3;
    return -1;
}

} // namespace attack_detail

template <class B>
inline legality_probe_t<B> make_legality_probe(const board_t &board, int side, bool in_check) {
    legality_probe_t<B> p;
    const B royal = bb_load<B>(board.royal_bb) & bb_load<B>(board.colour_bb[side]);
    if (in_check || !royal || (royal & (royal - 1))) return p;
    // The check test looks for one facing royal piece only; the probe does not try to match it.
    const B enemy_royal = bb_load<B>(board.royal_bb) & bb_load<B>(board.colour_bb[1 - side]);
    if ((board.rule_flags & RULE_TABOO) && (enemy_royal & (enemy_royal - 1))) return p;
    p.usable = true;
    p.royal = bb_first(royal);
    p.enemy_side = 1 - side;
    p.enemy = bb_load<B>(board.colour_bb[1 - side]);
    p.occupied = p.enemy | bb_load<B>(board.colour_bb[side]);
    p.legs = bb_load<B>(move_tables.leg_mask[p.royal]);
    const piece_table_t &pt = *board.pieces;
    const B reach = bb_load<B>(move_tables.super_mask[p.royal]);
    attack_detail::for_each_type_group(board, p.enemy & reach, [&](int t, B same) {
        const move_flags_t capture = pt.capture_flags[t];
        for (int l = 0; l < 4; l++) {
            if (slider_lines(capture) >> l & 1) p.sliders[l] |= same;
            if (hopper_lines(capture) >> l & 1) p.hoppers[l] |= same;
        }
        if (const int st = stepper_number(capture))
            if (attack_detail::steps_far(movement.stepper_steps[st])) p.long_steppers |= same;
    });
    if (board.rule_flags & RULE_TABOO) p.sliders[1] |= p.enemy & reach & bb_load<B>(board.royal_bb);
    // Watched: the legs, and along each line the squares from the royal piece to the farthest
    // enemy piece there that could attack along it (the whole line for a long stepper).
    p.watched = p.legs;
    for (int l = 0; l < 4; l++) {
        const B line = bb_load<B>(line_through(l, p.royal));
        if (p.long_steppers & line) {
            p.watched |= line;
            continue;
        }
        const B attackers = (p.sliders[l] | p.hoppers[l]) & line;
        if (!attackers) continue;
        const B royal_bit = bb_square<B>(p.royal), below = royal_bit - 1, above = ~(below | royal_bit);
        if (const B up = attackers & above) {
            const int far = bb_highest(up);
            p.watched |= line & above & (far == bb_width<B>::bits - 1 ? bb_all<B>() : (B(2) << far) - 1);
        }
        if (const B down = attackers & below)
            p.watched |= line & below & ~(bb_square<B>(bb_lowest(down)) - 1);
    }
    return p;
}

template <class B>
inline legality_t probe_legality(const legality_probe_t<B> &p, const board_t &board, move_t move) {
    using namespace attack_detail;
    if (!p.usable) return LEGALITY_UNKNOWN;
    const int pickups = pickup_count(move);
    if (drop_count(move) != 1 || pickups > 2) return LEGALITY_UNKNOWN;
    const piece_table_t &pt = *board.pieces;
    const int to = field_square(move, pickups);
    const bool royal_drop = pt.piece_flags[field_type(move, pickups)] & PF_ROYAL;
    const B to_bit = bb_square<B>(to);
    B lifted = 0;
    if (pickups >= 1) {
        if (pickups == 2 && field_square(move, 1) != to) return LEGALITY_UNKNOWN;
        lifted = bb_square<B>(field_square(move, 0));
        if (pt.piece_flags[field_type(move, 0)] & PF_ROYAL) {
            if (!royal_drop) return LEGALITY_UNKNOWN;
            // The royal piece itself moves: the check test on its new square, move not made.
            const B occupied = (p.occupied & ~lifted) | to_bit;
            const B candidates = p.enemy & ~to_bit & bb_load<B>(move_tables.super_mask[to]);
            B attacked = capture_set(board, p.enemy_side, candidates, occupied);
            if (board.rule_flags & RULE_TABOO) {
                const B facing = candidates & bb_load<B>(board.royal_bb);
                if (facing) attacked |= line_attacks(line_slide, LINE_V, bb_first(facing), occupied);
            }
            return bb_test(attacked, to) ? ILLEGAL : LEGAL;
        }
    }
    if (royal_drop) return LEGALITY_UNKNOWN;
    if (!((lifted | to_bit) & p.watched)) return LEGAL;
    if (lifted & p.legs) return LEGALITY_UNKNOWN;
    const int to_line = line_index(p.royal, to);
    const int from_line = lifted ? line_index(p.royal, field_square(move, 0)) : -1;
    if (from_line < 0 && to_line < 0) return LEGAL;
    const B enemy = p.enemy & ~to_bit;
    const B occupied = (p.occupied & ~lifted) | to_bit;
    // Along the line of the lifted piece sliders and hoppers may open; along the destination's
    // line only a hopper can gain a screen.
    if (from_line >= 0) {
        const unsigned line = 1u << from_line;
        if ((p.sliders[from_line] & enemy) &&
            (line_attacks(line_slide_capture, line, p.royal, occupied) & p.sliders[from_line] & enemy))
            return ILLEGAL;
        if ((p.hoppers[from_line] & enemy) &&
            (line_attacks(line_hop_capture, line, p.royal, occupied) & p.hoppers[from_line] & enemy))
            return ILLEGAL;
    }
    if (to_line >= 0 && to_line != from_line && (p.hoppers[to_line] & enemy) &&
        (line_attacks(line_hop_capture, 1u << to_line, p.royal, occupied) & p.hoppers[to_line] & enemy))
        return ILLEGAL;
    if (from_line >= 0 && (p.long_steppers & enemy)) {
        const B steppers = p.long_steppers & enemy & bb_load<B>(line_through(from_line, p.royal));
        if (steppers && bb_test(capture_set(board, p.enemy_side, steppers, occupied), p.royal))
            return ILLEGAL;
    }
    return LEGAL;
}

// Evaluation attack map of a piece on q, side's, that captures by the descriptor: steppers through
// empty squares, sliders' whole open lines up to the first piece, leaps, and hoppers' squares beyond
// their screen. A union of one set per part of the descriptor.
template <class B> inline B descriptor_attack_map(move_flags_t capture, int q, int side, B occupied) {
    B result = 0;
    if (const int st = stepper_number(capture))
        result |= attack_detail::stepper_reach(bb_square<B>(q), movement.stepper_steps[st], occupied);
    if (slider_lines(capture)) result |= line_attacks(line_slide, slider_lines(capture), q, occupied);
    if (hopper_lines(capture)) result |= line_attacks(line_hop, hopper_lines(capture), q, occupied);
    if (capture & MF_LEAPER) result |= leaper_attacks(capture, q, occupied, side);
    return result;
}

// Evaluation attack map of one piece of type t on q, side's.
template <class B> inline B piece_attack_map(const piece_table_t &pt, int t, int q, int side, B occupied) {
    return descriptor_attack_map(pt.capture_flags[t], q, side, occupied);
}

// Squares a piece on q, side's, that moves by the descriptor could reach quietly, occupied ones
// included (hoppers never move quietly). Also a union of one set per part of the descriptor.
template <class B> inline B descriptor_quiet_reach(move_flags_t move, int q, int side, B occupied) {
    B result = 0;
    if (const int st = stepper_number(move))
        result |= attack_detail::stepper_reach(bb_square<B>(q), movement.stepper_steps[st], occupied);
    if (slider_lines(move)) result |= line_attacks(line_slide, slider_lines(move), q, occupied);
    if (move & MF_LEAPER) result |= leaper_attacks(move, q, occupied, side);
    return result;
}

// The special steps (a pawn's double step) of type t from q, where its zone allows them.
template <class B> inline B special_quiet_reach(const piece_table_t &pt, int t, int q, B occupied) {
    if (const int sp = stepper_number(pt.special_flags[t]))
        if (bb_test(bb_load<B>(pt.special_zone[t]), q))
            return attack_detail::stepper_reach(bb_square<B>(q), movement.stepper_steps[sp], occupied);
    return 0;
}

// Empty squares one piece of type t on q, side's, could move to quietly.
template <class B> inline B piece_quiet_map(const piece_table_t &pt, int t, int q, int side, B occupied) {
    const B reach =
        descriptor_quiet_reach(pt.move_flags[t], q, side, occupied) | special_quiet_reach(pt, t, q, occupied);
    return reach & ~occupied & board_mask<B>();
}

// Evaluation attack map of side's pieces in piece_mask: the union of their piece_attack_map.
template <class B> inline B attack_map(const board_t &board, B piece_mask, int side) {
    const B occupied = bb_load<B>(board.colour_bb[WHITE]) | bb_load<B>(board.colour_bb[BLACK]);
    B result = 0;
    bb_for_each(bb_load<B>(board.colour_bb[side]) & piece_mask, [&](int q) {
        result |= piece_attack_map(*board.pieces, board.piece_on[q], q, side, occupied);
    });
    return result;
}

// Empty squares side's pieces in piece_mask could move to quietly (mobility).
template <class B> inline B quiet_map(const board_t &board, B piece_mask, int side) {
    const B occupied = bb_load<B>(board.colour_bb[WHITE]) | bb_load<B>(board.colour_bb[BLACK]);
    B result = 0;
    bb_for_each(bb_load<B>(board.colour_bb[side]) & piece_mask, [&](int q) {
        result |= piece_quiet_map(*board.pieces, board.piece_on[q], q, side, occupied);
    });
    return result;
}
