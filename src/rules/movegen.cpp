// The move generator: one pass over the piece types of the side to move, steppers shifted as whole
// sets, lines and leaps looked up per piece, in the fixed order drops, stepper moves, special
// moves, stepper captures, castling, line and leap moves, line and leap captures.
#include "rules/movegen.h"

#include <bit>

#include "board/position.h"
#include "pieces/move_tables.h"
#include "pieces/movement.h"
#include "rules/attacks.h"

namespace {

// A promotion limit of this value means "no limit".
constexpr int UNLIMITED = 128;

// A full list takes no more moves: the list is never written past its end.
inline void append(move_list_t &list, move_t move) {
    if (list.count < MOVE_LIST_CAPACITY) list.moves[list.count++] = move;
}

// What one generate_set call works with.
template <class B> struct generator_t {
    move_list_t &list;
    const board_t &board;
    const piece_table_t &pt;
    int side;
    B own, opp, empty, to_mask;
    // The destinations a quiet move and a capture may have: a kind of move with none is skipped.
    B quiet_to, capture_to;
};

// A stepper move (victim_square < 0: quiet) under the promotion rule: outside the zone, or for a
// type with nothing to promote to, the plain move; inside it one move per choice still within its
// limit, then the plain move where the zone is optional.
template <class B>
void emit_stepper_move(const generator_t<B> &g, int type, int from, int to, int victim_square) {
    const piece_table_t &pt = g.pt;
    const int side = g.side;
    const bool capture = victim_square >= 0;
    auto emit = [&](int drop_type, move_t flags) {
        move_builder_t m;
        m.pickup(type, side, from);
        if (capture) m.pickup(g.board.piece_on[victim_square], 1 - side, victim_square);
        append(g.list, m.drop(drop_type, side, to).flags(flags).done());
    };
    const move_t plain_flags = !capture && (pt.piece_flags[type] & PF_IRREVERSIBLE) ? MOVE_IRREVERSIBLE : 0;
    const unsigned choices = pt.promotion_choices[type];
    if (!choices || !bb_test(bb_load<B>(pt.promotion_zone[type]), to)) {
        emit(type, plain_flags);
        return;
    }
    for (unsigned c = choices; c; c &= c - 1) {
        const int u = std::countr_zero(c);
        const int limit = pt.max_count[u][side];
        if (limit != UNLIMITED && bb_count(bb_load<B>(g.board.piece_bb[u]) & g.own) >= limit) continue;
        emit(u, 0);
    }
    if (bb_test(bb_load<B>(pt.optional_promotion_zone[type]), to)) emit(type, plain_flags);
}

template <class B> void generate_drops(const generator_t<B> &g, bool &had_pieces_in_hand) {
    const board_t &board = g.board;
    const B targets = g.to_mask & g.empty & bb_load<B>(board.drop_zone[g.side]);
    for (int t = 0; t < g.pt.piece_count; t++) {
        if (!board.holdings[t][g.side]) continue;
        had_pieces_in_hand = true;
        bb_for_each(targets & bb_load<B>(g.pt.piece_drop_zone[t]), [&](int q) {
            append(g.list, move_builder_t{}.drop(t, g.side, q).holding(t, g.side, -1).done());
        });
    }
}

// Calls f(d, n) for each direction d of a step word whose count n is not 0, in direction order.
template <class F> inline void for_each_step(uint32_t steps, F &&f) {
    for (uint32_t rest = steps & 0xFFFFFF; rest;) {
        const int d = std::countr_zero(rest) / 3;
        f(d, step_count(steps, d));
        rest &= ~(7u << 3 * d);
    }
}

// Quiet steps: 1..n single steps through empty squares, all pieces of the type at once.
template <class B> void generate_stepper_moves(const generator_t<B> &g, int type, B pieces, uint32_t steps) {
    for_each_step(steps, [&](int d, int n) {
        const int offset = geometry.direction_offset[d];
        B x = pieces;
        for (int k = 1; k <= n && x; k++) {
            x = bb_step(x, d) & g.empty;
            bb_for_each(x & g.to_mask, [&](int q) { emit_stepper_move(g, type, q - k * offset, q, -1); });
        }
    });
}

// Special (initial) steps: the move lands exactly n steps away, every square on the way empty. One
// that lands in the promotion zone promotes as a single step there does, and gives no en passant.
template <class B> void generate_special_moves(const generator_t<B> &g, int type, B pieces, uint32_t steps) {
    const uint8_t flags = g.pt.piece_flags[type];
    const move_t move_flags =
        (flags & PF_SET_EP ? MOVE_DOUBLE_STEP : 0) | (flags & PF_IRREVERSIBLE ? MOVE_IRREVERSIBLE : 0);
    const B promoting = g.pt.promotion_choices[type] ? bb_load<B>(g.pt.promotion_zone[type]) : B{};
    for_each_step(steps, [&](int d, int n) {
        const int offset = geometry.direction_offset[d];
        B x = pieces;
        for (int k = 0; k < n; k++) x = bb_step(x, d) & g.empty;
        bb_for_each(x & g.to_mask, [&](int q) {
            if (bb_test(promoting, q)) return emit_stepper_move(g, type, q - n * offset, q, -1);
            append(g.list, move_builder_t{}
                               .pickup(type, g.side, q - n * offset)
                               .drop(type, g.side, q)
                               .flags(move_flags)
                               .done());
        });
    });
}

// Stepper captures: steps continue through empty squares and capture on the first occupied one; a type that
// takes en passant also targets the square a double step has just passed.
template <class B>
void generate_stepper_captures(const generator_t<B> &g, int type, B pieces, uint32_t steps) {
    const board_t &board = g.board;
    B targets = g.opp;
    const int ep = board.ep_square;
    const bool en_passant = (g.pt.piece_flags[type] & PF_TAKE_EP) && ep != 0 && bb_test(g.empty, ep) &&
                            bb_test(g.opp, board.ep_victim);
    if (en_passant) targets |= bb_square<B>(ep);
    if (!(targets & g.to_mask)) return;
    for_each_step(steps, [&](int d, int n) {
        const int offset = geometry.direction_offset[d];
        B x = pieces;
        for (int k = 1; k <= n && x; k++) {
            x = bb_step(x, d);
            bb_for_each(x & targets & g.to_mask, [&](int q) {
                const int victim = en_passant && q == ep ? board.ep_victim : q;
                emit_stepper_move(g, type, q - k * offset, q, victim);
            });
            x &= g.empty;
        }
    });
}

// Castling, towards the last file (wing 1) first. The king must stand on its own origin square and
// the partner on the other one: an unmoved piece of another kind there gives no castling.
template <class B> void generate_castling(const generator_t<B> &g, int type, B pieces) {
    const board_t &board = g.board;
    const int side = g.side;
    const B unmoved = bb_load<B>(board.unmoved_bb);
    for (int k = 1; k >= 0; k--) {
        const B origin = bb_load<B>(geometry.castle_origin[k][side]);
        const B king = origin & pieces;
        const B partner = origin & ~king;
        if (!king || !partner || (origin & ~unmoved) || (partner & ~g.own) || bb_count(origin) != 2) continue;
        const B must_be_empty = bb_load<B>(geometry.castle_empty[k][side]);
        if (must_be_empty && ((must_be_empty & ~g.empty) || !(must_be_empty & g.to_mask))) continue;
        const B path = bb_load<B>(geometry.castle_king_path[k][side]);
        if (path) {
            const B attackers = attack_detail::super_mask_of(path);
            if (attacks_by(board, 1 - side, attackers, path) & path) continue;
        }
        const int king_square = bb_first(king), rook_square = bb_first(partner);
        const int rook_type = board.piece_on[rook_square];
        const int king_to = geometry.castle_king_to[side + 2 * k];
        const int rook_to = k == 1 ? king_to - 1 : king_to + 1;
        append(g.list, move_builder_t{}
                           .pickup(type, side, king_square)
                           .pickup(rook_type, side, rook_square)
                           .drop(type, side, king_to)
                           .drop(rook_type, side, rook_to)
                           .flags(MOVE_IRREVERSIBLE)
                           .done());
    }
}

// The capture set may reuse the movement set when it would come out the same: equal slider lines,
// equal leap part and no hoppers (hops are never part of the movement set).
constexpr bool captures_as_moves(move_flags_t moving, move_flags_t capture) {
    return (moving & MF_SLIDER_LINES) == (capture & MF_SLIDER_LINES) && !(capture & MF_HOPPER_LINES) &&
           (moving & MF_LEAP_PART) == (capture & MF_LEAP_PART);
}

// Lines and leaps, per piece: quiet moves onto the empty squares of the movement set, then captures onto
// the enemy squares of the capture set. Captures use the capture descriptor's own leap part, as
// the attack test does, so that what attacks a square is exactly what may capture on it.
template <class B> void generate_line_leap_moves(const generator_t<B> &g, int type, B pieces) {
    const piece_table_t &pt = g.pt;
    const board_t &board = g.board;
    const int side = g.side;
    const move_flags_t capture = pt.capture_flags[type];
    const B special_zone = bb_load<B>(pt.special_zone[type]);
    const B occupied = g.own | g.opp;
    const bool plain_reuse = captures_as_moves(pt.move_flags[type], capture);
    const bool special_reuse = captures_as_moves(pt.special_flags[type], capture);
    bb_for_each(pieces, [&](int q) {
        const bool special = bb_test(special_zone, q);
        const move_flags_t moving = special ? pt.special_flags[type] : pt.move_flags[type];
        const bool reuse = special ? special_reuse : plain_reuse;
        B moves = 0;
        if (g.quiet_to || reuse) {
            // Without quiet destinations only the pieces a slide reaches are wanted.
            if (slider_lines(moving))
                moves |= line_attacks(g.quiet_to ? line_slide : line_slide_capture, slider_lines(moving), q,
                                      occupied);
            if (moving & MF_LEAPER) moves |= leaper_attacks(moving, q, occupied, side);
        }
        B captures = moves;
        if (!reuse) {
            captures = 0;
            if (g.capture_to) {
                if (slider_lines(capture))
                    captures |= line_attacks(line_slide_capture, slider_lines(capture), q, occupied);
                if (hopper_lines(capture))
                    captures |= line_attacks(line_hop_capture, hopper_lines(capture), q, occupied);
                if (capture & MF_LEAPER) captures |= leaper_attacks(capture, q, occupied, side);
            }
        }
        bb_for_each(moves & g.quiet_to, [&](int to) {
            append(g.list, move_builder_t{}.pickup(type, side, q).drop(type, side, to).done());
        });
        bb_for_each(captures & g.capture_to, [&](int to) {
            append(g.list, move_builder_t{}
                               .pickup(type, side, q)
                               .pickup(board.piece_on[to], 1 - side, to)
                               .drop(type, side, to)
                               .done());
        });
    });
}

constexpr move_flags_t LINE_OR_LEAP = MF_SLIDER_LINES | MF_HOPPER_LINES | MF_LEAPER;

template <class B> void generate_type(const generator_t<B> &g, int type, B pieces) {
    const piece_table_t &pt = g.pt;
    if (g.quiet_to) {
        if (const int st = stepper_number(pt.move_flags[type]))
            generate_stepper_moves(g, type, pieces, movement.stepper_steps[st]);
        if (const int sp = stepper_number(pt.special_flags[type])) {
            const B in_zone = pieces & bb_load<B>(pt.special_zone[type]);
            if (in_zone) generate_special_moves(g, type, in_zone, movement.stepper_steps[sp]);
        }
    }
    if (const int sc = stepper_number(pt.capture_flags[type]))
        generate_stepper_captures(g, type, pieces, movement.stepper_steps[sc]);
    if (pt.piece_flags[type] & PF_CASTLE) generate_castling(g, type, pieces);
    if ((g.quiet_to || g.capture_to) &&
        ((pt.move_flags[type] | pt.capture_flags[type] | pt.special_flags[type]) & LINE_OR_LEAP))
        generate_line_leap_moves(g, type, pieces);
}

// Squares that can matter against a check: every line and leap through a royal square. Three
// kinds of evasion land elsewhere and widen the set: a hopper's screen may step anywhere off the
// line, an en-passant capture lands behind its victim, and a new royal piece (promoted or
// dropped) ends the check when the side is only in check with all of its royal pieces attacked.
template <class B> B evasion_mask(const board_t &board, int side) {
    const B royal = bb_load<B>(board.royal_bb) & bb_load<B>(board.colour_bb[side]);
    if (!royal) return bb_all<B>();
    const piece_table_t &pt = *board.pieces;
    const B own = bb_load<B>(board.colour_bb[side]), enemy = bb_load<B>(board.colour_bb[1 - side]);
    unsigned royal_types = 0;
    for (int t = 0; t < pt.piece_count; t++)
        if (pt.piece_flags[t] & PF_ROYAL) royal_types |= 1u << t;
    B mask = attack_detail::super_mask_of(royal);
    for (int t = 0; t < pt.piece_count; t++) {
        const B pieces = bb_load<B>(board.piece_bb[t]);
        if (hopper_lines(pt.capture_flags[t]) && (pieces & enemy)) return bb_all<B>();
        if ((royal_types >> t & 1) && board.has_holdings && board.holdings[t][side]) return bb_all<B>();
        if ((pt.promotion_choices[t] & royal_types) && (pieces & own))
            mask |= bb_load<B>(pt.promotion_zone[t]);
    }
    if (board.ep_square) mask |= bb_square<B>(board.ep_square);
    return mask;
}

// The destinations generate_moves gives moves to.
template <class B> B move_destinations(const board_t &board, int side) {
    return board.in_check ? evasion_mask<B>(board, side) : bb_all<B>();
}

} // namespace

