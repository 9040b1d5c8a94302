// Building the wide line tables, the super-piece mask and restricted copies of leapers.
#include "pieces/move_tables.h"

#include <algorithm>

move_tables_t move_tables;

namespace {

template <class B> void fill_super_mask() {
    const int squares = geometry.wide ? geometry.square_count : 64;
    for (int s = 0; s < squares; s++) {
        B m = line_attacks<B>(line_slide, LINE_ALL, s, B(0));
        for (int n = 0; n < movement.leaper_count; n++) m |= bb_load<B>(movement.leaper_table[n][s]);
        move_tables.super_mask[s] = bb_slot(m);
    }
}

// A new leaper n whose entry for s is table[s] AND zone (or zone alone when table is null).
void make_restricted_table(bb_slot_t (&out)[MAX_SQUARES], const bb_slot_t *table, bb_slot_t zone) {
    for (int s = 0; s < MAX_SQUARES; s++) {
        const bool on_board = s < geometry.square_count;
        out[s] = table ? (table[s] & zone) : (on_board ? zone : 0);
    }
}

// Every entry of a square table set to every square of the current board.
void fill_every_square(bb_slot_t (&table)[MAX_SQUARES]) {
    std::fill(std::begin(table), std::end(table),
              geometry.wide ? geometry.board_mask : bb_slot_t(~uint64_t(0)));
}

move_flags_t with_field(move_flags_t flags, int shift, int n) {
    return (flags & ~(move_flags_t(15) << shift)) | move_flags_t(n) << shift;
}

} // namespace

void build_wide_line_tables(int files, int ranks) {
    wide_line_tables_t &t = move_tables.wide;
    if (t.files == files && t.ranks == ranks) return;
    t.files = files;
    t.ranks = ranks;
    const u128 on_board = geometry.board_mask;
    for (int s = 0; s < MAX_SQUARES; s++) {
        const u128 bit = u128(1) << s, lower = bit - 1, higher = ~(lower | bit);
        const bool valid = s < files * ranks;
        for (int l = 0; l < 4; l++) {
            const u128 line = valid ? line_through(l, s) & on_board : 0;
            t.below[l][s] = line & lower;
            t.above[l][s] = line & higher;
        }
    }
}

void reset_super_mask() {
    fill_every_square(move_tables.super_mask);
    fill_every_square(move_tables.leg_mask);
}

void build_super_mask() {
    fill_every_square(move_tables.leg_mask);
    if (geometry.wide)
        fill_super_mask<u128>();
    else
        fill_super_mask<uint64_t>();
}

namespace {

// Adds every square a piece's leap part reaches from s, for either colour, to super_mask[s] and
// s to the mask of every such square: one-way and unmasked two-stage leaps reach squares that
// no single leaper's table shows, and the check test looks for attackers through these masks.
template <class B> void add_leap_reach(const piece_table_t &pieces) {
    const int squares = geometry.board_files * geometry.board_ranks;
    for (int t = 0; t < pieces.piece_count; t++)
        for (move_flags_t flags : {pieces.move_flags[t], pieces.capture_flags[t], pieces.special_flags[t]}) {
            if (!(flags & MF_LEAPER) || flags == MOVE_FLAGS_FAILED) continue;
            for (int s = 0; s < squares; s++)
                for (int side = WHITE; side <= BLACK; side++) {
                    const B reach = leaper_attacks<B>(flags, s, B(0), side) & board_mask<B>();
                    move_tables.super_mask[s] |= bb_slot(reach);
                    bb_for_each(reach, [&](int q) { move_tables.super_mask[q] |= bb_slot(bb_square<B>(s)); });
                }
        }
}

// A two-stage leap from a reaches s through a first-stage square t only while t is empty: t is a
// leg of s when its second stage reaches s (within the mask, if any). Either colour's first stage.
template <class B> void fill_leg_mask(const piece_table_t &pieces) {
    std::fill(std::begin(move_tables.leg_mask), std::end(move_tables.leg_mask), 0);
    const int squares = geometry.board_files * geometry.board_ranks;
    for (int t = 0; t < pieces.piece_count; t++)
        for (move_flags_t flags : {pieces.move_flags[t], pieces.capture_flags[t], pieces.special_flags[t]}) {
            if (!(flags & MF_TWO_STAGE) || !(flags & MF_LEAPER) || flags == MOVE_FLAGS_FAILED) continue;
            const bb_slot_t *second = movement.leaper_table[second_leaper(flags)];
            for (int a = 0; a < squares; a++) {
                const B mask = flags & MF_MASKED ? bb_load<B>(movement.leaper_table[mask_leaper(flags)][a])
                                                 : board_mask<B>();
                for (int side = WHITE; side <= BLACK; side++) {
                    const auto &first = (flags & MF_ASYMMETRIC) && side == BLACK ? movement.leaper_table_black
                                                                                 : movement.leaper_table;
                    const B legs = bb_load<B>(first[first_leaper(flags)][a]) & board_mask<B>();
                    bb_for_each(legs, [&](int leg) {
                        bb_for_each(bb_load<B>(second[leg]) & mask & board_mask<B>(),
                                    [&](int s) { move_tables.leg_mask[s] |= bb_slot(bb_square<B>(leg)); });
                    });
                }
            }
        }
}

} // namespace

void build_super_mask(const piece_table_t &pieces) {
    build_super_mask();
    if (geometry.wide) {
        add_leap_reach<u128>(pieces);
        fill_leg_mask<u128>(pieces);
    } else {
        add_leap_reach<uint64_t>(pieces);
        fill_leg_mask<uint64_t>(pieces);
    }
}

// Case order as in the descriptor: a masked leap gets a narrower mask, a two-stage leap without
// mask gets the zone as its mask, a plain leap a narrower copy of its table (both colours).
move_flags_t restrict_leaper_flags(move_flags_t flags, bb_slot_t zone) {
    if (!(flags & MF_LEAPER)) return flags; // nothing to confine
    if (movement.leaper_count >= MAX_LEAPERS) return MOVE_FLAGS_FAILED;
    const int n = movement.leaper_count;
    move_flags_t result;
    if (flags & MF_MASKED) {
        make_restricted_table(movement.leaper_table[n], movement.leaper_table[mask_leaper(flags)], zone);
        result = with_field(flags, 24, n);
    } else if (flags & MF_TWO_STAGE) {
        make_restricted_table(movement.leaper_table[n], nullptr, zone);
        result = with_field(flags, 24, n) | MF_MASKED;
    } else {
        make_restricted_table(movement.leaper_table[n], movement.leaper_table[first_leaper(flags)], zone);
        if (flags & MF_ASYMMETRIC)
            make_restricted_table(movement.leaper_table_black[n],
                                  movement.leaper_table_black[first_leaper(flags)], zone);
        result = with_field(flags, 16, n) | MF_LEAPER;
    }
    if (!(flags & MF_ASYMMETRIC) || (flags & (MF_MASKED | MF_TWO_STAGE)))
        std::fill(std::begin(movement.leaper_table_black[n]), std::end(movement.leaper_table_black[n]), 0);
    movement.leaper_definition[n] = NO_DEFINITION;
    movement.one_way_leapers &= static_cast<uint16_t>(~(1u << n));
    movement.leaper_count = n + 1;
    return result;
}

namespace {
// Before any variant is built every square may be reached from every square.
struct move_tables_init_t {
    move_tables_init_t() { reset_super_mask(); }
} move_tables_init;
} // namespace
