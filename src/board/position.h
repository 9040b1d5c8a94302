// Making and unmaking moves: the incremental update of the position from the pickup and drop fields
// of a move word, the per-ply history that unmake reads back, and a from-scratch consistency check.
#pragma once

#include <cstdint>

#include "board/bitboard.h"
#include "board/game.h"
#include "board/move.h"
#include "board/zobrist.h"

// Debug and sanitizer builds verify the position after every make and unmake.
#if defined(QUARN_CHECKS) || !defined(NDEBUG)
#define QUARN_POSITION_CHECKS 1
#else
#define QUARN_POSITION_CHECKS 0
#endif

// Zeroes the position, keeping the piece table reference, rule_flags, wide, has_holdings and
// drop_zone. The history is left alone.
void clear_board(game_t &game);
void clear_board(board_t &board);

// Puts one piece on an empty square exactly as a drop of a move does (sets, royal set, piece_on,
// keys, material, psq_sum); the unmoved mark is the caller's business.
void place_piece(board_t &board, int type, int side, int square);

// Recomputes keys, material, psq_sum, the royal set and piece_on of every occupied square from the
// piece and colour sets, and checks the sets themselves: colours disjoint, piece sets disjoint and
// covering exactly the coloured squares, nothing off the board. True when all agree.
bool position_consistent(const game_t &game);

// (Re)allocates every per-ply history array with `capacity` zeroed entries and the 65536 repetition
// counters, and restarts the history at length 0.
void prepare_history(game_t &game, int capacity);

// Grows every per-ply array (keeping its contents) unless at least `plies` more moves fit. The front
// end calls it before a user move and the search before it starts; make_move never allocates.
void ensure_history_room(game_t &game, int plies);

// Free moves left in the history: make_move at length n writes entry n and fifty_history[n + 1].
inline int history_room(const game_t &game) { return game.history_capacity - 1 - game.history_length; }

[[noreturn]] void position_check_failed(const char *what);

namespace position_detail {

// Removes or adds the piece's key, material and piece-square share; sign is -1 or +1.
inline void update_sums(board_t &board, const piece_table_t &pt, int type, int side, int square, int sign) {
    const uint64_t key = key_of(type, side, square);
    board.position_hash ^= key;
    board.pawn_hash ^= type == pt.pawn_type[side] ? key : 0;
    board.material[side] += sign * pt.piece_value[type];
    board.psq_sum += sign * pt.piece_square_table[psq_index(type, side, square)];
}

// A piece leaves its square, royal mark included. Unmoved marks are apply_move's business: unmake
// restores that set whole from the history.
template <class B>
inline void lift_piece(board_t &board, const piece_table_t &pt, int type, int side, int square) {
    const bb_slot_t bit = bb_slot(bb_square<B>(square));
    board.colour_bb[side] ^= bit;
    board.piece_bb[type] ^= bit;
    board.royal_bb &= ~bit;
    update_sums(board, pt, type, side, square, -1);
}

template <class B>
inline void put_piece(board_t &board, const piece_table_t &pt, int type, int side, int square) {
    const bb_slot_t bit = bb_slot(bb_square<B>(square));
    board.colour_bb[side] ^= bit;
    board.piece_bb[type] ^= bit;
    if (pt.piece_flags[type] & PF_ROYAL) board.royal_bb |= bit;
    board.piece_on[square] = static_cast<uint8_t>(type);
    update_sums(board, pt, type, side, square, +1);
}

inline void change_holdings(board_t &board, move_t move, int sign) {
    if (board.has_holdings && has_holding(move))
        board.holdings[holding_type(move)][holding_side(move)] +=
            static_cast<uint8_t>(sign * holding_change(move));
}

inline void switch_side(board_t &board, move_t move) {
    if (move & MOVE_KEEP_SIDE) return;
    board.position_hash ^= side_key;
    board.side_to_move ^= 1;
}

// The counters are a filter for the repetition scan, which only looks when a counter exceeds 1, so
// they must never under-count. A counter that reaches 255 therefore sticks there (over-counting
// only costs a scan); below 255 they are exact, and they never wrap below 0.
inline void count_position(game_t &game) {
    uint8_t &c = game.repetition_count.data()[game.board.position_hash & 0xFFFF];
    c += c != 255;
}
inline void uncount_position(game_t &game) {
    uint8_t &c = game.repetition_count.data()[game.board.position_hash & 0xFFFF];
    c -= c != 255 && c != 0;
}

} // namespace position_detail

// The board half of a move, without history: pickups, drops, castled flag, holdings, side to move.
template <class B> inline void apply_move(board_t &board, move_t move) {
    using namespace position_detail;
    const piece_table_t &pt = *board.pieces;
    const auto lift = [&](int i) {
        const int square = field_square(move, i);
        lift_piece<B>(board, pt, field_type(move, i), field_side(move, i), square);
        board.unmoved_bb &= ~bb_slot(bb_square<B>(square));
    };
    const auto put = [&](int i) {
#if QUARN_POSITION_CHECKS
        // Sets are toggled, so a drop onto a piece (a castling rook landing on a knight) would
        // leave two pieces on one square or none.
        const bb_slot_t target = bb_slot(bb_square<B>(field_square(move, i)));
        if ((board.colour_bb[WHITE] | board.colour_bb[BLACK]) & target)
            position_check_failed("a drop onto an occupied square");
#endif
        put_piece<B>(board, pt, field_type(move, i), field_side(move, i), field_square(move, i));
    };
    // Pickups in order, then drops; the two common shapes with their fields known.
    const move_t shape = move & MOVE_SHAPE_MASK;
    if (shape == STEP_SHAPE) {
        lift(0);
        put(1);
    } else if (shape == CAPTURE_SHAPE) {
        lift(0);
        lift(1);
        put(2);
    } else {
        const int pickups = pickup_count(move), fields = pickups + drop_count(move);
        for (int i = 0; i < pickups; i++) lift(i);
        for (int i = pickups; i < fields; i++) put(i);
    }
    if (is_castling(move)) board.castled[board.side_to_move] = 1;
    change_holdings(board, move, +1);
    switch_side(board, move);
    board.in_check = false;
}

