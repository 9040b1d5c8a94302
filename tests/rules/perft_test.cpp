// Perft tables: every file tests/data/perft/VARIANT.txt lists positions with leaf counts taken from
// an independent program (see the README there). Counts up to QUICK_LIMIT run with the suite;
// the deeper ones in the disabled PerftDeep case (make perft-deep).
#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "rules/perft.h"
#include "rules/test_variants.h"

namespace {

// Splits the expected counts between the two tests through run_cases: a count of exactly 200000
// still runs in Counts, 200001 only in DISABLED_DeepCounts, so no count runs in both.
constexpr uint64_t QUICK_LIMIT = 200000;

struct perft_case_t {
    std::string variant, fen;
    // One-based and counting blank and comment lines too, so a failure message points at the real
    // line of the table.
    int line = 0;
    std::vector<std::pair<int, uint64_t>> counts; // depth, leaves
};

// "POSITION ;D1 20 ;D2 400": a position text, then depth and count pairs after semicolons.
std::vector<perft_case_t> read_cases(const std::string &variant) {
    std::vector<perft_case_t> cases;
    std::ifstream in(std::string(QUARN_TEST_DATA) + "/perft/" + variant + ".txt");
    std::string line;
    for (int number = 1; std::getline(in, line); number++) {
        if (line.empty() || line[0] == '#') continue;
        // Without a semicolon, find gives npos and the whole line becomes the position, with no
        // counts.
        perft_case_t c{variant, line.substr(0, line.find(';')), number, {}};
        while (!c.fen.empty() && c.fen.back() == ' ') c.fen.pop_back();
        // Each substring runs to the end of the line, but extraction stops after two numbers: from
        // "D1 20 ;D2 400" it takes depth 1 and count 20, and the next semicolon yields 2 and 400.
        for (size_t at = line.find(';'); at != std::string::npos; at = line.find(';', at + 1)) {
            std::istringstream field(line.substr(at + 1));
            char d;
            int depth;
            uint64_t count;
            if (field >> d >> depth >> count && d == 'D') c.counts.push_back({depth, count});
        }
        cases.push_back(c);
    }
    return cases;
}

std::vector<std::string> perft_variants() {
    std::vector<std::string> names;
    if (DIR *d = opendir((std::string(QUARN_TEST_DATA) + "/perft").c_str())) {
        while (dirent *e = readdir(d)) {
            const std::string name = e->d_name;
            if (name.size() > 4 && name.substr(name.size() - 4) == ".txt")
                names.push_back(name.substr(0, name.size() - 4));
        }
        closedir(d);
    }
    // readdir promises no order; sorting keeps the test order the same on every machine.
    std::sort(names.begin(), names.end());
    return names;
}

void run_cases(const std::string &variant, bool deep) {
    game_ptr game = build_test_variant(variant);
    ASSERT_TRUE(game) << "no variant " << variant;
    const std::vector<perft_case_t> cases = read_cases(variant);
    // A table that cannot be opened also reads as no cases, so it fails here instead of passing
    // with nothing compared.
    ASSERT_FALSE(cases.empty());
    for (const perft_case_t &c : cases) {
        ASSERT_TRUE(set_position(*game, c.fen)) << variant << ".txt:" << c.line << " refused: " << c.fen;
        // All depths of a case run on the same game without setting the position again, so each
        // perft must unmake its moves completely; the hash is compared after the last depth.
        const uint64_t key = game->board.position_hash;
        for (const auto &[depth, expected] : c.counts) {
            if ((expected > QUICK_LIMIT) != deep) continue;
            EXPECT_EQ(perft(*game, depth), expected)
                << variant << ".txt:" << c.line << " depth " << depth << ": " << c.fen;
        }
        EXPECT_EQ(game->board.position_hash, key) << "perft did not restore " << c.fen;
    }
}

class Perft : public testing::TestWithParam<std::string> {};
TEST_P(Perft, Counts) { run_cases(GetParam(), false); }
TEST_P(Perft, DISABLED_DeepCounts) { run_cases(GetParam(), true); }

// The file's stem becomes the test name suffix, which GoogleTest limits to letters, digits and
// underscores.
std::string variant_name(const testing::TestParamInfo<std::string> &info) { return info.param; }
INSTANTIATE_TEST_SUITE_P(Tables, Perft, testing::ValuesIn(perft_variants()), variant_name);

} // namespace