template <class B>
void generate_set(move_list_t &list, const board_t &board, B from_mask, B to_mask, int side) {
    const B own = bb_load<B>(board.colour_bb[side]), opp = bb_load<B>(board.colour_bb[1 - side]);
    const B empty = ~(own | opp) & board_mask<B>();
    const generator_t<B> g{list,  board,   *board.pieces,   side,         own, opp,
                           empty, to_mask, to_mask & empty, to_mask & opp};

    if (board.has_holdings) {
        bool had_pieces_in_hand = false;
        generate_drops(g, had_pieces_in_hand);
        if (had_pieces_in_hand && (board.rule_flags & RULE_DROPS_FIRST)) return;
    }
    // Types in the scan order of their first piece.
    for (B rest = from_mask & own; rest;) {
        const int type = board.piece_on[bb_first(rest)];
        const B all_of_type = bb_load<B>(board.piece_bb[type]);
        generate_type(g, type, rest & all_of_type);
        rest &= ~all_of_type;
    }
}

template <class B> void generate_moves(move_list_t &list, const board_t &board, int side) {
    list.count = 0;
    generate_set<B>(list, board, bb_all<B>(), move_destinations<B>(board, side), side);
}

template <class B> bool generates_move(move_list_t &scratch, const board_t &board, int side, move_t move) {
    B movers = 0;
    for (int i = 0; i < pickup_count(move); i++) movers |= bb_square<B>(field_square(move, i));
    scratch.count = 0;
    generate_set<B>(scratch, board, movers & bb_load<B>(board.colour_bb[side]),
                    move_destinations<B>(board, side), side);
    for (int i = 0; i < scratch.count; i++)
        if (scratch.moves[i] == move) return true;
    return false;
}

