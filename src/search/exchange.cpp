#include "search/exchange.h"

#include <algorithm>

#include "board/position.h"
#include "rules/attacks.h"

namespace {

// Material change of a move's fields from White's view.
int white_gain(const piece_table_t &pt, move_t move) {
    int sum = 0;
    const int pickups = pickup_count(move), fields = pickups + drop_count(move);
    for (int i = 0; i < fields; i++) {
        const int value = pt.piece_value[field_type(move, i)];
        const bool white = field_side(move, i) == WHITE;
        sum += (i < pickups) == white ? -value : value;
    }
    return sum;
}

// What the exchange reads of the position after the move: the colour sets with the move's fields
// applied, and the type on a square, which only the move's drops change. Nothing else of the board
// is copied or updated.
template <class B> struct after_move_t {
    const board_t &board;
    move_t move;
    B colour[2];
    B dropped = 0; // the squares of the move's drops

    after_move_t(const board_t &b, move_t m) : board(b), move(m) {
        colour[WHITE] = bb_load<B>(b.colour_bb[WHITE]);
        colour[BLACK] = bb_load<B>(b.colour_bb[BLACK]);
        const int pickups = pickup_count(m), fields = pickups + drop_count(m);
        for (int i = 0; i < fields; i++) colour[field_side(m, i)] ^= bb_square<B>(field_square(m, i));
        for (int i = pickups; i < fields; i++) dropped |= bb_square<B>(field_square(m, i));
    }

    int type_on(int square) const {
        int type = board.piece_on[square];
        if (!bb_test(dropped, square)) return type;
        const int pickups = pickup_count(move), fields = pickups + drop_count(move);
        for (int i = pickups; i < fields; i++)
            if (field_square(move, i) == square) type = field_type(move, i);
        return type;
    }
};

// The nearest and the second-nearest pieces along each line through the exchange square, looked up
// once per line and shared by every attacker on it: a slide or a hop between two occupied squares
// of a line reaches either from the other.
template <class B> struct square_lines_t {
    int square;
    B occupied;
    B slide[4] = {}, hop[4] = {};
    unsigned slide_known = 0, hop_known = 0;

    B slide_on(int l) {
        if (!(slide_known >> l & 1)) {
            slide[l] = line_attacks(line_slide_capture, 1u << l, square, occupied);
            slide_known |= 1u << l;
        }
        return slide[l];
    }
    B hop_on(int l) {
        if (!(hop_known >> l & 1)) {
            hop[l] = line_attacks(line_hop_capture, 1u << l, square, occupied);
            hop_known |= 1u << l;
        }
        return hop[l];
    }
};

// The step word with every direction turned around (N with S, NE with SW, E with W, SE with NW):
// the pieces a stepper reaches the square from are those the reversed stepper reaches from the
// square, as both walk the same squares between them.
constexpr uint32_t reversed_steps(uint32_t step_word) {
    return ((step_word << 12) | (step_word >> 12)) & 0xFFFFFF;
}

// Pieces of the side whose capture movement reaches the square of `lines`: the pieces of a type
// together (the nearest pieces of its lines, those its reversed stepper reaches), leaps one by
// one. A piece the move puts down has its own type, so it is tested alone.
template <class B> B attackers_of(const after_move_t<B> &after, square_lines_t<B> &lines, int of_side) {
    const board_t &board = after.board;
    const piece_table_t &pt = *board.pieces;
    const int square = lines.square;
    const B target = bb_square<B>(square);
    // Slides and hops capture only onto an occupied square.
    const bool target_occupied = lines.occupied & target;
    const B candidates = after.colour[of_side] & bb_load<B>(move_tables.super_mask[square]) & ~target;
    B found = 0;
    auto add_type = [&](int t, B same) {
        const move_flags_t capture = pt.capture_flags[t];
        if (target_occupied) {
            for (unsigned l = 0, lines_of = slider_lines(capture); lines_of >> l; l++)
                if (lines_of >> l & 1) found |= same & lines.slide_on(l);
            for (unsigned l = 0, lines_of = hopper_lines(capture); lines_of >> l; l++)
                if (lines_of >> l & 1) found |= same & lines.hop_on(l);
        }
        if (const int st = stepper_number(capture))
            found |= same & attack_detail::stepper_reach(target, reversed_steps(movement.stepper_steps[st]),
                                                         lines.occupied);
        if (capture & MF_LEAPER)
            bb_for_each(same & ~found, [&](int q) {
                if (leaper_attacks(capture, q, lines.occupied, of_side) & target) found |= bb_square<B>(q);
            });
    };
    bb_for_each(candidates & after.dropped, [&](int q) { add_type(after.type_on(q), bb_square<B>(q)); });
    for (B rest = candidates & ~after.dropped; rest;) {
        const int t = board.piece_on[bb_first(rest)];
        const B same = rest & bb_load<B>(board.piece_bb[t]);
        rest &= ~same;
        add_type(t, same);
    }
    return found;
}

// The exchange on the destination: each side recaptures with its least valuable attacker (first
// in value order, then the lowest square), and the attackers are those of the position after the
// move. Each side's attackers are sorted once into that order, so the recaptures walk two lists.
template <class B> int exchange(const game_t &game, move_t move) {
    const board_t &board = game.board;
    const piece_table_t &pt = *board.pieces;
    const int stm = board.side_to_move;
    const int gain0 = stm == WHITE ? white_gain(pt, move) : -white_gain(pt, move);
    if (pt.piece_value[move_piece(move)] < gain0) return gain0;

    const after_move_t<B> after(board, move);
    const int to = move_to(move);
    int side = (move & MOVE_KEEP_SIDE) ? stm : 1 - stm;
    // Without a recapture the move's own gain stands, whatever the other side could add.
    square_lines_t<B> lines{to, after.colour[WHITE] | after.colour[BLACK]};
    const B recapturers = attackers_of<B>(after, lines, side);
    if (!recapturers) return gain0;
    const B attackers = recapturers | attackers_of<B>(after, lines, 1 - side);

    int rank[MAX_PIECE_TYPES];
    for (int i = 0; i < pt.piece_count; i++) rank[pt.value_order[i]] = i;
    // Per side, ascending keys rank << 11 | type << 7 | square: the order in which it recaptures.
    int keys[2][MAX_SQUARES], count[2] = {0, 0};
    for (int x = WHITE; x <= BLACK; x++) {
        bb_for_each(attackers & after.colour[x], [&](int q) {
            const int t = after.type_on(q);
            const int key = (rank[t] << 11) | (t << 7) | q;
            int j = count[x]++;
            for (; j > 0 && keys[x][j - 1] > key; j--) keys[x][j] = keys[x][j - 1];
            keys[x][j] = key;
        });
    }

    int gain[MAX_SQUARES + 2];
    gain[0] = gain0;
    gain[1] = pt.piece_value[after.type_on(to)] - gain[0];
    int d = 1, next[2] = {0, 0};
    while (next[side] < count[side] && d <= MAX_SQUARES) {
        const int mover = keys[side][next[side]++] >> 7 & 15;
        side = 1 - side;
        d++;
        gain[d] = pt.piece_value[mover] - gain[d - 1];
    }
    for (int i = d - 1; i >= 1; i--) gain[i - 1] = -std::max(-gain[i - 1], gain[i]);
    return gain[0];
}

} // namespace

int static_exchange(const game_t &game, move_t move) {
    return game.board.wide ? exchange<u128>(game, move) : exchange<uint64_t>(game, move);
}
