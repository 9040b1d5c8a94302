// The naive generator: a square array, rays walked one square at a time, every enemy piece asked
// whether it could capture a royal piece.
#include "rules/reference_movegen.h"

#include <algorithm>
#include <array>

#include "board/geometry.h"
#include "pieces/movement.h"

namespace {

// Stands for both no type and no side. Type numbers index the piece tables from 0 and sides are 0
// and 1, so -1 collides with neither.
constexpr int EMPTY = -1;
// Both arrays are indexed by the DIR_ constants and by the plain 0 to 7 loops that pass the same d
// to step_count, so their order has to agree with both.
constexpr int DF[8] = {0, 1, 1, 1, 0, -1, -1, -1}; // N, NE, E, SE, S, SW, W, NW
constexpr int DR[8] = {1, 1, 0, -1, -1, -1, 0, 1};

// A default cell is an empty square; after_move relies on this when it assigns {} to clear one.
struct cell_t {
    int type = EMPTY, side = EMPTY;
};

// Neither method checks its index, so a -1 from step_from has to be caught before it gets here.
struct squares_t {
    std::array<cell_t, MAX_SQUARES> cell;
    bool empty(int s) const { return cell[s].type == EMPTY; }
    bool holds(int s, int side) const { return cell[s].type != EMPTY && cell[s].side == side; }
};

// The size is read from the shared geometry on each call, so the same code serves boards of
// different widths. Squares are numbered rank by rank, file + rank * files.
int files() { return geometry.board_files; }
int ranks() { return geometry.board_ranks; }
int square_count() { return files() * ranks(); }
bool in(const u128 &set, int s) { return (set >> s & 1) != 0; }

// The square k steps from s in direction d, or -1 off the board.
int step_from(int s, int d, int k = 1) {
    // File and rank are moved separately so that a ray cannot wrap round the edge. On an 8-file
    // board, square 7 stepped east gives file 8 and returns -1, where adding 1 to the index would
    // land on square 8 of the next rank.
    const int f = s % files() + k * DF[d], r = s / files() + k * DR[d];
    return f < 0 || f >= files() || r < 0 || r >= ranks() ? -1 : f + r * files();
}

// The two directions of each slider line bit: H along ranks, V along files, D and A diagonals.
std::vector<int> line_directions(unsigned lines) {
    // Row i belongs to bit i of lines. A value of 5 has bits 0 and 2 set and yields E, W, NE, SW;
    // a value of 0 yields no directions, so the callers' loops do nothing.
    static constexpr int pairs[4][2] = {{DIR_E, DIR_W}, {DIR_N, DIR_S}, {DIR_NE, DIR_SW}, {DIR_NW, DIR_SE}};
    std::vector<int> dirs;
    for (int i = 0; i < 4; i++)
        if (lines >> i & 1) {
            dirs.push_back(pairs[i][0]);
            dirs.push_back(pairs[i][1]);
        }
    return dirs;
}

std::vector<int> squares_of(u128 set) {
    std::vector<int> out;
    // Squares come out in ascending order, and bits at or above square_count() are ignored.
    for (int s = 0; s < square_count(); s++)
        if (in(set, s)) out.push_back(s);
    return out;
}

// A leap's destinations from the leaper tables: the first leap, then (two-stage) the second leap
// from every empty first-stage square, then the mask.
std::vector<int> leap_targets(const squares_t &b, move_flags_t flags, int s, int side) {
    // Black's own table serves just the first leap of an asymmetric piece. The second leap and the
    // mask below read the common table for both sides.
    const auto &first =
        (flags & MF_ASYMMETRIC) && side == BLACK ? movement.leaper_table_black : movement.leaper_table;
    u128 set = first[first_leaper(flags)][s];
    // squares_of(set) is evaluated once, before the loop adds to set, so second-stage squares are
    // not leapt from again. First-stage squares stay in the set as destinations unless the mask,
    // which is centred on s, removes them.
    if (flags & MF_TWO_STAGE)
        for (int t : squares_of(set))
            if (b.empty(t)) set |= movement.leaper_table[second_leaper(flags)][t];
    if (flags & MF_MASKED) set &= movement.leaper_table[mask_leaper(flags)][s];
    return squares_of(set);
}

// Squares a piece on s could capture on: first piece within n steps, first piece along a slider
// line, the piece beyond exactly one screen along a hopper line, any leap destination.
std::vector<int> capture_targets(const squares_t &b, move_flags_t capture, int s, int side) {
    std::vector<int> out;
    // A stepper number of 0 means the piece has no stepper part. The breaks below end one
    // direction and leave the others to be walked.
    if (const int st = stepper_number(capture))
        for (int d = 0; d < 8; d++)
            for (int k = 1; k <= step_count(movement.stepper_steps[st], d); k++) {
                const int t = step_from(s, d, k);
                if (t < 0) break;
                // A piece of either side ends the walk and is reported. Callers that want captures
                // filter the result with holds(t, 1 - side).
                if (!b.empty(t)) {
                    out.push_back(t);
                    break;
                }
            }
    for (int d : line_directions(slider_lines(capture)))
        for (int t = step_from(s, d); t >= 0; t = step_from(t, d))
            if (!b.empty(t)) {
                out.push_back(t);
                break;
            }
    // The first piece met, of either side, becomes the screen and the second is the target. With
    // pieces three and six steps away, the third step sets screen and the sixth is pushed; a line
    // with a single piece on it gives nothing.
    for (int d : line_directions(hopper_lines(capture))) {
        bool screen = false;
        for (int t = step_from(s, d); t >= 0; t = step_from(t, d)) {
            if (b.empty(t)) continue;
            if (screen) {
                out.push_back(t);
                break;
            }
            screen = true;
        }
    }
    // Leap destinations are added whether occupied or not, unlike the targets of the other three
    // kinds, which are occupied squares.
    if (capture & MF_LEAPER)
        for (int t : leap_targets(b, capture, s, side)) out.push_back(t);
    return out;
}

// Builds the full capture targets of each attacking piece and looks for target among them.
// Steppers, sliders and hoppers report occupied squares alone, so an empty target would be missed
// by them; path_attacked fills its squares first for that reason.
bool attacked_by(const squares_t &b, const piece_table_t &pt, int target, int attacker) {
    for (int s = 0; s < square_count(); s++) {
        if (!b.holds(s, attacker)) continue;
        for (int t : capture_targets(b, pt.capture_flags[b.cell[s].type], s, attacker))
            if (t == target) return true;
    }
    return false;
}

// Every royal piece of side attacked; under taboo, a royal piece facing an enemy royal piece on an
// open file counts as attacked.
bool in_check(const squares_t &b, const piece_table_t &pt, uint32_t rule_flags, int side) {
    std::vector<int> royal, enemy_royal;
    for (int s = 0; s < square_count(); s++)
        if (b.cell[s].type != EMPTY && (pt.piece_flags[b.cell[s].type] & PF_ROYAL))
            (b.cell[s].side == side ? royal : enemy_royal).push_back(s);
    // A side with no royal piece cannot be in check, so none of its moves is rejected. Without
    // this line the loop would be skipped and the answer would be true.
    if (royal.empty()) return false;
    for (int r : royal) {
        bool attacked = attacked_by(b, pt, r, 1 - side);
        if (rule_flags & RULE_TABOO)
            for (int e : enemy_royal) {
                if (e % files() != r % files()) continue;
                // On one file a higher square number means a higher rank, so comparing the indices
                // gives the direction from r to e.
                const int d = e > r ? DIR_N : DIR_S;
                int t = step_from(r, d);
                while (t >= 0 && t != e && b.empty(t)) t = step_from(t, d);
                // The walk stops at the first piece or off the board. Ending on e means that
                // nothing stands between the two royal pieces.
                attacked = attacked || t == e;
            }
        // One royal piece that is not attacked is enough to answer no; with two royal pieces, both
        // must be attacked.
        if (!attacked) return false;
    }
    return true;
}

squares_t squares_from(const board_t &board) {
    squares_t b;
    for (int s = 0; s < square_count(); s++) {
        // The colour bitboards decide whether a square is occupied, so piece_on is read just where
        // a colour bit is set.
        for (int side = 0; side < 2; side++)
            if (in(board.colour_bb[side], s)) b.cell[s] = {board.piece_on[s], side};
    }
    return b;
}

// Works on its own copy of the squares. A move word lists its pickups before its drops, and
// clearing them all first matters when a piece lands where another was picked up, as in a capture
// or a castling whose squares overlap. Holdings are left out because check depends on the board
// alone.
squares_t after_move(squares_t b, move_t m) {
    const int pickups = pickup_count(m), fields = pickups + drop_count(m);
    for (int i = 0; i < pickups; i++) b.cell[field_square(m, i)] = {};
    for (int i = pickups; i < fields; i++) b.cell[field_square(m, i)] = {field_type(m, i), field_side(m, i)};
    return b;
}

// Collects the moves of one side. The squares in b are a fixed snapshot, and each method appends
// to moves without playing anything, so every piece is examined in the same position. The members
// are initialised by position in reference_pseudo_moves, so their order matters.
struct generator_t {
    const game_t &game;
    const board_t &board;
    const piece_table_t &pt;
    const squares_t b;
    const int side;
    std::vector<move_t> moves;