template <class B> void generate_captures(move_list_t &list, const board_t &board, int side) {
    list.count = 0;
    const B own = bb_load<B>(board.colour_bb[side]), opp = bb_load<B>(board.colour_bb[1 - side]);
    generate_set<B>(list, board, bb_all<B>(), opp, side);
    const piece_table_t &pt = *board.pieces;
    for (int u = 0; u < pt.piece_count; u++) {
        const B zone = bb_load<B>(pt.promotion_zone[u]);
        const B pieces = bb_load<B>(board.piece_bb[u]) & own;
        if (zone && pieces) generate_set<B>(list, board, pieces, zone & ~opp, side);
    }
}

template <class B> void generate_legal_moves(game_t &game, move_list_t &list) {
    board_t &board = game.board;
    const int side = board.side_to_move;
    const bool in_check = board.in_check;
    generate_moves<B>(list, board, side);
    // The flag may be stale here (make_move clears it), so the probe asks afresh.
    const legality_probe_t<B> probe = make_legality_probe<B>(board, side, in_check_test<B>(board, side));
    int kept = 0;
    for (int i = 0; i < list.count; i++) {
        const legality_t known = probe_legality(probe, board, list.moves[i]);
        bool legal = known == LEGAL;
        if (known == LEGALITY_UNKNOWN) {
            make_move<B>(game, list.moves[i]);
            legal = !in_check_test<B>(board, side);
            unmake_move<B>(game);
        }
        if (legal) list.moves[kept++] = list.moves[i];
    }
    list.count = kept;
    board.in_check = in_check;
}

