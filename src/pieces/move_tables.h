// Table lookups for every movement kind: line lookups for sliders and hoppers, leaper sets with
// their second stage and mask, and the super-piece mask of the variant.
//
// Line lookups give, for a piece on a square and an occupancy, a pattern of line squares in each
// of four kinds (slides, the first piece reached, hops beyond a screen, the piece a hop reaches).
//
// - 8x8: one compile-time table [4 kinds][8 positions][256 occupancies] of bytes (8 KiB). Files
//   and diagonals are mapped onto it by multiplication.
// - Every other board: no occupancy tables. Along every line the square index grows in one
//   direction, so the squares a slider reaches run from the highest piece below it to the lowest
//   piece above it, which one bit scan, one subtraction and the line's masks below and above the
//   square give; hops are the same lookup once the first pieces reached are taken away. The masks
//   take 16 KiB for every board size. (Occupancy tables of 16-bit row patterns took 96 KiB at
//   10x8, 400 KiB at 12x8, 160 KiB at 10x10 and 8.02 MiB at 16x8, and were slower on files.)
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "board/bitboard.h"
#include "board/geometry.h"
#include "pieces/movement.h"

enum line_kind_t : int { line_slide, line_slide_capture, line_hop, line_hop_capture };
constexpr int LINE_KINDS = 4;

// Patterns of all four kinds for a piece at position p of a line of `length` squares with
// occupancy `occ` (the piece's own bit may be set or not).
constexpr std::array<uint16_t, LINE_KINDS> line_patterns(int length, int p, unsigned occ) {
    std::array<uint16_t, LINE_KINDS> out{};
    for (int dir = -1; dir <= 1; dir += 2) {
        bool past_screen = false;
        for (int i = p + dir; i >= 0 && i < length; i += dir) {
            const uint16_t bit = static_cast<uint16_t>(1u << i);
            const bool occupied = occ >> i & 1;
            if (!past_screen) {
                out[occupied ? line_slide_capture : line_slide] |= bit;
                past_screen = occupied;
            } else {
                out[occupied ? line_hop_capture : line_hop] |= bit;
                if (occupied) break;
            }
        }
    }
    out[line_slide] |= out[line_slide_capture];
    out[line_hop] |= out[line_hop_capture];
    return out;
}

struct narrow_line_table_t {
    uint8_t pattern[LINE_KINDS][8][256];
};

constexpr narrow_line_table_t build_narrow_line_table() {
    narrow_line_table_t t{};
    for (int p = 0; p < 8; p++)
        for (unsigned o = 0; o < 256; o++) {
            const auto patterns = line_patterns(8, p, o);
            for (int k = 0; k < LINE_KINDS; k++) t.pattern[k][p][o] = static_cast<uint8_t>(patterns[k]);
        }
    return t;
}

inline constexpr narrow_line_table_t narrow_lines = build_narrow_line_table();

// Line masks of the current wide board: the squares of each line (0 rank, 1 file, 2 diagonal,
// 3 anti-diagonal) through a square with a lower and with a higher index than the square's.
struct wide_line_tables_t {
    int files = 0, ranks = 0;
    u128 below[4][MAX_SQUARES] = {};
    u128 above[4][MAX_SQUARES] = {};
};

struct move_tables_t {
    wide_line_tables_t wide;
    // Every square a slider along all four lines on an empty board or any leaper of the variant
    // could reach from the square; every square until build_super_mask has run.
    bb_slot_t super_mask[MAX_SQUARES] = {};
    // The first-stage squares of every two-stage leap that reaches the square: emptying one of
    // them may open a leap onto it. Every square until build_super_mask(pieces) has run.
    bb_slot_t leg_mask[MAX_SQUARES] = {};
};

extern move_tables_t move_tables;

// Rebuilds the wide line masks for a board of files x ranks (a no-op when they already fit).
void build_wide_line_tables(int files, int ranks);
// Every entry of super_mask back to every square of the current board.
void reset_super_mask();
// Fills super_mask for the current variant (leg_mask stays every square); the last step of
// building a variant.
void build_super_mask();
// As above, and completed with the reach of the variant's pieces in both directions, so that
// one-way and two-stage leapers are found as attackers, and with leg_mask. Variants are
// finalised with this one.
struct piece_table_t;
void build_super_mask(const piece_table_t &pieces);
// A copy of the descriptor's leap part whose destinations all lie in zone, made as a new leaper.
// MOVE_FLAGS_FAILED when the leaper table is full; flags unchanged when it has no leap part.
[[nodiscard]] move_flags_t restrict_leaper_flags(move_flags_t flags, bb_slot_t zone);

// Per-width line lookups: the only place where the two bitboard forms differ.
template <class B> struct line_lookup;

