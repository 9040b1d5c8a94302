// Static evaluation on small positions of the built-in variants: the cache and the lazy exit, each
// part on positions that isolate it, the bare-king ending, and colour symmetry.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "board/play.h"
#include "board/position.h"
#include "board/zobrist.h"
#include "eval/eval_cache.h"
#include "eval/evaluate.h"
#include "eval/piece_analysis.h"
#include "pieces/builder.h"
#include "rules/attacks.h"
#include "rules/movegen.h"
#include "rules/test_variants.h"
#include "search/search_memory.h"
#include "text/fen.h"
#include "variants/catalogue.h"
#include "variants/variant_file.h"
#include "variants/variants_fixture.h"

namespace {

// A built game with its position read from text. Tables the game does not have yet (evaluation
// cache, search memory) are made on request and released here.
struct test_game_t {
    game_t *game = nullptr;
    bool own_cache = false, own_search = false;

    test_game_t() = default;
    test_game_t(const test_game_t &) = delete;
    test_game_t &operator=(const test_game_t &) = delete;
    ~test_game_t() {
        if (!game) return;
        if (own_cache) {
            cache_destroy(game->eval_cache);
            game->eval_cache = nullptr;
        }
        if (own_search) {
            search_memory_destroy(game->search);
            game->search = nullptr;
        }
        free_game(game);
    }