// Plays a move generated for the side to move. Requires history_room(game) >= 1: make_move neither
// checks nor grows the history (ensure_history_room does, outside the search), so the entries are
// written without the containers' own bounds checks.
template <class B> inline void make_move(game_t &game, move_t move) {
    board_t &board = game.board;
    const int n = game.history_length;
#if QUARN_POSITION_CHECKS
    if (history_room(game) < 1) position_check_failed("make_move without history room");
#endif
    game.hash_history.data()[n] = board.position_hash;
    game.unmoved_history.data()[n] = board.unmoved_bb;
    game.ep_history.data()[n] = board.ep_square;
    game.ep_victim_history.data()[n] = board.ep_victim;
    game.castled_history.data()[n] = board.castled[board.side_to_move];
    board_sums_t &sums = game.sums_history.data()[n];
    sums.pawn_hash = board.pawn_hash;
    sums.material[WHITE] = board.material[WHITE];
    sums.material[BLACK] = board.material[BLACK];
    sums.psq_sum = board.psq_sum;

    apply_move<B>(board, move);

    game.move_history.data()[n] = move;
    game.history_length = n + 1;
    position_detail::count_position(game);

    // Saturates at 255 rather than wrapping to a fresh counter.
    uint8_t *fifty_history = game.fifty_history.data();
    const uint8_t fifty = fifty_history[n];
    const bool resets = (move & MOVE_IRREVERSIBLE) || is_capture(move) || is_promotion(move);
    fifty_history[n + 1] = resets ? 0 : static_cast<uint8_t>(fifty + (fifty != 255));

    board.ep_square = 0;
    if (move & MOVE_DOUBLE_STEP) {
        const int to = move_to(move);
        board.ep_square = static_cast<uint8_t>((move_from(move) + to) / 2);
        board.ep_victim = static_cast<uint8_t>(to);
    }
#if QUARN_POSITION_CHECKS
    if (!position_consistent(game)) position_check_failed("after make_move");
#endif
}

// Takes back the last move of the history. The piece fields only move the pieces back: the keys,
// material and piece-square sum come back whole from the history entry.
template <class B> inline void unmake_move(game_t &game) {
    board_t &board = game.board;
    const piece_table_t &pt = *board.pieces;
    position_detail::uncount_position(game);
    const int n = --game.history_length;
    const move_t move = game.move_history.data()[n];

    if (!(move & MOVE_KEEP_SIDE)) board.side_to_move ^= 1;
    board.position_hash = game.hash_history.data()[n];
    const board_sums_t &sums = game.sums_history.data()[n];
    board.pawn_hash = sums.pawn_hash;
    board.material[WHITE] = sums.material[WHITE];
    board.material[BLACK] = sums.material[BLACK];
    board.psq_sum = sums.psq_sum;

    // Drops taken back first, then the pickups put back; the two common shapes with their fields known.
    const auto lift = [&](int i) {
        const bb_slot_t bit = bb_slot(bb_square<B>(field_square(move, i)));
        board.colour_bb[field_side(move, i)] ^= bit;
        board.piece_bb[field_type(move, i)] ^= bit;
        board.royal_bb &= ~bit;
    };
    const auto put = [&](int i) {
        const int type = field_type(move, i), square = field_square(move, i);
        const bb_slot_t bit = bb_slot(bb_square<B>(square));
        board.colour_bb[field_side(move, i)] ^= bit;
        board.piece_bb[type] ^= bit;
        if (pt.piece_flags[type] & PF_ROYAL) board.royal_bb |= bit;
        board.piece_on[square] = static_cast<uint8_t>(type);
    };
    const move_t shape = move & MOVE_SHAPE_MASK;
    if (shape == STEP_SHAPE) {
        lift(1);
        put(0);
    } else if (shape == CAPTURE_SHAPE) {
        lift(2);
        put(0);
        put(1);
    } else {
        const int pickups = pickup_count(move), fields = pickups + drop_count(move);
        for (int i = pickups; i < fields; i++) lift(i);
        for (int i = 0; i < pickups; i++) put(i);
    }
    position_detail::change_holdings(board, move, -1);

    board.unmoved_bb = game.unmoved_history.data()[n];
    board.ep_square = game.ep_history.data()[n];
    board.ep_victim = game.ep_victim_history.data()[n];
    board.castled[board.side_to_move] = game.castled_history.data()[n];
#if QUARN_POSITION_CHECKS
    if (!position_consistent(game)) position_check_failed("after unmake_move");
#endif
}

// Width dispatch for callers that are not themselves instantiated per width.
void apply_move(board_t &board, move_t move);
void make_move(game_t &game, move_t move);
void unmake_move(game_t &game);
