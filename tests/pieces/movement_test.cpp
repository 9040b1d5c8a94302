// The movement language: descriptor values, step words, leaper tables and their reuse, and
// robustness against malformed texts.
#include <gtest/gtest.h>

#include <string>

#include "pieces/movement.h"
#include "pieces_fixture.h"

namespace {

// The descriptor of a plain leaper: its number starts at bit 16. The expectations below add the
// second stage's number at bit 20 and the mask's at bit 24.
constexpr move_flags_t leap(int n) { return MF_LEAPER | move_flags_t(n) << 16; }

// Slides use bits 0 to 3 for H, V, D and A, and hops use bits 4 to 7 in the same order. "hop (H)
// slide (D)" is therefore 0x10 | 0x4 = 0x14. A group without a word of its own counts as a slide,
// so "(D)" after a hop adds 0x4. Unknown words and small letters give 0, not the failure value.
TEST(Movement, SliderAndOtherTexts) {
    const struct {
        const char *text;
        move_flags_t flags;
    } cases[] = {
        {"slide (H,V)", 0x3},
        {"slide (D,A)", 0xC},
        {"slide (H,V,D,A)", 0xF},
        {"hop (H,V)", 0x30},
        {"  slide (V)", 0x2},
        {"hop (H) slide (D)", 0x14},
        {"none", 0},
        {"", 0},
        {"   ", 0},
        {"fly (H,V)", 0},
        {"slide (h,v)", 0},
        {"hop (H,V) (D)", 0x34},
    };
    auto game = fresh_board(8, 8);
    for (const auto &c : cases) EXPECT_EQ(parse_movement(c.text), c.flags) << c.text;
}

// A step word has three bits for each direction, clockwise from N at bit 0: NE at 3, E at 6, and
// so on to NW at 21. "step 2NE" is thus 2u << 3.
TEST(Movement, StepWordsAndNumbers) {
    const struct {
        const char *text;
        uint32_t word;
    } cases[] = {
        {"step N", 1},
        {"step NE, NW", 1u << 3 | 1u << 21},
        {"step 2N", 2},
        {"step 2NE,2NW", 2u << 3 | 2u << 21},
        {"step N,NW,NE,SW,SE", 1 | 1u << 21 | 1u << 3 | 1u << 15 | 1u << 9},
        {"step W,E", 1u << 18 | 1u << 6},
        {"step S", 1u << 12},
        {"step N,2N", 3},     // a repeated direction ORs its counts
        {"step 9E", 7u << 6}, // counts above 7 are clamped, the neighbours stay clear
        {"step 12N,1NE", 7 | 1u << 3},
        {"step 0E", 0},
        {"step X", 1}, // an unknown direction counts as N
        {"step  SW ,  W", 1u << 15 | 1u << 18},
    };
    auto game = fresh_board(8, 8);
    // Steppers are numbered from 1, since 0 in a descriptor means no stepper. The rows share one
    // table, so each expects the next number; the 13 rows leave room for two more.
    int number = 1;
    for (const auto &c : cases) {
        EXPECT_EQ(parse_movement(c.text), move_flags_t(number) << 8) << c.text;
        EXPECT_EQ(movement.stepper_steps[number], c.word) << c.text;
        number++;
    }
    EXPECT_EQ(step_count(movement.stepper_steps[2], DIR_NW), 1);
}

TEST(Movement, StepperTextsThatMakeNoStepper) {
    auto game = fresh_board(8, 8);
    // Without a space after the word, or without a direction, no number is used up: the count
    // stays at 1, the reserved entry 0.
    for (const char *text : {"stepN", "step", "steps N"}) EXPECT_EQ(parse_stepper(text), 0u) << text;
    EXPECT_EQ(movement.stepper_count, 1);
}

TEST(Movement, StepperTableFull) {
    auto game = fresh_board(8, 8);
    for (int i = 1; i <= MAX_STEPPERS; i++) ASSERT_EQ(parse_stepper("step N"), move_flags_t(i) << 8);
    // A full stepper table gives 0, the same as an unreadable text, whereas a full leaper table
    // gives MOVE_FLAGS_FAILED.
    EXPECT_EQ(parse_stepper("step 7S"), 0u);
    EXPECT_EQ(movement.stepper_count, 16);
    // Entry 0 has to remain empty, because descriptors without a stepper refer to it.
    EXPECT_EQ(movement.stepper_steps[0], 0u);
}

// Each row is parsed in order after one reset: numbers, definitions and reuse must match.
TEST(Movement, LeaperNumbersDefinitionsAndReuse) {
    // The numbers depend on the rows before. In the fifth row the two stages take the new numbers
    // 3 and 4 while the mask reuses knight 0, so the count rises from 3 to 5. The sixth row uses 4
    // for both stages and adds only mask 5. The last row finds 4 again because signs do not matter
    // in a symmetric leap.
    const struct {
        const char *text;
        move_flags_t flags;
        int leaper_count;
    } cases[] = {
        {"leap (2,1)", leap(0), 1},
        {"leap (1,2)", leap(0), 1}, // the same pair in the other order is reused
        {"leap (0,1)|(1,1)", leap(1), 2},
        {"leap (0,1)|(1,1)", leap(2), 3}, // several pairs always make a new leaper
        {"leap ((0,1)+(1,1))&(2,1)", leap(3) | 4u << 20 | MF_TWO_STAGE | 0u << 24 | MF_MASKED, 5},
        {"leap ((1,1)+(1,1))&(2,2)", leap(4) | 4u << 20 | MF_TWO_STAGE | 5u << 24 | MF_MASKED, 6},
        {"leap (1,0)|leap (2,0)", leap(6), 7},
        {"  leap ( 2 , 2 )", leap(5), 7},
        {"leap (-1,-1)", leap(4), 7},
    };
    auto game = fresh_board(8, 8);
    for (const auto &c : cases) {
        EXPECT_EQ(parse_movement(c.text), c.flags) << c.text;
        EXPECT_EQ(movement.leaper_count, c.leaper_count) << c.text;
    }
    // A leaper of one pair stores its second number in the high four bits and its first in the low
    // four, so (2,1) is 0x12 and (0,1) is 0x10. A leaper of several pairs stores 255, which keeps
    // it from being reused.
    const uint8_t definitions[] = {0x12, 255, 255, 0x10, 0x11, 0x22, 255};
    for (int i = 0; i < 7; i++) EXPECT_EQ(movement.leaper_definition[i], definitions[i]) << i;
}

TEST(Movement, HorseAfterReset) {
    auto game = fresh_board(9, 10);
    // On an empty table nothing can be reused, so the first stage, second stage and mask take 0, 1
    // and 2 in the order of the text.
    EXPECT_EQ(parse_movement("leap ((0,1)+(1,1))&(2,1)"),
              MF_LEAPER | 1u << 20 | MF_TWO_STAGE | 2u << 24 | MF_MASKED);
    EXPECT_EQ(movement.leaper_definition[0], 0x10);
    EXPECT_EQ(movement.leaper_definition[1], 0x11);
    EXPECT_EQ(movement.leaper_definition[2], 0x12);
}

struct table_case {
    int files, ranks;
    const char *text;
    const char *from;
    const char *white, *black; // black is null for symmetric leapers
};

// A symmetric pair stands for both orders and all signs, while an aleap pair is taken literally as
// files and ranks, with the ranks turned round for Black: (1,-1) from e4 is f3 for White and f5
// for Black. Targets off the board are dropped without wrapping, and "leap (9,0)" is still a
// leaper, though one without targets.
TEST(Movement, LeaperTables) {
    const table_case cases[] = {
        {9, 10, "leap (2,1)", "a1", "b3 c2", nullptr},
        {9, 10, "leap (2,1)", "i10", "h8 g9", nullptr},
        {8, 8, "leap (2,1)", "d4", "c2 e2 b3 f3 b5 f5 c6 e6", nullptr},
        {8, 8, "leap (0,1)|(1,1)", "a1", "b1 a2 b2", nullptr},
        {8, 8, "leap (1,0)|leap (2,0)", "a1", "b1 c1 a2 a3", nullptr},
        {10, 8, "leap (3,3)", "a1", "d4", nullptr},
        {8, 8, "leap (9,0)", "a1", "", nullptr},
        {9, 10, "aleap (0,1)|(-1,0)|(1,0)", "e5", "e6 d5 f5", "e4 d5 f5"},
        {8, 8, "aleap (0,1)|(-1,0)|(1,0)", "e5", "e6 d5 f5", "e4 d5 f5"},
        {8, 8, "aleap (0,1)|(1,1)|(1,-1)|(-1,-1)|(-1,1)", "e4", "e5 f5 f3 d3 d5", "e3 f3 f5 d5 d3"},
        {8, 8, "aleap (0,1) | (0,2)", "e4", "e5 e6", "e3 e2"},
    };
    for (const auto &c : cases) {
        auto game = fresh_board(c.files, c.ranks);
        const move_flags_t flags = parse_movement(c.text);
        ASSERT_TRUE(flags & MF_LEAPER) << c.text;
        const int n = first_leaper(flags), s = sq(c.from);
        EXPECT_EQ(names_of(movement.leaper_table[n][s]), names_of(squares(c.white))) << c.text;
        if (c.black) {
            EXPECT_TRUE(flags & MF_ASYMMETRIC) << c.text;
            EXPECT_EQ(names_of(movement.leaper_table_black[n][s]), names_of(squares(c.black))) << c.text;
        }
    }
}

TEST(Movement, AsymmetricLeapers) {
    auto game = fresh_board(8, 8);
    EXPECT_EQ(parse_movement("aleap (0,1)|(-1,0)|(1,0)"), leap(0) | MF_ASYMMETRIC);
    EXPECT_EQ(movement.leaper_definition[0], NO_DEFINITION);
    // A one-pair aleap records its pair but is never taken for the symmetric leap of that pair.
    EXPECT_EQ(parse_movement("aleap (0,1)"), leap(1) | MF_ASYMMETRIC);
    EXPECT_EQ(movement.leaper_definition[1], 0x10);
    EXPECT_EQ(parse_movement("leap (0,1)"), leap(2));
    // Second stage and mask: an existing symmetric leaper serves, otherwise new numbers follow n.
    EXPECT_EQ(parse_movement("aleap (0,1)+(1,1)&(0,1)"),
              leap(3) | 4u << 20 | MF_TWO_STAGE | 2u << 24 | MF_MASKED | MF_ASYMMETRIC);
    EXPECT_EQ(movement.leaper_count, 5);
    // The second stage of an aleap keeps its direction too: (1,1) from e4 leads to f5 alone, where
    // a symmetric leap would have four targets.
    EXPECT_EQ(movement.leaper_table[4][sq("e4")], squares("f5"));
}

TEST(Movement, LeaperTableFull) {
    auto game = fresh_board(8, 8);
    // Leaves exactly one number free, so that a text needing two must fail halfway.
    for (int i = 0; i < MAX_LEAPERS - 1; i++) ASSERT_EQ(parse_leaper("leap (7,7)|(7,6)"), leap(i));
    // The second stage finds no room: nothing of the text stays.
    EXPECT_EQ(parse_leaper("leap ((0,1)+(1,1))"), MOVE_FLAGS_FAILED);
    EXPECT_EQ(parse_leaper("aleap (0,1)&(1,2)"), MOVE_FLAGS_FAILED);
    // The first stage had already found a place when the second failed, so that place has to be
    // given back. The next line proves it by receiving number 15.
    EXPECT_EQ(movement.leaper_count, MAX_LEAPERS - 1);
    EXPECT_EQ(parse_leaper("leap (2,1)"), leap(15));
    // The full table refuses even this pair, although leaper 15 was just made from it.
    EXPECT_EQ(parse_leaper("leap (2,1)"), MOVE_FLAGS_FAILED);
    EXPECT_EQ(parse_movement("aleap (0,1)"), MOVE_FLAGS_FAILED);
    EXPECT_EQ(movement.leaper_count, MAX_LEAPERS);
}

// An unreadable text gives 0 and not the failure value, which stands for a full table. This also
// holds where the beginning is sound, as in "leap (1,1)+".
TEST(Movement, UnreadableLeapsMakeNothing) {
    auto game = fresh_board(8, 8);
    for (const char *text :
         {"leap", "leap (", "leap (2", "leap (2,", "leap (2,1", "leap 2,1", "leap (a,b)", "leap |",
          "leap (1,1)+", "leap (1,1)&(x", "aleap", "aleap |", "aleap (1,", "leaper"})
        EXPECT_EQ(parse_movement(text), 0u) << text;
    // The texts share one table, so a single check at the end finds a leaper left behind by any of
    // them.
    EXPECT_EQ(movement.leaper_count, 0);
}

// Every prefix of every form, and the forms with characters dropped, must parse into either a
// failure or a descriptor whose tables exist; the sanitizer build checks the reads.
TEST(Movement, DamagedTextsStayInBounds) {
    // The last text has numbers too large for a 32-bit integer.
    const std::string texts[] = {"leap ((0,1)+(1,1))&(2,1)",
                                 "aleap (0,1)|(-1,0)|(1,0)+(1,1)&(2,1)",
                                 "step 2NE,2NW, 7S",
                                 "slide (H,V,D,A)",
                                 "hop (H,V)",
                                 "leap (1,0)|leap (2,0)",
                                 "leap (99999999999,-77777777777)"};
    auto game = fresh_board(16, 8);
    for (const auto &text : texts)
        for (size_t cut = 0; cut <= text.size(); cut++) {
            std::string damaged = text;
            // When cut equals the length, erase removes nothing, so the last round also parses the
            // undamaged text.
            damaged.erase(cut, 1);
            for (const std::string &t : {text.substr(0, cut), damaged}) {
                // Without a reset for each text, leapers of earlier texts would raise the count
                // and hide a number that is out of range, and the tables would soon be full.
                reset_movement_tables();
                const move_flags_t f = parse_movement(t);
                if (f == MOVE_FLAGS_FAILED) continue;
                if (f & MF_LEAPER) { EXPECT_LT(first_leaper(f), movement.leaper_count) << t; }
                if (f & MF_TWO_STAGE) { EXPECT_LT(second_leaper(f), movement.leaper_count) << t; }
                if (f & MF_MASKED) { EXPECT_LT(mask_leaper(f), movement.leaper_count) << t; }
                EXPECT_LT(stepper_number(f), movement.stepper_count) << t;
                // After a reset the first stepper made is number 1. Eight directions of three bits
                // take up 24 bits, so a higher bit would mean that a count had spilled out of its
                // field.
                EXPECT_EQ(movement.stepper_steps[1] >> 24, 0u) << t; // counts stay in their fields
            }
        }
}

} // namespace
