// Width dispatch, board set-up helpers, history storage and the consistency check of the position.
#include "board/position.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

// Chooses the 64-bit or 128-bit form of the move routines from board.wide, so callers need not be
// templates. It also resets boards, sizes the per-ply history and recomputes a position from its
// piece sets to compare with the incrementally kept sums. The history must be prepared before the
// first make_move and have room for each further one, because the move templates write it
// unchecked.
void apply_move(board_t &board, move_t move) {
    board.wide ? apply_move<u128>(board, move) : apply_move<uint64_t>(board, move);
}

void make_move(game_t &game, move_t move) {
    game.board.wide ? make_move<u128>(game, move) : make_move<uint64_t>(game, move);
}

// Needs at least one move in the history, since the template steps history_length back without
// testing it.
void unmake_move(game_t &game) { game.board.wide ? unmake_move<u128>(game) : unmake_move<uint64_t>(game); }

void clear_board(game_t &game) { clear_board(game.board); }

// Starts from a default board and carries the variant's settings over before overwriting, because
// old refers to the board being replaced. The zero keys are right for an empty board with White to
// move.
void clear_board(board_t &board) {
    const board_t &old = board;
    board_t fresh;
    fresh.pieces = old.pieces;
    fresh.rule_flags = old.rule_flags;
    fresh.wide = old.wide;
    fresh.has_holdings = old.has_holdings;
    fresh.drop_zone[0] = old.drop_zone[0];
    fresh.drop_zone[1] = old.drop_zone[1];
    board = fresh;
}

// The board's piece table must be set beforehand, as flags and values are read from it.
void place_piece(board_t &board, int type, int side, int square) {
    // A narrow square index is below 64, so the wide bit is the same bit of the slot.
    position_detail::put_piece<u128>(board, *board.pieces, type, side, square);
}

void position_check_failed(const char *what) {
    std::fprintf(stderr, "position check failed: %s\n", what);
    std::abort();
}

namespace {

// Compares the sets only with each other and the board's outline; the sums are left to
// sums_consistent.
template <class B> bool sets_consistent(const board_t &board) {
    const B white = bb_load<B>(board.colour_bb[WHITE]), black = bb_load<B>(board.colour_bb[BLACK]);
    if (white & black) return false;
    // The narrow board fills its word, so no mask is needed there. The wide mask comes from the
    // global geometry, which must therefore match this board.
    const B on_board = board.wide ? board_mask<B>() : bb_all<B>();
    if ((white | black) & ~on_board) return false;
    B seen = 0;
    for (int t = 0; t < MAX_PIECE_TYPES; t++) {
        const B set = bb_load<B>(board.piece_bb[t]);
        if (set & seen) return false;
        seen |= set;
    }
    // Equality catches both a coloured square without a type and a typed square without a colour.
    return seen == (white | black);
}

// Rebuilds the sums the way put_piece accumulates them. En passant, holdings and unmoved marks are
// not part of the keys and are not checked here.
template <class B> bool sums_consistent(const board_t &board) {
    const piece_table_t &pt = *board.pieces;
    uint64_t hash = board.side_to_move == BLACK ? side_key : 0, pawn_hash = 0;
    int32_t material[2] = {0, 0}, psq = 0;
    B royal = 0;
    for (int t = 0; t < MAX_PIECE_TYPES; t++) {
        const B set = bb_load<B>(board.piece_bb[t]);
        // Slots past the variant's last type must stay empty.
        if (set && t >= pt.piece_count) return false;
        if (pt.piece_flags[t] & PF_ROYAL) royal |= set;
        for (int side = 0; side < 2; side++) {
            // The lambda cannot return from the outer function, so a mismatch is carried out in
            // this flag.
            bool ok = true;
            bb_for_each(set & bb_load<B>(board.colour_bb[side]), [&](int q) {
                // Only occupied squares are compared: lifting a piece leaves its old type in
                // piece_on.
                if (board.piece_on[q] != t) ok = false;
                hash ^= key_of(t, side, q);
                if (t == pt.pawn_type[side]) pawn_hash ^= key_of(t, side, q);
                material[side] += pt.piece_value[t];
                psq += pt.piece_square_table[psq_index(t, side, q)];
            });
            if (!ok) return false;
        }
    }
    return hash == board.position_hash && pawn_hash == board.pawn_hash && material[0] == board.material[0] &&
           material[1] == board.material[1] && psq == board.psq_sum && royal == bb_load<B>(board.royal_bb);
}

template <class B> bool board_consistent(const board_t &board) {
    if (board.side_to_move != WHITE && board.side_to_move != BLACK) return false;
    // The narrow form must keep the unused upper half of every slot empty.
    if constexpr (!bb_width<B>::wide) {
        // Bits 64 to 127. bb_load drops them in the narrow form, so the later checks could not see
        // a stray one.
        const bb_slot_t upper = ~bb_slot(bb_all<uint64_t>());
        if ((board.colour_bb[0] | board.colour_bb[1] | board.royal_bb) & upper) return false;
        for (const bb_slot_t &slot : board.piece_bb)
            if (slot & upper) return false;
    }
    // Sets go first: once they are known to be disjoint, the sums count each piece exactly once.
    return sets_consistent<B>(board) && sums_consistent<B>(board);
}

template <class T> void grow(std::vector<T> &v, int size) { v.resize(static_cast<size_t>(size), T{}); }

// Existing entries survive and new ones are zero. The per-ply arrays share one capacity, while the
// repetition counters keep their fixed size and so their counts.
void resize_history(game_t &game, int capacity) {
    grow(game.move_history, capacity);
    grow(game.hash_history, capacity);
    grow(game.unmoved_history, capacity);
    grow(game.ep_history, capacity);
    grow(game.ep_victim_history, capacity);
    grow(game.castled_history, capacity);
    grow(game.fifty_history, capacity);
    grow(game.check_history, capacity);
    grow(game.sums_history, capacity);
    grow(game.repetition_count, 65536);
    game.history_capacity = capacity;
}

} // namespace

bool position_consistent(const game_t &game) {
    const board_t &board = game.board;
    // A board without a piece table fails here instead of being dereferenced in sums_consistent.
    if (!board.pieces) return false;
    return board.wide ? board_consistent<u128>(board) : board_consistent<uint64_t>(board);
}

// Clearing before resizing makes every entry new and thus zero. make_move relies on this at ply 0,
// where it reads fifty_history[0] before anything has written it.
void prepare_history(game_t &game, int capacity) {
    for (auto *v : {&game.ep_history, &game.ep_victim_history, &game.castled_history, &game.fifty_history,
                    &game.check_history, &game.repetition_count})
        v->clear();
    game.move_history.clear();
    game.hash_history.clear();
    game.unmoved_history.clear();
    game.sums_history.clear();
    resize_history(game, capacity);
    game.history_length = 0;
}

void ensure_history_room(game_t &game, int plies) {
    if (history_room(game) >= plies && game.repetition_count.size() == 65536) return;
    // The extra entry is for fifty_history[n + 1]. At length 990 of 1000 with 64 plies wanted, the
    // room is 9 and 1055 entries are needed, so doubling to 2000 wins; doubling keeps later growth
    // rare.
    const int needed = game.history_length + 1 + plies;
    resize_history(game, std::max(needed, 2 * game.history_capacity));
}
