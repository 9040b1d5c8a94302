// The move word: pickups and drops of 12-bit piece fields, an optional holdings change and three
// flag bits, all in one 64-bit integer. Move lists are fixed arrays filled by the generator.
#pragma once

#include <cstdint>

using move_t = uint64_t;

constexpr int MOVE_FIELD_BITS = 12;
constexpr int MOVE_FIELDS_START = 5;
constexpr move_t MOVE_HOLDING_FLAG = move_t(1) << 4;
constexpr move_t MOVE_IRREVERSIBLE = move_t(1) << 61;
constexpr move_t MOVE_KEEP_SIDE = move_t(1) << 62;
constexpr move_t MOVE_DOUBLE_STEP = move_t(1) << 63;

constexpr int pickup_count(move_t m) { return static_cast<int>(m & 3); }
// The two counts together (pickups | drops << 2), and the two shapes nearly every move has.
constexpr move_t MOVE_SHAPE_MASK = 15;
constexpr move_t STEP_SHAPE = 1 | 1 << 2;    // one pickup, one drop
constexpr move_t CAPTURE_SHAPE = 2 | 1 << 2; // two pickups, one drop
constexpr int drop_count(move_t m) { return static_cast<int>((m >> 2) & 3); }
constexpr bool has_holding(move_t m) { return (m & MOVE_HOLDING_FLAG) != 0; }

// Piece field i, counting pickups first.
constexpr int field_type(move_t m, int i) { return static_cast<int>((m >> (5 + 12 * i)) & 15); }
constexpr int field_side(move_t m, int i) { return static_cast<int>((m >> (9 + 12 * i)) & 1); }
constexpr int field_square(move_t m, int i) { return static_cast<int>((m >> (10 + 12 * i)) & 127); }
constexpr uint32_t piece_field(int type, int side, int square) {
    return static_cast<uint32_t>(type | side << 4 | square << 5);
}

// Holding field: bits 0-3 type, bit 4 side, bits 5-6 change + 2.
constexpr int holding_shift(move_t m) { return 5 + 12 * (pickup_count(m) + drop_count(m)); }
constexpr int holding_type(move_t m) { return static_cast<int>((m >> holding_shift(m)) & 15); }
constexpr int holding_side(move_t m) { return static_cast<int>((m >> (holding_shift(m) + 4)) & 1); }
constexpr int holding_change(move_t m) { return static_cast<int>((m >> (holding_shift(m) + 5)) & 3) - 2; }

constexpr int move_from(move_t m) { return field_square(m, 0); }
constexpr int move_to(move_t m) { return field_square(m, pickup_count(m)); }
constexpr int move_piece(move_t m) { return field_type(m, 0); }
constexpr bool is_capture(move_t m) { return pickup_count(m) == 2 && drop_count(m) == 1; }
constexpr bool is_castling(move_t m) { return pickup_count(m) == 2 && drop_count(m) == 2; }
constexpr bool is_drop(move_t m) { return pickup_count(m) == 0 && drop_count(m) == 1; }
constexpr bool is_promotion(move_t m) {
    return drop_count(m) == 1 && pickup_count(m) >= 1 && field_type(m, pickup_count(m)) != field_type(m, 0);
}

// Builds a move from its pickup and drop fields (at most four fields in all).
struct move_builder_t {
    move_t word = 0;
    int fields = 0;
    constexpr move_builder_t &pickup(int type, int side, int square) {
        word |= move_t(piece_field(type, side, square)) << (5 + 12 * fields++);
        word += 1;
        return *this;
    }
    constexpr move_builder_t &drop(int type, int side, int square) {
        word |= move_t(piece_field(type, side, square)) << (5 + 12 * fields++);
        word += 4;
        return *this;
    }
    // Holdings change after the last piece field; change is -1 (from the hand) or +1.
    constexpr move_builder_t &holding(int type, int side, int change) {
        word |= MOVE_HOLDING_FLAG;
        word |= move_t(type | side << 4 | (change + 2) << 5) << (5 + 12 * fields);
        return *this;
    }
    constexpr move_builder_t &flags(move_t f) {
        word |= f;
        return *this;
    }
    constexpr move_t done() const { return word; }
};

// Room for every position of play: random games of the built-in variants stay below 140 moves and
// the densest orthodox positions near 220, so four times 256 leaves a wide margin. The builder's
// limits allow far more in contrived positions (16 strong types on 128 squares and every type in
// hand give tens of thousands), so the generator stops adding moves at the end of the list
// instead of writing past it.
constexpr int MOVE_LIST_CAPACITY = 1024;

struct move_list_t {
    move_t moves[MOVE_LIST_CAPACITY];
    int count = 0;
};

// Index of the first move from `from` to `to`, or -1 (also for a null list).
inline int find_move(const move_list_t *list, int from, int to) {
    if (!list) return -1;
    for (int i = 0; i < list->count; i++)
        if (move_from(list->moves[i]) == from && move_to(list->moves[i]) == to) return i;
    return -1;
}
