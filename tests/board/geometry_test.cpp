// Square numbering, names, masks and castling defaults for several board sizes.
#include <gtest/gtest.h>

#include <string>

#include "board/geometry.h"

namespace {

// The name's letter gives the file and the digits after it the rank, one or two of them. The
// square is (rank - 1) * files + file, counting files from 0: i10 on 9x10 is 9 * 9 + 8 = 89.
struct square_case {
    int files, ranks;
    const char *name;
    int square;
};

TEST(Geometry, SquareNumbersAndNames) {
    const square_case cases[] = {
        {8, 8, "a1", 0},     {8, 8, "h1", 7},     {8, 8, "a8", 56},   {8, 8, "h8", 63},  {10, 8, "j1", 9},
        {10, 8, "a2", 10},   {10, 8, "j8", 79},   {9, 10, "i1", 8},   {9, 10, "a2", 9},  {9, 10, "i10", 89},
        {10, 10, "j10", 99}, {10, 10, "a10", 90}, {16, 8, "p8", 127}, {12, 8, "l1", 11},
    };
    for (const auto &c : cases) {
        // The geometry is one global that this call replaces, so it has to come before the name
        // table and make_square are read. The same name moves with the width: a2 is 10 on ten
        // files and 9 on nine.
        set_geometry(c.files, c.ranks);
        EXPECT_STREQ(geometry.square_name[c.square], c.name) << c.files << "x" << c.ranks;
        EXPECT_EQ(make_square(c.name[0] - 'a', std::stoi(c.name + 1) - 1), c.square);
    }
}

TEST(Geometry, NamesOffTheBoardAreEmpty) {
    set_geometry(10, 10);
    // A 10x10 board ends at square 99, but the table has entries up to 127. A name left behind by
    // a larger board, such as p8 at 127 on 16x8, would show up here.
    for (int s = 100; s < 128; s++) EXPECT_STREQ(geometry.square_name[s], "") << s;
}

// Only 8x8 itself is narrow. 8x7 has just 56 squares, which would fit in 64 bits, yet it counts as
// wide.
TEST(Geometry, WidthChoice) {
    const struct {
        int files, ranks;
        bool wide;
    } cases[] = {{8, 8, false}, {10, 8, true}, {8, 10, true}, {9, 10, true}, {8, 7, true}, {16, 8, true}};
    for (const auto &c : cases) {
        set_geometry(c.files, c.ranks);
        EXPECT_EQ(geometry.wide, c.wide) << c.files << "x" << c.ranks;
    }
}

// Diagonals count up from the h1-side corner as rank - file + 9, so j1 gives 0 and a8 gives 7 - 0
// + 9 = 16. Anti-diagonals count as file + rank, so j8 gives 9 + 7 = 16.
TEST(Geometry, DiagonalNumbersOn10x8) {
    set_geometry(10, 8);
    EXPECT_EQ(geometry.diagonal_number[9], 0);          // j1
    EXPECT_EQ(geometry.diagonal_number[70], 16);        // a8
    EXPECT_EQ(geometry.anti_diagonal_number[79], 16);   // j8
    EXPECT_EQ(geometry.diagonal_mask[0], u128(1) << 9); // j1 alone
}

TEST(Geometry, NarrowMasksAreTheFixedConstants) {
    set_geometry(8, 8);
    EXPECT_EQ(bb_load<uint64_t>(geometry.diagonal_mask[7]), 0x8040201008040201ull);
    EXPECT_EQ(bb_load<uint64_t>(geometry.anti_diagonal_mask[7]), 0x0102040810204080ull);
    EXPECT_EQ(bb_load<uint64_t>(geometry.diagonal_mask[0]), 0x80ull); // h1 alone
    EXPECT_EQ(bb_load<uint64_t>(geometry.dark_squares), 0xAA55AA55AA55AA55ull);
    EXPECT_EQ(bb_load<uint64_t>(geometry.file_mask[3]), 0x0101010101010101ull << 3);
    EXPECT_EQ(bb_load<uint64_t>(geometry.rank_mask[2]), 0xFFull << 16);
}

// Squares are numbered without gaps between ranks, so on nine files i1 (8) is followed directly by
// a2 (9). An eastward step has to drop the last file's bit, or the piece would reappear one rank
// up.
TEST(Geometry, StepsNeverWrap) {
    set_geometry(9, 10);
    EXPECT_EQ(geometry.row_mask, 0x1FFu);
    const int i1 = 8;
    EXPECT_EQ(bb_step(bb_square<u128>(i1), DIR_E), u128(0));
    EXPECT_EQ(bb_step(bb_square<u128>(i1), DIR_NE), u128(0));
    EXPECT_EQ(bb_step(bb_square<u128>(i1), DIR_N), bb_square<u128>(17));
    // North from the last rank leaves the board; masking with the board removes it.
    const int i10 = 89;
    // On 9x10 the step lands on bit 98, which a 128-bit word still holds, hence the mask. On 8x8
    // square 63 would go to bit 71 and falls out of the 64-bit word by itself.
    EXPECT_EQ(bb_step(bb_square<u128>(i10), DIR_N) & board_mask<u128>(), u128(0));
    set_geometry(8, 8);
    EXPECT_EQ(bb_step(bb_square<uint64_t>(7), DIR_E), 0u);
    EXPECT_EQ(bb_step(bb_square<uint64_t>(8), DIR_W), 0u);
    EXPECT_EQ(bb_step(bb_square<uint64_t>(63), DIR_N), 0u);
}

TEST(Geometry, CastlingDefaults) {
    set_geometry(10, 8);
    // Entries 0 and 1 are the a-side targets on the first and last rank, 2 and 3 those of the
    // other side. 72 is 7 * 10 + 2, c8 on ten files.
    EXPECT_EQ(geometry.castle_king_to[0], 2);
    EXPECT_EQ(geometry.castle_king_to[1], 72);
    EXPECT_EQ(geometry.castle_king_to[2], 5);
    EXPECT_EQ(geometry.castle_king_to[3], 75);
    EXPECT_EQ(geometry.castle_origin[0][0], u128(0));
    set_geometry(8, 8);
    const uint8_t expected[4] = {2, 58, 6, 62};
    for (int i = 0; i < 4; i++) EXPECT_EQ(geometry.castle_king_to[i], expected[i]);
    // The first index is the wing, the second the side. 0x1C is c1, d1 and e1, so the king's path
    // includes both its start and its target; 0x60 is f1 and g1.
    EXPECT_EQ(geometry.castle_king_path[0][0], u128(0x1C));
    EXPECT_EQ(geometry.castle_empty[1][0], u128(0x60));
    EXPECT_EQ(geometry.castle_origin[1][1], u128(0x90) << 56);
    EXPECT_STREQ(geometry.castle_short_text, "O-O");
    EXPECT_STREQ(geometry.castle_long_text, "O-O-O");
}

// Bits 64 to 127 are visited first, ascending within each half, so the order is not ascending
// overall: 65, 70, 3. bb_lowest still looks at the whole word and finds 3.
TEST(Bitboard, WideScanOrderTakesTheUpperHalfFirst) {
    u128 b = bb_square<u128>(3) | bb_square<u128>(70) | bb_square<u128>(65);
    int order[3];
    int n = 0;
    bb_for_each(b, [&](int s) { order[n++] = s; });
    EXPECT_EQ(order[0], 65);
    EXPECT_EQ(order[1], 70);
    EXPECT_EQ(order[2], 3);
    EXPECT_EQ(bb_lowest(b), 3);
    EXPECT_EQ(bb_count(b), 3);
}

TEST(Bitboard, FillNorthAndRow) {
    set_geometry(10, 10);
    u128 b = bb_square<u128>(make_square(4, 2));
    u128 filled = bb_fill_north(b);
    // The fill includes its own start: e3 up to e10 is eight squares. The mask keeps bits past
    // square 99 out of the count.
    EXPECT_EQ(bb_count(filled & board_mask<u128>()), 8);
    EXPECT_EQ(bb_row(filled, 9), 1u << 4);
    // A positive count shifts towards higher squares and a negative one towards lower.
    EXPECT_EQ(bb_shift(u128(1), 127) >> 127, u128(1));
    EXPECT_EQ(bb_shift(u128(1) << 127, -127), u128(1));
}

} // namespace
