// Square sets in two widths: a 64-bit word for the 8x8 board and a 128-bit value for every other
// board. Every board routine is a template over the bitboard type B; storage slots are 16 bytes.
#pragma once

#include <bit>
#include <cstdint>

__extension__ typedef unsigned __int128 u128;

using bitboard64_t = uint64_t;
using bitboard128_t = u128;
// Storage slot of a bitboard in the position and in global tables; the narrow form uses the low 64 bits.
using bb_slot_t = u128;

template <class B> struct bb_width;
template <> struct bb_width<uint64_t> {
    static constexpr bool wide = false;
    static constexpr int bits = 64;
};
template <> struct bb_width<u128> {
    static constexpr bool wide = true;
    static constexpr int bits = 128;
};

template <class B> constexpr B bb_load(bb_slot_t s) { return static_cast<B>(s); }
template <class B> constexpr bb_slot_t bb_slot(B b) { return static_cast<bb_slot_t>(b); }

template <class B> constexpr B bb_square(int s) { return B(1) << s; }
template <class B> constexpr bool bb_test(B b, int s) { return (b >> s) & 1; }
template <class B> constexpr B bb_all() { return ~B(0); }

constexpr int bb_count(uint64_t b) { return std::popcount(b); }
constexpr int bb_count(u128 b) {
    return std::popcount(static_cast<uint64_t>(b)) + std::popcount(static_cast<uint64_t>(b >> 64));
}

// Lowest set square in index order; b must not be empty.
constexpr int bb_lowest(uint64_t b) { return std::countr_zero(b); }
constexpr int bb_lowest(u128 b) {
    uint64_t lo = static_cast<uint64_t>(b);
    return lo ? std::countr_zero(lo) : 64 + std::countr_zero(static_cast<uint64_t>(b >> 64));
}

// Highest set square in index order; b must not be empty.
constexpr int bb_highest(uint64_t b) { return 63 - std::countl_zero(b); }
constexpr int bb_highest(u128 b) {
    uint64_t hi = static_cast<uint64_t>(b >> 64);
    return hi ? 127 - std::countl_zero(hi) : 63 - std::countl_zero(static_cast<uint64_t>(b));
}

// First square in scan order. The wide form scans squares 64..127 before 0..63; this order is
// observable (it fixes the order of generated moves), so every square loop goes through here.
constexpr int bb_first(uint64_t b) { return std::countr_zero(b); }
constexpr int bb_first(u128 b) {
    uint64_t hi = static_cast<uint64_t>(b >> 64);
    return hi ? 64 + std::countr_zero(hi) : std::countr_zero(static_cast<uint64_t>(b));
}

// Removes and returns the first square of b in scan order; b must not be empty.
constexpr int bb_pop(uint64_t &b) {
    const int s = std::countr_zero(b);
    b &= b - 1;
    return s;
}
constexpr int bb_pop(u128 &b) {
    const uint64_t hi = static_cast<uint64_t>(b >> 64), lo = static_cast<uint64_t>(b);
    if (hi) {
        b = static_cast<u128>(hi & (hi - 1)) << 64 | lo;
        return 64 + std::countr_zero(hi);
    }
    b = lo & (lo - 1);
    return std::countr_zero(lo);
}

// Calls f(square) for every square of b in scan order (the wide form as its two halves).
template <class F> constexpr void bb_for_each(uint64_t b, F &&f) {
    for (; b; b &= b - 1) f(std::countr_zero(b));
}
template <class F> constexpr void bb_for_each(u128 b, F &&f) {
    for (uint64_t hi = static_cast<uint64_t>(b >> 64); hi; hi &= hi - 1) f(64 + std::countr_zero(hi));
    for (uint64_t lo = static_cast<uint64_t>(b); lo; lo &= lo - 1) f(std::countr_zero(lo));
}

// Shift towards higher indices for n > 0, lower for n < 0; bits pushed past either end are lost.
template <class B> constexpr B bb_shift(B b, int n) {
    constexpr int bits = bb_width<B>::bits;
    if (n >= bits || n <= -bits) return 0;
    return n >= 0 ? b << n : b >> -n;
}
