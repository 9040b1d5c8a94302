// The move word's fields and predicates, and the reference random numbers and keys.
#include <gtest/gtest.h>

#include "board/move.h"
#include "board/zobrist.h"

namespace {

// The knight is type 0, so a field holding a knight of side 0 must still count as a piece; the
// drop and promotion cases below depend on that.
constexpr int PAWN = 5, QUEEN = 3, KNIGHT = 0, ROOK = 2, KING = 4;

TEST(MoveWord, DoubleStepOfTheKingsPawn) {
    move_t m = move_builder_t{}
                   .pickup(PAWN, 0, 12)
                   .drop(PAWN, 0, 28)
                   .flags(MOVE_IRREVERSIBLE | MOVE_DOUBLE_STEP)
                   .done();
    EXPECT_EQ(pickup_count(m), 1);
    EXPECT_EQ(drop_count(m), 1);
    EXPECT_EQ(move_from(m), 12);
    EXPECT_EQ(move_to(m), 28);
    EXPECT_EQ(move_piece(m), PAWN);
    // The two flags passed to the builder occupy bits 61 and 63, above the piece fields.
    EXPECT_TRUE(m >> 61 & 1);
    EXPECT_TRUE(m >> 63 & 1);
    EXPECT_FALSE(is_capture(m) || is_promotion(m) || is_castling(m) || is_drop(m));
}

// Two pickups take fields 0 and 1, which pushes the first drop to field 2. Square 127 fills all
// seven bits of its field, so a spill into a neighbouring field would show in the values read
// back.
TEST(MoveWord, CaptureDropStraddlesTheHalves) {
    // The first drop of a capture is field 2: bits 29-40, its square in bits 34-40.
    move_t m = move_builder_t{}.pickup(KNIGHT, 1, 127).pickup(QUEEN, 0, 99).drop(KNIGHT, 1, 99).done();
    EXPECT_EQ(move_to(m), 99);
    EXPECT_EQ((m >> 34) & 127, 99u);
    EXPECT_EQ(field_side(m, 2), 1);
    EXPECT_TRUE(is_capture(m));
    EXPECT_FALSE(is_promotion(m));
}

// The kinds differ by their pickups and drops: a capture has two and one, castling two and two, a
// drop no pickup. A promotion puts down another type than its first pickup, so a capture can be
// one as well.
TEST(MoveWord, Predicates) {
    struct {
        move_t m;
        bool capture, castling, drop, promotion;
    } cases[] = {
        {0, false, false, false, false},
        {move_builder_t{}.drop(KNIGHT, 0, 28).holding(KNIGHT, 0, -1).done(), false, false, true, false},
        {move_builder_t{}.pickup(KING, 0, 4).pickup(ROOK, 0, 7).drop(KING, 0, 6).drop(ROOK, 0, 5).done(),
         false, true, false, false},
        {move_builder_t{}.pickup(PAWN, 0, 52).pickup(QUEEN, 1, 61).drop(QUEEN, 0, 61).done(), true, false,
         false, true},
        {move_builder_t{}.pickup(PAWN, 0, 52).drop(KNIGHT, 0, 60).done(), false, false, false, true},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(is_capture(c.m), c.capture) << std::hex << c.m;
        EXPECT_EQ(is_castling(c.m), c.castling) << std::hex << c.m;
        EXPECT_EQ(is_drop(c.m), c.drop) << std::hex << c.m;
        EXPECT_EQ(is_promotion(c.m), c.promotion) << std::hex << c.m;
    }
    // The empty move reads as square 0 to square 0, so these two alone cannot tell it from a move
    // touching a1.
    EXPECT_EQ(move_from(0), 0);
    EXPECT_EQ(move_to(0), 0);
}

TEST(MoveWord, HoldingField) {
    move_t m = move_builder_t{}.drop(KNIGHT, 1, 40).holding(KNIGHT, 1, -1).done();
    EXPECT_TRUE(has_holding(m));
    EXPECT_EQ(holding_type(m), KNIGHT);
    EXPECT_EQ(holding_side(m), 1);
    // The change has to come back signed: -1 for the piece that leaves the hand.
    EXPECT_EQ(holding_change(m), -1);
}

TEST(MoveWord, FindMoveTakesTheFirstOfTwoPromotions) {
    move_list_t list;
    list.moves[0] = move_builder_t{}.pickup(PAWN, 0, 8).drop(PAWN, 0, 16).done();
    list.moves[1] = move_builder_t{}.pickup(PAWN, 0, 52).drop(QUEEN, 0, 60).done();
    list.moves[2] = move_builder_t{}.pickup(PAWN, 0, 52).drop(KNIGHT, 0, 60).done();
    list.count = 3;
    // Both promotions go from 52 to 60, so the squares alone cannot separate them and list order
    // decides: index 1, the queen. No match and a null list both give -1.
    EXPECT_EQ(find_move(&list, 52, 60), 1);
    EXPECT_EQ(find_move(&list, 8, 24), -1);
    EXPECT_EQ(find_move(nullptr, 8, 16), -1);
}

TEST(Random, ReferenceSequenceAndKeys) {
    // Run first: the generator has not been seeded by anyone in this test binary yet.
    EXPECT_EQ(random_next(), 3510405877u);
    EXPECT_EQ(random_next(), 4290933890u);
    EXPECT_EQ(random_next(), 2191955339u);
    init_hash_keys();
    // The cast comes before the shift because shifting a 32-bit value by 32 is undefined.
    EXPECT_EQ(piece_key[0], uint64_t(3038205173u) << 32 | 3876698131u);
    uint64_t first = piece_key[4095], side = side_key;
    init_hash_keys();
    // Numbers were drawn before the first call and many keys since, yet the second call gives the
    // same keys: they do not depend on where the generator stands.
    EXPECT_EQ(piece_key[4095], first);
    EXPECT_EQ(side_key, side);
    // A zero key would leave a hash unchanged when XORed in, so the side to move would not show.
    EXPECT_NE(side_key, 0u);
    random_seed(4357);
    // Seeding with 4357 restarts the very sequence that the unseeded generator began with.
    EXPECT_EQ(random_next(), 3510405877u);
}

} // namespace