template <> struct line_lookup<uint64_t> {
    static constexpr uint64_t file_a = 0x0101010101010101ull;
    static constexpr uint64_t diagonal_magic = 0x8040201008040201ull;

    static uint64_t rank(line_kind_t kind, int s, uint64_t occ) {
        const int f = s & 7, r = s >> 3;
        const unsigned index = occ >> 8 * r & 0xFF;
        return uint64_t(narrow_lines.pattern[kind][f][index]) << 8 * r;
    }
    // The file is read as a rank in reverse rank order (rank k at index bit 7 - k).
    static uint64_t file(line_kind_t kind, int s, uint64_t occ) {
        const int f = s & 7, r = s >> 3;
        const unsigned index = (((occ >> f) & file_a) * diagonal_magic) >> 56;
        const uint64_t pattern = narrow_lines.pattern[kind][7 - r][index];
        return ((pattern * diagonal_magic) & 0x8080808080808080ull) >> (7 - f);
    }
    // Every file holds at most one square of a diagonal, so a multiplication gathers them into
    // the top byte and spreads a first-rank pattern over every rank.
    static uint64_t diagonal(line_kind_t kind, int s, uint64_t occ, uint64_t mask) {
        const unsigned index = ((occ & mask) * file_a) >> 56;
        return (uint64_t(narrow_lines.pattern[kind][s & 7][index]) * file_a) & mask;
    }
};

template <> struct line_lookup<u128> {
    // Squares from the highest piece below s to the lowest piece above it, both included, on line l.
    static u128 reach(int l, int s, u128 occ) {
        const u128 below = move_tables.wide.below[l][s], above = move_tables.wide.above[l][s];
        const u128 lower = below & occ, upper = above & occ;
        const u128 from_lower = ~u128(0) << bb_highest(lower | 1);
        return (below | above) & (2 * (upper & (~upper + 1)) + from_lower);
    }
    // The first piece each way from s along line l: the lowest above s and the highest below it.
    static u128 first_pieces(int l, int s, u128 occ) {
        const u128 lower = move_tables.wide.below[l][s] & occ, upper = move_tables.wide.above[l][s] & occ;
        const u128 nearest_above = upper & (~upper + 1);
        return lower ? nearest_above | u128(1) << bb_highest(lower) : nearest_above;
    }
    static u128 line(line_kind_t kind, int l, int s, u128 occ) {
        // The pieces a slide or a hop captures are the first and the second piece each way.
        if (kind == line_slide_capture) return first_pieces(l, s, occ);
        if (kind == line_hop_capture) return first_pieces(l, s, occ & ~first_pieces(l, s, occ));
        const u128 slide = reach(l, s, occ);
        if (kind == line_slide) return slide;
        return reach(l, s, occ & ~slide) & ~slide;
    }
};

// Union over the selected lines (LINE_H | LINE_V | LINE_D | LINE_A) of the table kind's pattern
// for a piece on s under the occupancy.
template <class B> inline B line_attacks(line_kind_t kind, unsigned lines, int s, B occupancy) {
    using lookup = line_lookup<B>;
    B result = 0;
    if constexpr (bb_width<B>::wide) {
        for (int l = 0; l < 4; l++)
            if (lines >> l & 1) result |= lookup::line(kind, l, s, occupancy);
    } else {
        if (lines & LINE_H) result |= lookup::rank(kind, s, occupancy);
        if (lines & LINE_V) result |= lookup::file(kind, s, occupancy);
        if (lines & LINE_D)
            result |= lookup::diagonal(kind, s, occupancy,
                                       bb_load<B>(geometry.diagonal_mask[geometry.diagonal_number[s]]));
        if (lines & LINE_A)
            result |=
                lookup::diagonal(kind, s, occupancy,
                                 bb_load<B>(geometry.anti_diagonal_mask[geometry.anti_diagonal_number[s]]));
    }
    return result;
}

// The leap part of a descriptor from s: first leap (Black's table for an asymmetric leaper
// moving for Black), then the second stage from every empty first-stage square, then the mask.
// The second stage and the mask always use White's tables.
template <class B> inline B leaper_attacks(move_flags_t flags, int s, B occupancy, int side = WHITE) {
    const auto &first =
        (flags & MF_ASYMMETRIC) && side == BLACK ? movement.leaper_table_black : movement.leaper_table;
    B v = bb_load<B>(first[first_leaper(flags)][s]);
    if (flags & MF_TWO_STAGE) {
        const bb_slot_t *second = movement.leaper_table[second_leaper(flags)];
        bb_for_each(v & ~occupancy, [&](int t) { v |= bb_load<B>(second[t]); });
    }
    if (flags & MF_MASKED) v &= bb_load<B>(movement.leaper_table[mask_leaper(flags)][s]);
    return v;
}
