// Which squares a side attacks, and whether a side is in check: a side with royal pieces is in
// check when every one of them is attacked. Templates over the bitboard type, inlined by the search.
#pragma once

#include <bit>

#include "board/game.h"
#include "pieces/move_tables.h"
#include "pieces/movement.h"

namespace attack_detail {

// Squares 1..n steps from the pieces of X along each direction of the step word, a ray ending at
// its first square in `stop` (that square included).
template <class B> inline B stepper_reach(B from, uint32_t step_word, B stop) {
    B result = 0;
    const B board = board_mask<B>();
    // Only the directions with steps: most steppers (pawns, kings) use few of the eight.
    for (uint32_t w = step_word & 0xFFFFFF; w;) {
        const int d = std::countr_zero(w) / 3;
        w &= ~(7u << (3 * d));
        B x = from;
        for (int k = step_count(step_word, d); k > 0 && x; k--) {
            x = bb_step(x, d) & board;
            result |= x;
            x &= ~stop;
        }
    }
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

// Evaluation attack map of side's pieces in piece_mask: steppers through empty squares, sliders'
// whole open lines up to the first piece, leaps, and hoppers' squares beyond their screen.
template <class B> inline B attack_map(const board_t &board, B piece_mask, int side) {
    using namespace attack_detail;
    const piece_table_t &pt = *board.pieces;
    const B occupied = bb_load<B>(board.colour_bb[WHITE]) | bb_load<B>(board.colour_bb[BLACK]);
    B result = 0;
    for_each_type_group(board, bb_load<B>(board.colour_bb[side]) & piece_mask, [&](int t, B same) {
        const move_flags_t capture = pt.capture_flags[t];
        if (const int st = stepper_number(capture))
            result |= stepper_reach(same, movement.stepper_steps[st], occupied);
        bb_for_each(same, [&](int q) {
            if (slider_lines(capture)) result |= line_attacks(line_slide, slider_lines(capture), q, occupied);
            if (hopper_lines(capture)) result |= line_attacks(line_hop, hopper_lines(capture), q, occupied);
            if (capture & MF_LEAPER) result |= leaper_attacks(capture, q, occupied, side);
        });
    });
    return result;
}

// Empty squares side's pieces in piece_mask could move to quietly (mobility).
template <class B> inline B quiet_map(const board_t &board, B piece_mask, int side) {
    using namespace attack_detail;
    const piece_table_t &pt = *board.pieces;
    const B occupied = bb_load<B>(board.colour_bb[WHITE]) | bb_load<B>(board.colour_bb[BLACK]);
    B result = 0;
    for_each_type_group(board, bb_load<B>(board.colour_bb[side]) & piece_mask, [&](int t, B same) {
        const move_flags_t move = pt.move_flags[t];
        if (const int st = stepper_number(move))
            result |= stepper_reach(same, movement.stepper_steps[st], occupied);
        if (const int sp = stepper_number(pt.special_flags[t])) {
            const B in_zone = same & bb_load<B>(pt.special_zone[t]);
            if (in_zone) result |= stepper_reach(in_zone, movement.stepper_steps[sp], occupied);
        }
        bb_for_each(same, [&](int q) {
            if (slider_lines(move)) result |= line_attacks(line_slide, slider_lines(move), q, occupied);
            if (move & MF_LEAPER) result |= leaper_attacks(move, q, occupied, side);
        });
    });
    return result & ~occupied & board_mask<B>();
}