    // Counts pieces on the board, not those in hand; each comparison adds 0 or 1.
    int count_own(int type) const {
        int n = 0;
        for (int s = 0; s < square_count(); s++) n += b.holds(s, side) && b.cell[s].type == type;
        return n;
    }

    // A negative victim means no capture. The victim's type is looked up in the snapshot, and it
    // is picked up after the mover.
    void emit_plain(int type, int from, int to, int victim) {
        move_builder_t m;
        m.pickup(type, side, from);
        if (victim >= 0) m.pickup(b.cell[victim].type, 1 - side, victim);
        m.drop(type, side, to);
        moves.push_back(m.done());
    }

    // A stepper move under the promotion rules.
    void emit_step(int type, int from, int to, int victim) {
        // A capture does not get the flag, even when the piece type carries PF_IRREVERSIBLE.
        const bool irreversible = victim < 0 && (pt.piece_flags[type] & PF_IRREVERSIBLE);
        // The victim's square is passed apart from to because in an en passant capture the two
        // differ.
        auto build = [&](int drop_type, move_t flags) {
            move_builder_t m;
            m.pickup(type, side, from);
            if (victim >= 0) m.pickup(b.cell[victim].type, 1 - side, victim);
            moves.push_back(m.drop(drop_type, side, to).flags(flags).done());
        };
        const unsigned choices = pt.promotion_choices[type];
        // With no promotion choices, or outside the promotion zone, there is exactly one move and
        // the piece keeps its type.
        if (!choices || !in(pt.promotion_zone[type], to)) {
            build(type, irreversible ? MOVE_IRREVERSIBLE : 0);
            return;
        }
        for (int u = 0; u < MAX_PIECE_TYPES; u++) {
            if (!(choices >> u & 1)) continue;
            // A limit of 128 skips the count. Otherwise a type already at its limit is left out:
            // with a limit of 2 and two such pieces on the board, no promotion to it is made.
            if (pt.max_count[u][side] != 128 && count_own(u) >= pt.max_count[u][side]) continue;
            build(u, 0);
        }
        // In the optional zone, staying unpromoted is one more move. Elsewhere in the promotion
        // zone it is not offered, so if every choice is at its limit the step yields no move.
        if (in(pt.optional_promotion_zone[type], to)) build(type, irreversible ? MOVE_IRREVERSIBLE : 0);
    }

