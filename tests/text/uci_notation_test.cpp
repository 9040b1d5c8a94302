// The words under which a variant file's variants are offered in UCI_Variant, and the names the
// clients send for the built-in variants.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text/uci_notation.h"

namespace {

TEST(UciNotation, FileVariantWords) {
    const struct {
        const char *name;
        std::vector<std::string> taken;
        const char *word;
    } cases[] = {
        {"Embassy chess (10x8)", {}, "embassychess"},
        {"Hoppel-Poppel (8x8)", {}, "hoppelpoppel"},
        {"Peasants' Revolt (8x8)", {}, "peasantsrevolt"},
        {"Size 8x8 board", {}, "size8x8board"},
        // A built-in name, a word a client splits the option line at, nothing left, a word taken.
        {"Xiangqi (9x10)", {}, "xiangqi2"},
        {"Chess960", {}, "chess9602"},
        {"var", {}, "var2"},
        {"Default (8x8)", {}, "default2"},
        {"((()))", {}, "variant"},
        {"Alpha chess", {"alphachess"}, "alphachess2"},
        {"Alpha chess", {"alphachess", "alphachess2"}, "alphachess3"},
    };
    for (const auto &c : cases) EXPECT_EQ(uci_file_variant_word(c.name, c.taken), c.word) << c.name;
}

TEST(UciNotation, BuiltInNamesAndAliases) {
    const struct {
        const char *value, *name;
    } cases[] = {{"chess", "chess"},
                 {"Normal", "chess"},
                 {"chess960", "fischerandom"},
                 {"maharaja", "maharajah"},
                 {"XiangQi", "xiangqi"},
                 {"burmese", "burmese"},
                 {"indiangrand", "indiangrand"}};
    for (const auto &c : cases) {
        const uci_variant_t *v = find_uci_variant(c.value);
        ASSERT_NE(v, nullptr) << c.value;
        EXPECT_STREQ(v->name, c.name) << c.value;
    }
    // Fairy-stockfish's names for rule sets that differ from Quarn's are not taken.
    for (const char *other : {"sittuyin", "indiangreat", "seirawan", "", "chess "})
        EXPECT_EQ(find_uci_variant(other), nullptr) << other;
}

} // namespace
