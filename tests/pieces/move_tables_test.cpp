// Line and leaper lookups on both bitboard forms, checked on fixed positions and against a
// plain ray walk over random occupancies.
#include <gtest/gtest.h>

#include <random>

#include "pieces/move_tables.h"
#include "pieces_fixture.h"

namespace {

// Narrows the occupancy to the form under test and widens the result again, so both forms are
// compared as the same type. B may be the 64-bit form only on a narrow board, as squares from 64
// up would be lost.
template <class B> u128 lines_of(line_kind_t kind, unsigned lines, const char *from, const char *occupied) {
    return u128(line_attacks<B>(kind, lines, sq(from), B(squares(occupied))));
}

// One lookup: the kind and lines to follow, the starting square, the occupied squares and the
// squares the lookup must return.
struct line_case {
    int files, ranks;
    line_kind_t kind;
    unsigned lines;
    const char *from, *occupied, *expected;
};

// A slide runs up to and including the first occupied square, and its capture kind keeps only that
// square. A hop covers what lies beyond the first occupied square, up to and including the second,
// and its capture kind keeps only the second. The starting square blocks nothing, even when it is
// listed as occupied.
TEST(MoveTables, LineLookups) {
    const line_case cases[] = {
        // Rook a1 with b1 and a3 occupied.
        {8, 8, line_slide, LINE_H | LINE_V, "a1", "b1 a3", "b1 a2 a3"},
        {8, 8, line_slide_capture, LINE_H | LINE_V, "a1", "b1 a3", "b1 a3"},
        // Cannon a1, screen a3, enemy a6.
        {8, 8, line_hop, LINE_V, "a1", "a3 a6", "a4 a5 a6"},
        {8, 8, line_hop_capture, LINE_V, "a1", "a3 a6", "a6"},
        {8, 8, line_hop, LINE_V, "a1", "a3", "a4 a5 a6 a7 a8"},
        {8, 8, line_hop_capture, LINE_V, "a1", "a3", ""},
        // Alone on the line: capture kinds empty, slide the whole line but the origin.
        {8, 8, line_slide, LINE_H, "d4", "d4", "a4 b4 c4 e4 f4 g4 h4"},
        {8, 8, line_slide_capture, LINE_H | LINE_V | LINE_D | LINE_A, "d4", "", ""},
        {8, 8, line_slide, LINE_D | LINE_A, "c1", "e3", "b2 a3 d2 e3"},
        {10, 8, line_slide, LINE_H, "e3", "", "a3 b3 c3 d3 f3 g3 h3 i3 j3"},
        // Bishop e5 on 10x10 with g7 occupied.
        {10, 10, line_slide, LINE_D | LINE_A, "e5", "g7", "d4 c3 b2 a1 f6 g7 d6 c7 b8 a9 f4 g3 h2 i1"},
        {10, 10, line_slide_capture, LINE_D, "e5", "g7 h8", "g7"},
        // Files of a 10-rank board use all ten index bits.
        {9, 10, line_slide, LINE_V, "a1", "", "a2 a3 a4 a5 a6 a7 a8 a9 a10"},
        {9, 10, line_slide_capture, LINE_V, "e3", "e1 e10", "e1 e10"},
        {9, 10, line_hop, LINE_V, "e10", "e8 e2", "e7 e6 e5 e4 e3 e2"},
        {8, 16, line_hop_capture, LINE_V, "h1", "h9 h16", "h16"},
    };
    for (const auto &c : cases) {
        auto game = fresh_board(c.files, c.ranks);
        const u128 got = geometry.wide ? lines_of<u128>(c.kind, c.lines, c.from, c.occupied)
                                       : lines_of<uint64_t>(c.kind, c.lines, c.from, c.occupied);
        EXPECT_EQ(names_of(got), names_of(squares(c.expected)))
            << c.files << "x" << c.ranks << " kind " << c.kind << " from " << c.from << " with "
            << c.occupied;
    }
}

// The plain walk the tables replace: along both directions of one line.
u128 walk_line(line_kind_t kind, int line, int s, u128 occ) {
    // The order has to match the line flags, because the caller passes 1u << line to the tables
    // and the plain index to this walk.
    static const int steps[4][2] = {{1, 0}, {0, 1}, {1, 1}, {-1, 1}}; // H, V, D, A
    const int files = geometry.board_files, ranks = geometry.board_ranks;
    u128 result = 0;
    for (int sign = -1; sign <= 1; sign += 2) {
        const int df = steps[line][0] * sign, dr = steps[line][1] * sign;
        int blockers = 0;
        // The walk begins one step away from s, so the starting square is neither returned nor
        // counted as a blocker.
        for (int f = square_file(s) + df, r = square_rank(s) + dr; f >= 0 && f < files && r >= 0 && r < ranks;
             f += df, r += dr) {
            const int t = f + r * files;
            const bool occupied = occ >> t & 1;
            // Blockers are counted before the present square is added, so the first occupied
            // square still belongs to the slide and the second to the hop. From a1 with a3 and a6
            // occupied, a hop skips a2 and a3, takes a4 and a5, and ends with a6.
            const bool wanted = kind == line_slide           ? blockers == 0
                                : kind == line_slide_capture ? blockers == 0 && occupied
                                : kind == line_hop           ? blockers == 1
                                                             : blockers == 1 && occupied;
            if (wanted) result |= u128(1) << t;
            // The test comes after the square has been recorded; stopping earlier would lose the
            // second blocker, the one a hop captures on.
            if (occupied && ++blockers == 2) break;
        }
    }
    return result;
}

// Checks each square, kind and single line on the current board. B has to match the form of that
// board. The generator is passed by reference, so each board size goes on with new occupancies.
template <class B> void compare_with_walk(std::mt19937_64 &rng) {
    const int squares_on_board = geometry.square_count;
    const u128 board = geometry.board_mask;
    for (int round = 0; round < 40; round++) {
        // Sparse and dense occupancies both matter for the hop kinds.
        u128 occ = (u128(rng()) << 64 | rng()) & board;
        // Even rounds fill about half of the squares; this second random mask brings odd rounds
        // down to about a quarter.
        if (round % 2) occ &= u128(rng()) << 64 | rng();
        for (int s = 0; s < squares_on_board; s++)
            for (int kind = 0; kind < LINE_KINDS; kind++)
                for (int line = 0; line < 4; line++) {
                    const u128 got = line_attacks<B>(line_kind_t(kind), 1u << line, s, B(occ));
                    // A failed assertion leaves only this function, so the calling test still goes
                    // on with its remaining board sizes.
                    ASSERT_EQ(names_of(got), names_of(walk_line(line_kind_t(kind), line, s, occ)))
                        << geometry.board_files << "x" << geometry.board_ranks << " kind " << kind << " line "
                        << line << " from " << geometry.square_name[s] << " occupied " << names_of(occ);
                }
    }
}

TEST(MoveTables, LinesMatchARayWalk) {
    const int sizes[][2] = {{8, 8}, {10, 8}, {9, 10}, {16, 8}, {8, 16}, {7, 8}, {12, 8}, {1, 5}};
    // The fixed seed repeats the same occupancies in each run, so a failure can be reproduced.
    std::mt19937_64 rng(20240611);
    for (const auto &size : sizes) {
        auto game = fresh_board(size[0], size[1]);
        if (geometry.wide)
            compare_with_walk<u128>(rng);
        else
            compare_with_walk<uint64_t>(rng);
    }
}

struct leap_case {
    int files, ranks;
    const char *text;
    int side;
    const char *from, *occupied, *expected;
};

// The first square of a two-stage leap has to be empty. From e5 the leap to d7 and f7 passes e6,
// so a piece on e6 removes both, and pieces on all four neighbours leave nothing. Single leaps
// ignore occupancy: the knight on g1 still returns its three occupied targets, and telling friend
// from enemy is left to the caller.
TEST(MoveTables, LeaperLookups) {
    const leap_case cases[] = {
        {9, 10, "leap ((0,1)+(1,1))&(2,1)", WHITE, "e5", "", "d7 f7 g6 g4 f3 d3 c4 c6"},
        {9, 10, "leap ((0,1)+(1,1))&(2,1)", WHITE, "e5", "e6", "g6 g4 f3 d3 c4 c6"},
        {9, 10, "leap ((0,1)+(1,1))&(2,1)", WHITE, "e5", "e6 e4 d5 f5", ""},
        {9, 10, "leap ((1,1)+(1,1))&(2,2)", WHITE, "e5", "f6", "c7 c3 g3"},
        {9, 10, "aleap (0,1)|(-1,0)|(1,0)", BLACK, "e5", "", "e4 d5 f5"},
        {9, 10, "aleap (0,1)|(-1,0)|(1,0)", WHITE, "e5", "e6 d5", "e6 d5 f5"},
        {8, 8, "leap ((0,1)+(1,1))&(2,1)", WHITE, "a1", "a2", "c2"},
        {8, 8, "aleap (0,1)|(-1,0)|(1,0)", BLACK, "e5", "", "e4 d5 f5"},
        {8, 8, "leap (2,1)", BLACK, "g1", "e2 f3 h3", "e2 f3 h3"},
    };
    for (const auto &c : cases) {
        auto game = fresh_board(c.files, c.ranks);
        const move_flags_t flags = parse_movement(c.text);
        const u128 occ = squares(c.occupied);
        const u128 got = geometry.wide ? leaper_attacks<u128>(flags, sq(c.from), occ, c.side)
                                       : leaper_attacks<uint64_t>(flags, sq(c.from), uint64_t(occ), c.side);
        EXPECT_EQ(names_of(got), names_of(squares(c.expected))) << c.text << " from " << c.from;
    }
}

// The mask gathers what the pieces of the variant could reach from a square: b3 by a knight's
// leap, h8 along the diagonal, but not b4, and not the square itself. On a narrow board its upper
// 64 bits stay clear.
TEST(MoveTables, SuperMaskOfNormalChess) {
    auto game = build_normal_chess();
    const u128 a1 = move_tables.super_mask[sq("a1")];
    EXPECT_TRUE(a1 >> sq("b3") & 1);
    EXPECT_TRUE(a1 >> sq("h8") & 1);
    EXPECT_FALSE(a1 >> sq("b4") & 1);
    EXPECT_FALSE(a1 >> sq("a1") & 1);
    EXPECT_EQ(a1 >> 64, 0u);
}

// Before any piece is added the mask rules nothing out, not even the square itself, unlike the
// finished mask of normal chess.
TEST(MoveTables, SuperMaskStartsAsEverySquare) {
    auto wide = fresh_board(10, 8);
    EXPECT_EQ(move_tables.super_mask[0], geometry.board_mask);
    auto narrow = fresh_board(8, 8);
    EXPECT_EQ(move_tables.super_mask[63], u128(~uint64_t(0)));
}

struct restrict_case {
    const char *text;
    const char *zone;
    const char *from, *expected;
    move_flags_t kept; // descriptor bits that must survive
};

// The zone limits where a leap lands, not the square it passes. In the third row the leap from e5
// to d7 or f7 goes over e6, which is outside the zone, and both targets remain.
TEST(MoveTables, RestrictedLeapers) {
    const restrict_case cases[] = {
        {"leap (0,1)", "d1 e1 f1 d2 e2 f2 d3 e3 f3", "d1", "e1 d2", MF_LEAPER},
        {"leap ((1,1)+(1,1))&(2,2)", "a1 b1 c1 d1 e1 f1 g1 h1 i1 a3 b3 c3 d3 e3 f3 g3 h3 i3 a5 c5 e5 g5 i5",
         "e5", "c3 g3", MF_TWO_STAGE | MF_MASKED},
        {"leap ((0,1)+(1,1))", "d7 f7", "e5", "d7 f7", MF_TWO_STAGE},
        {"aleap (0,1)|(-1,0)|(1,0)", "e6 d5", "e5", "e6 d5", MF_ASYMMETRIC},
    };
    for (const auto &c : cases) {
        auto game = fresh_board(9, 10);
        const move_flags_t flags = parse_movement(c.text);
        const int before = movement.leaper_count;
        const move_flags_t restricted = restrict_leaper_flags(flags, squares(c.zone));
        // One new leaper is enough, even for a descriptor that names two stages and a mask.
        EXPECT_EQ(movement.leaper_count, before + 1) << c.text;
        EXPECT_EQ(restricted & c.kept, c.kept) << c.text;
        EXPECT_EQ(names_of(leaper_attacks<u128>(restricted, sq(c.from), 0)), names_of(squares(c.expected)))
            << c.text;
        // The old descriptor must still work as before: its own attacks, cut down to the zone,
        // give the same squares. This would fail if the restriction had changed the shared table
        // in place.
        EXPECT_EQ(names_of(leaper_attacks<u128>(flags, sq(c.from), 0) & squares(c.zone)),
                  names_of(squares(c.expected)))
            << c.text;
    }
    // Black's table of an asymmetric leaper is confined as well.
    auto game = fresh_board(9, 10);
    const move_flags_t pawn = parse_movement("aleap (0,1)|(-1,0)|(1,0)");
    const move_flags_t restricted = restrict_leaper_flags(pawn, squares("e4 f5"));
    // Unrestricted, Black would also reach d5 from e5.
    EXPECT_EQ(names_of(leaper_attacks<u128>(restricted, sq("e5"), 0, BLACK)), names_of(squares("e4 f5")));
}

TEST(MoveTables, RestrictWithFullTableFails) {
    auto game = fresh_board(8, 8);
    const move_flags_t knight = parse_movement("leap (2,1)");
    // The loop starts at 1 because the knight already holds the first number.
    for (int i = 1; i < MAX_LEAPERS; i++) ASSERT_NE(parse_leaper("leap (1,1)|(2,2)"), MOVE_FLAGS_FAILED);
    EXPECT_EQ(restrict_leaper_flags(knight, squares("a1")), MOVE_FLAGS_FAILED);
    // A descriptor without a leaper needs no new number, so it comes back unchanged even though
    // the table is full.
    EXPECT_EQ(restrict_leaper_flags(0x3, squares("a1")), 0x3u); // no leap part: nothing to confine
}

} // namespace