    void steps(int type, int s) {
        if (const int st = stepper_number(pt.move_flags[type]))
            for (int d = 0; d < 8; d++)
                for (int k = 1; k <= step_count(movement.stepper_steps[st], d); k++) {
                    const int t = step_from(s, d, k);
                    if (t < 0 || !b.empty(t)) break;
                    emit_step(type, s, t, -1);
                }
        // The special stepper adds to the ordinary steps and works just from squares in the
        // special zone.
        if (const int sp = stepper_number(pt.special_flags[type]); sp && in(pt.special_zone[type], s))
            for (int d = 0; d < 8; d++) {
                const int n = step_count(movement.stepper_steps[sp], d);
                if (!n) continue;
                int t = s;
                // The full distance n has to be walked over empty squares, and just the last
                // square becomes a move. For n = 2 a piece on either the first or the second
                // square sets t to -1 and drops the direction.
                for (int k = 0; k < n && t >= 0; k++) {
                    t = step_from(t, d);
                    if (t >= 0 && !b.empty(t)) t = -1;
                }
                if (t < 0) continue;
                if (pt.promotion_choices[type] && in(pt.promotion_zone[type], t)) {
                    emit_step(type, s, t, -1);
                    continue;
                }
                const uint8_t f = pt.piece_flags[type];
                move_builder_t m;
                m.pickup(type, side, s).drop(type, side, t);
                m.flags((f & PF_SET_EP ? MOVE_DOUBLE_STEP : 0) |
                        (f & PF_IRREVERSIBLE ? MOVE_IRREVERSIBLE : 0));
                moves.push_back(m.done());
            }
        if (const int sc = stepper_number(pt.capture_flags[type])) {
            const int ep = board.ep_square;
            // An ep_square of 0 means there is none. The target has to be empty and an enemy piece
            // has to stand on ep_victim, a separate square.
            const bool en_passant = (pt.piece_flags[type] & PF_TAKE_EP) && ep != 0 && b.empty(ep) &&
                                    b.holds(board.ep_victim, 1 - side);
            for (int d = 0; d < 8; d++)
                for (int k = 1; k <= step_count(movement.stepper_steps[sc], d); k++) {
                    const int t = step_from(s, d, k);
                    if (t < 0) break;
                    if (!b.empty(t)) {
                        if (b.holds(t, 1 - side)) emit_step(type, s, t, t);
                        break;
                    }
                    // The step lands on the empty ep square while the piece on ep_victim is picked
                    // up.
                    if (en_passant && t == ep) emit_step(type, s, t, board.ep_victim);
                }
        }
    }