template void generate_set<uint64_t>(move_list_t &, const board_t &, uint64_t, uint64_t, int);
template void generate_set<u128>(move_list_t &, const board_t &, u128, u128, int);
template void generate_moves<uint64_t>(move_list_t &, const board_t &, int);
template void generate_moves<u128>(move_list_t &, const board_t &, int);
template bool generates_move<uint64_t>(move_list_t &, const board_t &, int, move_t);
template bool generates_move<u128>(move_list_t &, const board_t &, int, move_t);
template void generate_captures<uint64_t>(move_list_t &, const board_t &, int);
template void generate_captures<u128>(move_list_t &, const board_t &, int);
template void generate_legal_moves<uint64_t>(game_t &, move_list_t &);
template void generate_legal_moves<u128>(game_t &, move_list_t &);

void generate_set(move_list_t &list, const board_t &board, bb_slot_t from_mask, bb_slot_t to_mask, int side) {
    if (board.wide)
        generate_set<u128>(list, board, from_mask, to_mask, side);
    else
        generate_set<uint64_t>(list, board, bb_load<uint64_t>(from_mask), bb_load<uint64_t>(to_mask), side);
}

void generate_moves(move_list_t &list, const board_t &board, int side) {
    board.wide ? generate_moves<u128>(list, board, side) : generate_moves<uint64_t>(list, board, side);
}

void generate_captures(move_list_t &list, const board_t &board, int side) {
    board.wide ? generate_captures<u128>(list, board, side) : generate_captures<uint64_t>(list, board, side);
}

void generate_legal_moves(game_t &game, move_list_t &list) {
    game.board.wide ? generate_legal_moves<u128>(game, list) : generate_legal_moves<uint64_t>(game, list);
}