    void set_position(const char *fen) {
        read_fen(game, fen);
        ASSERT_TRUE(position_consistent(*game)) << fen;
        int pieces = 0;
        for (const char *p = fen; *p && *p != ' ' && *p != '['; p++) pieces += std::isalpha(*p) != 0;
        ASSERT_EQ(bb_count(game->board.colour_bb[WHITE] | game->board.colour_bb[BLACK]), pieces)
            << "position text not read: " << fen;
    }
    eval_cache_t *cache() {
        if (!game->eval_cache) {
            game->eval_cache = cache_create(EVAL_CACHE_DEFAULT_ENTRIES);
            own_cache = true;
        }
        return game->eval_cache;
    }
    search_memory_t *search() {
        if (!game->search) {
            game->search = search_memory_create();
            own_search = true;
        }
        return game->search;
    }
    void set_fifty(int counter) { game->fifty_history[game->history_length] = static_cast<uint8_t>(counter); }
    int side() const { return game->board.side_to_move; }
};

std::unique_ptr<test_game_t> load(variant_constructor_t build, const char *fen) {
    init_hash_keys();
    auto g = std::make_unique<test_game_t>();
    g->game = build();
    if (!g->game) return nullptr;
    new_game(g->game);
    g->game->error_out = nullptr;
    g->set_position(fen);
    return g;
}

#define LOAD(name, build, fen)                                                                               \
    auto name = load(build, fen);                                                                            \
    ASSERT_TRUE(name) << "variant not built";                                                                \
    if (HasFatalFailure()) return

eval_parts_t parts_of(test_game_t &g) {
    eval_parts_t parts;
    evaluate_parts(g.game, parts);
    return parts;
}

// The full evaluation for the side to move, as the search would see it without shortcuts.
int full_score(test_game_t &g) {
    const int total = parts_of(g).total;
    return g.side() == WHITE ? total : -total;
}

// The colour-mirrored twin of a position text: ranks reversed, piece and holding letters and
// castling rights of the other colour, the other side to move, the en-passant square mirrored.
std::string mirror_fen(const std::string &fen) {
    std::istringstream in(fen);
    std::string placement, side, castling, ep, rest, word;
    in >> placement >> side >> castling >> ep;
    while (in >> word) rest += " " + word;
    auto swap_case = [](std::string s) {
        for (char &c : s)
            c = std::isupper(static_cast<unsigned char>(c)) ? static_cast<char>(std::tolower(c))
                                                            : static_cast<char>(std::toupper(c));
        return s;
    };
    std::string holdings;
    if (const size_t bracket = placement.find('['); bracket != std::string::npos) {
        holdings = swap_case(placement.substr(bracket));
        placement.resize(bracket);
    }
    std::vector<std::string> ranks;
    std::istringstream rows(placement);
    for (std::string row; std::getline(rows, row, '/');) ranks.insert(ranks.begin(), swap_case(row));
    std::string board;
    for (const std::string &row : ranks) board += (board.empty() ? "" : "/") + row;
    if (ep != "-")
        ep = ep.substr(0, 1) + std::to_string(static_cast<int>(ranks.size()) + 1 - std::stoi(ep.substr(1)));
    return board + holdings + " " + (side == "w" ? "b" : "w") + " " +
           (castling == "-" ? castling : swap_case(castling)) + " " + ep + rest;
}

// ---- Cache and lazy exit ----------------------------------------------------------------------

TEST(EvaluateCache, HitReturnsStoredScoreScaledByFiftyCounter) {
    const struct {
        int counter, side, expected;
    } cases[] = {
        {0, WHITE, 205},   // stored 200, plus the mover's 5
        {80, WHITE, 205},  // 80 reversible plies leave it unchanged
        {90, WHITE, 115},  // 200 * 11 / 20 = 110
        {90, BLACK, -105}, // the same from Black's view
        {100, WHITE, 15},  // one twentieth
    };
    LOAD(g, variant_normal, "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3");
    cache_store(g->cache(), g->game->board.position_hash, 200);
    for (const auto &c : cases) {
        g->set_fifty(c.counter);
        EXPECT_EQ(evaluate(g->game, c.side, -MATE, MATE), c.expected) << "counter " << c.counter;
    }
}

TEST(EvaluateCache, StoresTheScoreBeforeFiftyScaling) {
    LOAD(g, variant_normal, "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3");
    g->cache();
    g->set_fifty(90);
    const int uncached = full_score(*g);
    const int first = evaluate(g->game, WHITE, -MATE, MATE);
    ASSERT_NE(cache_probe(g->game->eval_cache, g->game->board.position_hash), nullptr);
    EXPECT_EQ(first, uncached);
    EXPECT_EQ(evaluate(g->game, WHITE, -MATE, MATE), uncached);
    g->set_fifty(0);
    const int fresh = full_score(*g);
    EXPECT_EQ(evaluate(g->game, WHITE, -MATE, MATE), fresh) << "the cached value must not carry the scaling";
}

TEST(EvaluateLazyExit, ReturnsMaterialFarOutsideTheWindow) {
    // White is 900 ahead: two rooks and two pawns against three pawns.
    const struct {
        const char *fen;
        int alpha, beta;
        bool lazy;
        int expected;
    } cases[] = {
        {"4k3/ppp5/8/8/8/8/PP6/RR2K3 w - - 0 1", -50, 50, true, 905},
        {"4k3/ppp5/8/8/8/8/PP6/RR2K3 b - - 0 1", -50, 50, true, -895},
        {"4k3/ppp5/8/8/8/8/PP6/RR2K3 w - - 0 1", -50, 450, false, 0}, // 900 - 500 is inside
        {"4k3/p7/8/8/8/8/8/RR2K3 w - - 0 1", -50, 50, false, 0},      // Black has two pieces
    };
    for (const auto &c : cases) {
        LOAD(g, variant_normal, c.fen);
        g->cache();
        const int score = evaluate(g->game, g->side(), c.alpha, c.beta);
        const bool stored = cache_probe(g->game->eval_cache, g->game->board.position_hash) != nullptr;
        if (c.lazy) {
            EXPECT_EQ(score, c.expected) << c.fen;
            EXPECT_FALSE(stored) << "a lazy exit stores nothing";
        } else {
            EXPECT_EQ(score, full_score(*g)) << c.fen << " window " << c.alpha << " " << c.beta;
            EXPECT_TRUE(stored);
        }
    }
}

// ---- Parts ------------------------------------------------------------------------------------

TEST(EvaluatePawns, DoubledAdvancedPassedAndBlocked) {
    const struct {
        variant_constructor_t variant;
        const char *fen;
        int pawns;
    } cases[] = {
        // e2: doubled -5, advance 2, passed 3; e3: advance 4, passed 8. Only the rear pawn is doubled.
        {variant_normal, "4k3/8/8/8/8/4P3/4P3/4K3 w - - 0 1", 12},
        {variant_normal, "4k3/4p3/4p3/8/8/8/8/4K3 w - - 0 1", -12},
        // Neither is passed: d5 advance 8; e7 (rank 1 from Black's side) advance 2.
        {variant_normal, "4k3/4p3/8/3P4/8/8/8/4K3 w - - 0 1", 6},
        // e2 is Black's rank 6: advance 12, passed 44.
        {variant_normal, "4k3/8/8/8/8/8/4p3/N3K3 w - - 0 1", -56},
        // Blocked by an enemy pawn: nothing at all.
        {variant_normal, "4k3/8/8/4p3/4P3/8/8/4K3 w - - 0 1", 0},
        // Promoting to a ferz (bonus 20 of 128): on 8x8 the passed bonus is scaled (8 * 20 / 128 = 1),
        // on a wide board it is the full rank curve (8).
        {variant_shatranj, "4k3/8/8/8/8/4P3/8/4K3 w - - 0 1", 4 + 1},
        {variant_courier, "5k6/12/12/12/12/4P7/12/5K6 w - - 0 1", 4 + 8},
    };
    for (const auto &c : cases) {
        LOAD(g, c.variant, c.fen);
        EXPECT_EQ(parts_of(*g).pawns, c.pawns) << c.fen;
    }
}

TEST(EvaluateLines, FilesRanksAndDiagonals) {
    const struct {
        variant_constructor_t variant;
        const char *fen;
        int lines;
    } cases[] = {
        {variant_normal, "4k3/8/8/8/8/8/8/R3K3 w - - 0 1", 20},           // open file
        {variant_normal, "4k3/p7/8/8/8/8/8/R3K3 w - - 0 1", 5},           // only Black pawns on it
        {variant_normal, "4k3/8/8/8/8/8/P7/R3K3 w - - 0 1", 0},           // own pawn on it
        {variant_normal, "4k3/8/8/8/8/8/R7/R3K3 w - - 0 1", 45},          // two on an open file: 20 + 20 + 5
        {variant_normal, "4k3/p7/8/8/8/8/R7/R3K3 w - - 0 1", 15},         // two on a half-open file
        {variant_normal, "4k3/R7/8/8/8/8/8/4K3 w - - 0 1", 35},           // open file and seventh rank
        {variant_normal, "4k3/8/8/8/8/8/r7/4K3 w - - 0 1", -35},          // Black on the second rank
        {variant_normal, "4k3/8/8/8/8/2B5/1B6/4K3 w - - 0 1", 2},         // two on one diagonal
        {variant_grand, "4k5/R9/10/10/10/10/10/10/10/4K5 w - - 0 1", 35}, // 10x10: rank 9 is next-to-last
    };
    for (const auto &c : cases) {
        LOAD(g, c.variant, c.fen);
        EXPECT_EQ(parts_of(*g).lines, c.lines) << c.fen;
    }
}

TEST(EvaluateDevelopment, UnmovedPiecesAndCastling) {
    const char *start = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
    const struct {
        variant_constructor_t variant;
        const char *root, *fen;
        int development;
    } cases[] = {
        {variant_normal, nullptr, start, 0},
        // White lost its castlings: Black still could castle (+7), and White's rooks count as
        // moved pieces (+8).
        {variant_normal, nullptr, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w kq - 0 1", 7 + 8},
        // ... and lost them since the search started (-15).
        {variant_normal, start, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w kq - 0 1", 7 + 8 - 15},
        // On 8x8 an unmoved king alone is not ready: it needs an unmoved piece in a corner.
        {variant_normal, nullptr, "4k3/8/8/8/8/8/8/4K3 w KQ - 0 1", 0},
        // On a wide board the king's square belongs to both wings' origins.
        {variant_capablanca, nullptr, "5k4/10/10/10/10/10/10/5K4 w KQ - 0 1", -7},
        // Pieces between king and rooks count again: White 19 + 7, Black 16 + 4.
        {variant_capablanca, nullptr, "rnabqk3r/pppppppppp/10/10/10/10/PPPPPPPPPP/RNABQKBCNR w KQkq - 0 1",
         4 * (20 - 26)},
    };
    for (const auto &c : cases) {
        LOAD(g, c.variant, c.fen);
        if (c.root) {
            g->set_position(c.root);
            g->game->root_board = g->game->board;
            g->set_position(c.fen);
        }
        EXPECT_EQ(parts_of(*g).development, c.development) << c.fen;
    }
}

TEST(EvaluateThreats, LooseAndUnderdefendedPieces) {
    const struct {
        const char *fen;
        int threats;
    } cases[] = {
        {"4k3/8/8/3p4/4N3/8/8/4K3 w - - 0 1", -320 / 8},      // knight attacked, undefended
        {"4k3/8/8/3p4/4N3/5P2/8/4K3 w - - 0 1", -(220 >> 3)}, // defended, but a pawn attacks it
        {"4k3/8/8/8/8/8/3n3P/4K3 w - - 0 1", 0},              // a king's attack is no threat
    };
    for (const auto &c : cases) {
        LOAD(g, variant_normal, c.fen);
        EXPECT_EQ(parts_of(*g).threats, c.threats) << c.fen;
    }
}

TEST(EvaluateKings, PlacementAndSafetyWithOneOrTwoRoyalPieces) {
    // centre_table: e1 3, c8 2, f8 2.
    const struct {
        const char *fen;
        int king_placement;
        bool black_safety_term;
    } cases[] = {
        // Both sides have more than three types: two Black kings are scored like a White one
        // and get no safety term; White's king is covered (index 0), so safety stays 0.
        {"lgk2kw1/7h/8/8/8/8/3PPP2/RNBQKBNR w - - 0 1", -3 - 2 - 2, false},
        // One Black king: it gains its centre value and, exposed, a safety term.
        {"lgk1w3/7h/8/8/8/8/3PPP2/RNBQKBNR w - - 0 1", -3 + 2, true},
        // Black has two types only: every royal piece counts twice, no safety terms.
        {"2k2k2/7h/8/8/8/8/3PPP2/RNBQKBNR w - - 0 1", 2 * 3 - 2 * 2 - 2 * 2, false},
    };
    for (const auto &c : cases) {
        LOAD(g, variant_spartan, c.fen);
        const eval_parts_t p = parts_of(*g);
        EXPECT_EQ(p.king_placement, c.king_placement) << c.fen;
        if (c.black_safety_term)
            EXPECT_GT(p.safety, 0) << c.fen;
        else
            EXPECT_EQ(p.safety, 0) << c.fen;
    }
}

TEST(EvaluateKings, WideBoardFrontRowBeyondTheLastRank) {
    // White's king on the last rank, Black's pieces (weights 8 + 1 + 1 + 8 + 12 = 30) far from it,
    // Black's own king fully covered. The safety index is the king's rank 7, plus on a wide board
    // the three front-row squares beyond the board, which count as missing cover.
    const struct {
        variant_constructor_t variant;
        const char *fen;
        int index;
    } cases[] = {
        {variant_normal, "k3K3/pp6/8/8/4N2Q/7P/8/n5Rr w - - 0 1", 7},
        {variant_capablanca, "k3K5/pp8/10/10/4N2Q2/7P2/10/n5Rr2 w - - 0 1", 7 + 3},
    };
    for (const auto &c : cases) {
        LOAD(g, c.variant, c.fen);
        EXPECT_EQ(parts_of(*g).safety, -(30 * 30 * king_safety_curve[c.index] / 9216)) << c.fen;
    }
}

// ---- Bare-king ending ---------------------------------------------------------------------------

TEST(EvaluateBareKing, DrivesTheLoneKingAndKnowsWhoCannotWin) {
    const struct {
        const char *fen;
        int score; // side to move's view, no bonus for the mover
    } cases[] = {
        // K+B+N (645) against a king on a1: 645 twice, kings 2 apart (-16), corner distance 84,
        // and 350 when the bishop covers the corner's colour.
        {"8/8/8/8/4N3/2K5/8/k1B5 w - - 0 1", 1290 - 16 + 84 + 350},
        {"8/8/8/8/4N3/2K5/8/k2B4 w - - 0 1", 1290 - 16 + 84 + 0},
        {"8/8/8/8/4N3/2K5/8/k1B5 b - - 0 1", -(1290 - 16 + 84 + 350)},
        {"k3B3/8/2K5/4N3/8/8/8/8 w - - 0 1", 1290 - 16 + 84 + 350}, // a8 with a light bishop
        {"k2B4/8/2K5/4N3/8/8/8/8 w - - 0 1", 1290 - 16 + 84 + 0},
        // K+N cannot win: only the driving term is left.
        {"8/8/8/8/8/2K5/8/k1N5 w - - 0 1", -16 + 84},
        {"8/8/8/8/8/2K5/8/k1N5 b - - 0 1", 16 - 84},
        // King against king: nobody is driven.
        {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", 0},
        {"4k3/8/8/8/8/8/8/4K3 b - - 0 1", 0},
    };
    for (const auto &c : cases) {
        LOAD(g, variant_normal, c.fen);
        g->cache();
        EXPECT_EQ(evaluate(g->game, g->side(), -MATE, MATE), c.score) << c.fen;
        EXPECT_EQ(cache_probe(g->game->eval_cache, g->game->board.position_hash), nullptr)
            << "the ending is not cached";
    }
}

// Where baring the king wins (Shatranj), a piece that cannot mate still wins the game: the lone king
// is scored by the bare-king ending, with the material counted twice, and a side ahead with such a
// piece keeps its score instead of the fallback.
TEST(EvaluateBareKing, BaringTheKingWinsWhereTheRulesSaySo) {
    const struct {
        const char *fen;
        int at_least; // White's view: well beyond the material alone
    } cases[] = {
        {"4k3/8/8/8/8/8/8/3FK3 w - - 0 1", 150 * 3 / 2}, // a ferz bares the king
        {"4k3/8/8/8/8/8/8/3NK3 w - - 0 1", 320 * 3 / 2}, // a knight
        {"4k3/4p3/8/8/8/8/8/3FK3 w - - 0 1", 50 - 25},   // ferz against pawn: ahead, not the fallback
    };
    for (const auto &c : cases) {
        LOAD(g, variant_shatranj, c.fen);
        EXPECT_GE(evaluate(g->game, WHITE, -MATE, MATE), c.at_least) << c.fen;
    }
    // Without the rule, king and knight cannot win: only the driving term is left.
    LOAD(normal, variant_normal, "4k3/8/8/8/8/8/8/3NK3 w - - 0 1");
    EXPECT_LT(evaluate(normal->game, WHITE, -MATE, MATE), 100);
}

// The tuned play's numbers of makruk's kind for the length of a test.
struct makruk_numbers_t {
    makruk_numbers_t() { take(play_t::tuned); }
    ~makruk_numbers_t() { take(play_t::specified); }
    static void take(play_t play) {
        select_play(play);
        select_play_variant(play_variant_t::makruk);
    }
};

// In makruk the tuned play brings the strong side's pieces to the lone king and drives it to
// that side's far rank, where the khon mates it: K+R against a king on d5 is 500 twice, the
// kings 4 apart (-32), the rook's steps to the king (-6 each), the far rank (12 a rank, 4 for
// rank 5 seen from the strong side) and the centre distance 12. The specified play has neither.
TEST(EvaluateBareKing, TheTunedPlayMatesWithTheShortSteppingPieces) {
    const struct {
        const char *fen;
        int tuned, specified; // side to move's view
    } cases[] = {
        {"8/8/8/3k4/3R4/8/8/4K3 w - - 0 1", 1000 - 32 - 6 + 48 + 12, 1000 - 32 + 12},
        {"8/8/8/3k4/8/8/8/4K2R w - - 0 1", 1000 - 32 - 24 + 48 + 12, 1000 - 32 + 12},
        // Black's far rank is White's first: its twin scores alike.
        {"4k3/8/8/3r4/3K4/8/8/8 b - - 0 1", 1000 - 32 - 6 + 48 + 12, 1000 - 32 + 12},
        {"4k3/8/8/3r4/3K4/8/8/8 w - - 0 1", -(1000 - 32 - 6 + 48 + 12), -(1000 - 32 + 12)},
        // Pawns are not brought: they go to promote.
        {"8/8/8/3k4/3P4/8/8/4K3 w - - 0 1", 200 - 32 + 48 + 12, 200 - 32 + 12},
    };
    for (const auto &c : cases) {
        LOAD(g, variant_makruk, c.fen);
        {
            makruk_numbers_t tuned;
            EXPECT_EQ(evaluate(g->game, g->side(), -MATE, MATE), c.tuned) << c.fen;
        }
        EXPECT_EQ(evaluate(g->game, g->side(), -MATE, MATE), c.specified) << c.fen;
    }
}

// Mets are bound to the squares of one colour. The tuned play of makruk's kind knows that a king
// with mets all of one colour cannot mate a lone king: it scores 0, where the specified play sees
// a won ending. Mets of both colours, a khon or a pawn keep the ending alive.
TEST(EvaluateBareKing, TheTunedPlayKnowsThatMetsOfOneColourCannotMate) {
    const struct {
        const char *fen;
        bool dead;
    } cases[] = {
        {"8/8/8/8/4k3/4M3/8/M1M1K3 w - - 0 1", true},  // three mets on dark squares
        {"m1m1k3/8/4m3/4K3/8/8/8/8 b - - 0 1", true},  // Black's three on light squares
        {"m1m1k3/8/4m3/4K3/8/8/8/8 w - - 0 1", true},  // the same, White to move
        {"8/8/8/8/4k3/1M6/8/M1M1K3 w - - 0 1", false}, // one of them on a light square
        {"8/8/8/8/4k3/4M3/8/M1S1K3 w - - 0 1", false}, // a khon
        {"8/8/8/8/4k3/4M3/P7/M3K3 w - - 0 1", false},  // a pawn
    };
    for (const auto &c : cases) {
        LOAD(g, variant_makruk, c.fen);
        const int specified = evaluate(g->game, g->side(), -MATE, MATE);
        EXPECT_GT(std::abs(specified), 500) << c.fen;
        makruk_numbers_t tuned;
        const int v = evaluate(g->game, g->side(), -MATE, MATE);
        if (c.dead)
            EXPECT_EQ(v, 0) << c.fen;
        else
            EXPECT_GT(std::abs(v), 500) << c.fen;
    }
}

// Against a lone king, the tuned play of makruk's and courier's kind knows the short leapers that
// cannot mate (scored 0), those that win a few positions only (the lone king driven, the material
// not counted) and those that win; the specified play scores the material or the drive.
TEST(EvaluateBareKing, TheTunedPlayKnowsWhichShortLeapersCannotMate) {
    enum verdict_t { dead, drive, open };
    const struct {
        variant_constructor_t variant;
        const char *fen;
        verdict_t verdict;
    } cases[] = {
        {variant_makruk, "8/8/8/8/4k3/8/2M5/2M1K3 w - - 0 1", dead},        // mets of both colours
        {variant_makruk, "2m1k3/2m5/8/8/8/8/8/4K3 b - - 0 1", dead},        // Black's, Black to move
        {variant_makruk, "2m1k3/2m5/8/8/8/8/8/4K3 w - - 0 1", dead},        // the same, White to move
        {variant_makruk, "8/8/8/8/4k3/8/2N5/2N1K3 w - - 0 1", dead},        // two knights
        {variant_makruk, "8/8/8/8/4k3/8/8/2S1K3 w - - 0 1", dead},          // a khon alone
        {variant_makruk, "8/8/8/8/4k3/8/2N5/2M1K3 w - - 0 1", drive},       // knight and met
        {variant_makruk, "8/8/8/8/4k3/8/2S5/2M1K3 w - - 0 1", open},        // khon and met
        {variant_makruk, "8/8/8/8/4k3/8/2S5/2S1K3 w - - 0 1", open},        // two khons
        {variant_makruk, "8/8/8/8/4k3/8/2N5/R3K3 w - - 0 1", open},         // a rook
        {variant_makruk, "8/8/8/8/4k3/8/P1N5/2M1K3 w - - 0 1", open},       // a pawn beside them
        {variant_courier, "12/12/12/5k6/12/12/3E8/3E1K6 w - - 0 1", dead},  // two alfils
        {variant_courier, "12/12/12/5k6/12/12/3W8/3F1K6 w - - 0 1", drive}, // wazir and ferz
        {variant_courier, "12/12/12/5k6/12/12/3W8/3N1K6 w - - 0 1", open},  // wazir and knight
        {variant_courier, "12/12/12/5k6/12/12/12/3M1K6 w - - 0 1", open},   // the man
    };
    for (const auto &c : cases) {
        LOAD(g, c.variant, c.fen);
        const int specified = evaluate(g->game, g->side(), -MATE, MATE);
        EXPECT_NE(specified, 0) << c.fen;
        select_play(play_t::tuned);
        select_play_variant(play_variant(*g->game));
        const int v = evaluate(g->game, g->side(), -MATE, MATE);
        select_play(play_t::specified);
        select_play_variant(play_variant_t::general);
        if (c.verdict == dead) {
            EXPECT_EQ(v, 0) << c.fen;
        } else {
            EXPECT_NE(v, 0) << c.fen;
        }
        if (c.verdict == drive) {
            EXPECT_GT(std::abs(specified), 250) << c.fen;
            EXPECT_LT(std::abs(v), 150) << c.fen;
        }
    }
}

// A side far enough ahead against a king without pawns drives that king to the edge and its own
// king to it under the tuned play of makruk's kind: the score differs from the specified play's by
// the centre distance of the weaker king less 8 for each step between the kings (84 for a corner,
// kings two apart), and by nothing where the weaker side keeps a pawn or the lead is small. The
// evaluation cache keeps the two plays' scores apart.
TEST(EvaluateMopUp, TheTunedPlayDrivesTheWeakerKingInMakruk) {
    const struct {
        const char *fen;
        int drive; // side to move's view
    } cases[] = {
        {"k7/8/2K5/8/8/3m4/8/R7 w - - 0 1", 84 - 16}, // rook against met: 350 ahead
        {"r7/8/3M4/8/8/2k5/8/K7 b - - 0 1", 84 - 16}, // its twin
        {"r7/8/3M4/8/8/2k5/8/K7 w - - 0 1", -(84 - 16)},
        {"k7/8/2K5/8/8/3s4/8/R7 w - - 0 1", 84 - 16}, // rook against khon: 250 ahead
        {"k7/p7/2K5/8/8/3m4/8/R7 w - - 0 1", 0},      // the weaker side keeps a pawn
        {"k7/8/2K5/8/8/3m4/8/N7 w - - 0 1", 0},       // knight against met: 170 ahead
    };
    for (const auto &c : cases) {
        LOAD(g, variant_makruk, c.fen);
        const int specified = full_score(*g);
        {
            makruk_numbers_t tuned;
            EXPECT_EQ(full_score(*g) - specified, c.drive) << c.fen;
            g->cache();
            EXPECT_EQ(evaluate(g->game, g->side(), -MATE, MATE), specified + c.drive) << c.fen;
        }
        // The tuned play's cached score is not the specified play's.
        EXPECT_EQ(evaluate(g->game, g->side(), -MATE, MATE), specified) << c.fen;
    }
}

// The tuned play's numbers of shatranj's kind for the length of a test.
struct shatranj_numbers_t {
    shatranj_numbers_t() { take(play_t::tuned); }
    ~shatranj_numbers_t() { take(play_t::specified); }
    static void take(play_t play) {
        select_play(play);
        select_play_variant(play_variant_t::shatranj);
    }
};

// In shatranj the tuned play's evaluation counts the alfil 130, below the ferz (150), where the
// specified play counts the catalogue's 200: an alfil against a ferz is behind, not ahead. The
// evaluation cache keeps the two plays' scores apart.
TEST(EvaluateShatranj, TheTunedPlayCountsTheAlfilBelowTheFerz) {
    const struct {
        const char *fen;
        int tuned, specified; // material, White's view
    } cases[] = {
        {"4k3/4p3/8/8/8/8/4P3/2E1K3 w - - 0 1", 130, 200},
        {"2e1k3/4p3/8/8/8/8/4P3/3FK3 w - - 0 1", 150 - 130, 150 - 200},
        {"2e1k3/4p3/8/8/8/8/4P3/3FK3 b - - 0 1", 150 - 130, 150 - 200},
        // Two alfils, on either colour, and their pair's 30.
        {"2e1ke2/4p3/8/8/8/8/4P3/3FK3 w - - 0 1", 150 - 260 - 30, 150 - 400 - 30},
    };
    for (const auto &c : cases) {
        LOAD(g, variant_shatranj, c.fen);
        const int specified = full_score(*g);
        EXPECT_EQ(parts_of(*g).material, c.specified) << c.fen;
        {
            shatranj_numbers_t tuned;
            EXPECT_EQ(parts_of(*g).material, c.tuned) << c.fen;
            g->cache();
            EXPECT_EQ(evaluate(g->game, g->side(), -MATE, MATE), full_score(*g)) << c.fen;
        }
        EXPECT_EQ(evaluate(g->game, g->side(), -MATE, MATE), specified) << c.fen;
    }
}

// ---- Colour symmetry ----------------------------------------------------------------------------

// Every part of a position and of its colour-mirrored twin, read into the same game one after the
// other (only the most recently built game may be played).
void expect_mirrored(game_t &game, const std::string &text) {
    const std::string twin = mirror_fen(text);
    SCOPED_TRACE(text + "  /  " + twin);
    ASSERT_TRUE(set_position(game, text));
    eval_parts_t p;
    evaluate_parts(&game, p);
    const int score = evaluate(&game, game.board.side_to_move, -MATE, MATE);
    ASSERT_TRUE(set_position(game, twin));
    eval_parts_t q;
    evaluate_parts(&game, q);
    EXPECT_EQ(p.material, -q.material);
    EXPECT_EQ(p.development, -q.development);
    EXPECT_EQ(p.pawns, -q.pawns);
    EXPECT_EQ(p.mobility, -q.mobility);
    EXPECT_EQ(p.lines, -q.lines);
    EXPECT_EQ(p.king_placement, -q.king_placement);
    EXPECT_EQ(p.safety, -q.safety);
    EXPECT_EQ(p.threats, -q.threats);
    EXPECT_EQ(p.total, -q.total);
    // From the mover's view, side-to-move bonus included, twins score alike.
    EXPECT_EQ(evaluate(&game, game.board.side_to_move, -MATE, MATE), score);
}

// Visits positions along a few random games from the given start (the variant's own when empty):
// the opening, the middle game and, where the playout gets there, the ending with few pieces. The
// visit may leave another position in the game; the playout goes on from there.
template <class F> void visit_playouts(game_t &game, const std::string &start, F visit) {
    uint64_t seed = 0x9E3779B97F4A7C15ull;
    for (int playout = 0; playout < 4; playout++) {
        ASSERT_TRUE(set_position(game, start));
        for (int ply = 0; ply < 120; ply++) {
            if (ply % 3 == 0) {
                visit(position_text(game));
                if (testing::Test::HasFailure()) return;
                ASSERT_TRUE(set_position(game, position_text(game)));
            }
            move_list_t list;
            generate_moves(list, game.board, game.board.side_to_move);
            move_t legal[MOVE_LIST_CAPACITY];
            int n = 0;
            ensure_history_room(game, 1);
            for (int i = 0; i < list.count; i++) {
                make_move(game, list.moves[i]);
                if (!in_check_test(game.board, 1 - game.board.side_to_move)) legal[n++] = list.moves[i];
                unmake_move(game);
            }
            if (n == 0) break;
            seed = seed * 6364136223846793005ull + 1442695040888963407ull;
            // Captures first half of the time, so that the playouts reach the endings.
            move_t pick = legal[(seed >> 33) % n];
            if (seed >> 63)
                for (int i = 0; i < n; i++)
                    if (is_capture(legal[i])) pick = legal[i];
            make_move(game, pick);
        }
    }
}

void expect_mirrored_playouts(game_t &game, const std::string &start) {
    visit_playouts(game, start, [&](const std::string &text) { expect_mirrored(game, text); });
}

TEST(EvaluateSymmetry, MirroredTwinScoresOpposite) {
    // Positions that isolate a term: the small-material term with the material level (and not),
    // Xiangqi's side-specific pawns and elephants, the king's centre table on 10x8 and 12x8.
    const struct {
        const char *variant, *fen;
    } cases[] = {
        {"normal", "r4rk1/1bq1bppp/p2ppn2/1p6/3NPP2/1BN1B3/PPP1Q1PP/2KR3R w - - 0 13"},
        {"normal", "8/5pk1/6p1/8/3R4/6P1/5PK1/3r4 b - - 0 40"},
        {"normal", "8/5pk1/6p1/8/3R4/6P1/5PK1/8 b - - 0 40"},
        {"pocketknight", "r1bqkb1r/pppp1ppp/2n2n2/4p3/4P3/2N2N2/PPPP1PPP/R1BQKB1R[NNn] w KQkq - 4 4"},
        {"burmese", "8/3k4/4pppp/pppp4/4PPPP/PPPP1N2/3K4/8[FRREENfrrenn] w - - 0 5"},
        {"xiangqi", "rheakaehr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C2C4/9/RHEAKAEHR b - - 1 1"},
        {"xiangqi", "3k5/4a4/4e4/4P4/9/2p6/9/4E4/9/3K5 w - - 0 1"},
        {"capablanca", "r1abqkb1nr/ppp1pppppp/2n2c4/3p6/3P6/2N2C4/PPP1PPPPPP/R1ABQKB1NR w KQkq - 4 4"},
        {"courier", "rnebmk1wbenr/1ppppp1pppp1/6f5/p5p4p/P5P4P/6F5/1PPPPP1PPPP1/RNEBMK1WBENR w - - 0 1"},
    };
    for (const auto &c : cases) {
        game_ptr game = build_test_variant(c.variant);
        ASSERT_TRUE(game) << c.variant;
        expect_mirrored(*game, c.fen);
    }
}

// Where the two armies differ (Spartan, Maharaja, Chigorin) a twin is a position of the
// variant only without the pieces one side lacks: those playouts start from the shared pieces.
const char *shared_start(const std::string &variant) {
    if (variant == "spartan") return "rgwqkcln/8/8/8/8/8/8/RGWQKCLN w - - 0 1";
    if (variant == "maharaja" || variant.rfind("Chigorin", 0) == 0)
        return "rnbqkbnr/8/8/8/8/8/8/RNBQKBNR w - - 0 1";
    // Chess with different armies has no twin at all: even the pawns differ, promoting to
    // different armies.
    if (variant.rfind("Clobberers", 0) == 0 || variant.rfind("Rookies", 0) == 0) return nullptr;
    return "";
}

TEST(EvaluateSymmetry, PlayoutsOfEveryBuiltInVariant) {
    for (const std::string &name : test_variant_names()) {
        SCOPED_TRACE(name);
        game_ptr game = build_test_variant(name);
        ASSERT_TRUE(game);
        game->error_out = nullptr;
        expect_mirrored_playouts(*game, shared_start(name));
        if (HasFailure()) return;
    }
}

TEST(EvaluateSymmetry, PlayoutsOfTheSampleVariantFile) {
    const std::string path = std::string(QUARN_SOURCE_DIR) + "/data/variants.txt";
    variant_file_state.path = path;
    variant_file_state.has_path = true;
    variant_file_state.names.clear();
    ASSERT_TRUE(scan_variant_names(path));
    ASSERT_FALSE(variant_file_state.names.empty());
    for (size_t i = 0; i < variant_file_state.names.size(); i++) {
        const std::string &name = variant_file_state.names[i];
        SCOPED_TRACE(name);
        variant_file_state.index = static_cast<int>(i);
        game_ptr game(file_variant());
        ASSERT_TRUE(game);
        new_game(game.get());
        if (const char *start = shared_start(name)) expect_mirrored_playouts(*game, start);
        if (HasFailure()) return;
    }
}

// ---- The parts as "eval" shows them ------------------------------------------------------------

// The lines of "eval" add up to its total, and the total is the score the search gets for the
// position (White's view), on the playouts of every built-in variant, near the fifty-move draw too.
TEST(EvaluateParts, AddUpToTheScoreTheSearchSees) {
    for (const std::string &name : test_variant_names()) {
        SCOPED_TRACE(name);
        game_ptr game = build_test_variant(name);
        ASSERT_TRUE(game);
        game->error_out = nullptr;
        int visits = 0;
        visit_playouts(*game, "", [&](const std::string &text) {
            SCOPED_TRACE(text);
            ASSERT_TRUE(set_position(*game, text));
            if (++visits % 2 == 0) game->fifty_history[game->history_length] = 90;
            eval_parts_t p;
            evaluate_parts(game.get(), p);
            const int side = game->board.side_to_move;
            const int score = evaluate(game.get(), side, -MATE, MATE);
            EXPECT_EQ(std::clamp(p.total, -EVAL_LIMIT, EVAL_LIMIT), side == WHITE ? score : -score);
            if (p.lone_king) return;
            EXPECT_EQ(p.material + p.development + p.pawns + p.lines + p.safety + p.threats + p.placement +
                          p.endgame + p.side_to_move + p.fifty_moves,
                      p.total);
            EXPECT_EQ(p.placement, (p.piece_squares + p.king_placement + p.mobility) / 4);
            EXPECT_EQ(p.side_to_move, side == WHITE ? 5 : -5);
        });
        if (HasFailure()) return;
    }
}

// ---- Fixed maps ----------------------------------------------------------------------------------

// The parts of the attack and quiet maps taken from the fixed maps must leave every part of the
// score as the maps computed in full give it, on both board forms.
void expect_fixed_maps_agree(game_t &game) {
    ASSERT_EQ(fixed_maps.pieces, &game.pieces);
    game.error_out = nullptr;
    visit_playouts(game, "", [&](const std::string &text) {
        SCOPED_TRACE(text);
        eval_parts_t fast, full;
        evaluate_parts(&game, fast);
        fixed_maps.pieces = nullptr;
        evaluate_parts(&game, full);
        fixed_maps.pieces = &game.pieces;
        EXPECT_EQ(fast.material, full.material);
        EXPECT_EQ(fast.development, full.development);
        EXPECT_EQ(fast.pawns, full.pawns);
        EXPECT_EQ(fast.mobility, full.mobility);
        EXPECT_EQ(fast.lines, full.lines);
        EXPECT_EQ(fast.king_placement, full.king_placement);
        EXPECT_EQ(fast.safety, full.safety);
        EXPECT_EQ(fast.threats, full.threats);
        EXPECT_EQ(fast.total, full.total);
    });
}

TEST(EvaluateFixedMaps, ScoresAsWithMapsComputedInFull) {
    for (const std::string &name : test_variant_names()) {
        SCOPED_TRACE(name);
        game_ptr game = build_test_variant(name);
        ASSERT_TRUE(game);
        expect_fixed_maps_agree(*game);
        if (HasFailure()) return;
    }
    // Steppers of more than one step are computed in full: none of the built-in pieces has them.
    for (const char *name : {"Far steppers (8x8)", "Far steppers (10x8)"}) {
        SCOPED_TRACE(name);
        game_ptr game = build_from_file(test_data("variants/far_steppers.txt"), name);
        ASSERT_TRUE(game);
        expect_fixed_maps_agree(*game);
        if (HasFailure()) return;
    }
}

} // namespace