    bool path_attacked(u128 path) {
        squares_t filled = b;
        for (int s : squares_of(path))
            if (filled.empty(s)) filled.cell[s] = {0, side};
        for (int s : squares_of(path))
            if (attacked_by(filled, pt, s, 1 - side)) return true;
        return false;
    }

    void castlings(int type, int s) {
        if (!(pt.piece_flags[type] & PF_CASTLE)) return;
        for (int k = 1; k >= 0; k--) {
            const std::vector<int> origin = squares_of(geometry.castle_origin[k][side]);
            // The origin set must hold two squares, one of them s; the other is then the partner's
            // square, whichever of the two is lower.
            if (origin.size() != 2 || (origin[0] != s && origin[1] != s)) continue;
            const int rook = origin[0] == s ? origin[1] : origin[0];
            // The partner must be an own piece of another type, so a second piece of the castling
            // type does not qualify.
            if (!b.holds(rook, side) || b.cell[rook].type == type) continue;
            if (!in(board.unmoved_bb, s) || !in(board.unmoved_bb, rook)) continue;
            // The rule itself rather than the engine's masks: every square the king or the rook
            // crosses or lands on is empty but for those two, and no square of the king's way
            // (its start and destination included) is attacked.
            const int king_to = geometry.castle_king_to[side + 2 * k],
                      rook_to = k ? king_to - 1 : king_to + 1;
            u128 king_way = 0, crossed = 0;
            // min and max allow for travel in either direction. A king from 4 to 6 covers 4, 5 and
            // 6; a rook from 7 to 5 extends crossed to 4 through 7. A king already on its
            // destination still has that one square tested for attack.
            for (int q = std::min(s, king_to); q <= std::max(s, king_to); q++) king_way |= u128(1) << q;
            crossed = king_way;
            for (int q = std::min(rook, rook_to); q <= std::max(rook, rook_to); q++) crossed |= u128(1) << q;
            bool blocked = false;
            for (int e : squares_of(crossed)) blocked = blocked || (e != s && e != rook && !b.empty(e));
            if (blocked || path_attacked(king_way)) continue;
            const int rook_type = b.cell[rook].type;
            moves.push_back(move_builder_t{}
                                .pickup(type, side, s)
                                .pickup(rook_type, side, rook)
                                .drop(type, side, king_to)
                                .drop(rook_type, side, rook_to)
                                .flags(MOVE_IRREVERSIBLE)
                                .done());
        }
    }

    void lines_and_leaps(int type, int s) {
        // Within the special zone the special flags replace the ordinary ones for lines and leaps,
        // whereas in steps the special stepper comes on top of the ordinary one.
        const move_flags_t moving =
            in(pt.special_zone[type], s) ? pt.special_flags[type] : pt.move_flags[type];
        for (int d : line_directions(slider_lines(moving)))
            for (int t = step_from(s, d); t >= 0 && b.empty(t); t = step_from(t, d))
                emit_plain(type, s, t, -1);
        if (moving & MF_LEAPER)
            for (int t : leap_targets(b, moving, s, side))
                if (b.empty(t)) emit_plain(type, s, t, -1);
        // Left in, the stepper part would produce each of those captures a second time, and
        // without the promotion rules of emit_step.
        move_flags_t capture = pt.capture_flags[type] & ~MF_STEPPER; // stepper captures are done above
        for (int t : capture_targets(b, capture, s, side))
            if (b.holds(t, 1 - side)) emit_plain(type, s, t, t);
    }

    void drops(bool &had_pieces) {
        for (int t = 0; t < pt.piece_count; t++) {
            if (!board.holdings[t][side]) continue;
            // Set as soon as a piece is in hand, even if no square accepts it.
            had_pieces = true;
            for (int s = 0; s < square_count(); s++)
                if (b.empty(s) && in(board.drop_zone[side], s) && in(pt.piece_drop_zone[t], s))
                    moves.push_back(move_builder_t{}.drop(t, side, s).holding(t, side, -1).done());
        }
    }

    void run() {
        if (board.has_holdings) {
            bool had_pieces = false;
            drops(had_pieces);
            // Under this rule a piece in hand suppresses all board moves, even when drops found no
            // square for it.
            if (had_pieces && (board.rule_flags & RULE_DROPS_FIRST)) return;
        }
        for (int s = 0; s < square_count(); s++) {
            if (!b.holds(s, side)) continue;
            const int type = b.cell[s].type;
            steps(type, s);
            castlings(type, s);
            lines_and_leaps(type, s);
        }
    }
};

} // namespace

std::vector<move_t> reference_pseudo_moves(const game_t &game) {
    generator_t g{game, game.board, game.pieces, squares_from(game.board), game.board.side_to_move, {}};
    g.run();
    return g.moves;
}

std::vector<move_t> reference_legal_moves(const game_t &game) {
    const squares_t before = squares_from(game.board);
    const int side = game.board.side_to_move;
    std::vector<move_t> legal;
    // Each move is tried on a fresh copy of before, and the check asked about is that of the side
    // that moved.
    for (move_t m : reference_pseudo_moves(game))
        if (!in_check(after_move(before, m), game.pieces, game.board.rule_flags, side)) legal.push_back(m);
    return legal;
}
