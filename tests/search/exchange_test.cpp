// Static exchange on both board forms: early returns, defended victims, batteries, promotions,
// and pieces of every movement kind recapturing (cannons over a screen, two-stage horses).
#include <gtest/gtest.h>

#include "search/exchange.h"
#include "search/search_fixture.h"

namespace {

constexpr int PAWN = 100, KNIGHT = 320, ROOK = 500, QUEEN = 950;

struct exchange_case {
    const char *what;
    variant_constructor_t variant;
    const char *fen;
    const char *from, *to;
    int expected;
    const char *promotion = nullptr; // letter of the promotion type
};

TEST(StaticExchange, Cases) {
    const exchange_case cases[] = {
        {"pawn takes a defended knight", variant_normal, "4k3/8/2p5/3n4/4P3/8/8/4K3 w - - 0 1", "e4", "d5",
         KNIGHT},
        {"queen takes a pawn defended by a pawn", variant_normal, "4k3/8/2p5/3p4/8/8/3Q4/4K3 w - - 0 1", "d2",
         "d5", PAWN - QUEEN},
        {"undefended pawn", variant_normal, "4k3/8/8/3p4/8/8/3Q4/4K3 w - - 0 1", "d2", "d5", PAWN},
        {"rook takes a defended rook with a rook behind it", variant_normal,
         "3rk3/8/8/3r4/8/8/3R4/3RK3 w - - 0 1", "d2", "d5", ROOK},
        // The attackers are found once, after the first capture: the rook behind the defender stays hidden.
        {"rook takes a rook defended by a battery", variant_normal, "3rk3/3r4/8/3r4/8/8/3R4/3RK3 w - - 0 1",
         "d2", "d5", ROOK},
        {"the cheaper of two defenders recaptures first", variant_normal,
         "3qk3/8/1n6/3p4/8/2N5/8/3RK3 w - - 0 1", "d1", "d5", PAWN - ROOK},
        {"promotion capture counts the new queen", variant_normal, "3rk3/4P3/8/8/8/8/8/4K3 w - - 0 1", "e7",
         "d8", ROOK + QUEEN - PAWN, "Q"},
        {"black to move: pawn takes a knight", variant_normal, "4k3/8/8/4p3/3N4/8/8/4K3 b - - 0 1", "e5",
         "d4", KNIGHT},
        {"wide board: rook takes a pawn defended by a knight", variant_capablanca,
         "5k4/10/4n5/10/3p6/10/10/3R1K4 w - - 0 1", "d1", "d4", PAWN - 475},
        {"wide board: undefended knight", variant_capablanca, "5k4/10/10/10/3n6/10/10/3R1K4 w - - 0 1", "d1",
         "d4", 275},
        {"a cannon recaptures over a screen", variant_xiangqi, "4k4/9/9/9/4c4/4P4/4p4/9/4R4/3K5 w - - 0 1",
         "e2", "e4", 200 - 950},
        {"a cannon without a screen does not", variant_xiangqi, "4k4/9/9/9/4c4/9/4p4/9/4R4/3K5 w - - 0 1",
         "e2", "e4", 200},
        {"a horse recaptures when its leg is free", variant_xiangqi,
         "3k5/9/9/9/3h5/9/4p4/9/4R4/3K5 w - - 0 1", "e2", "e4", 200 - 950},
        {"a blocked horse leg stops the recapture", variant_xiangqi,
         "3k5/9/9/9/3h5/3p5/4p4/9/4R4/3K5 w - - 0 1", "e2", "e4", 200},
    };
    for (const auto &c : cases) {
        prepared_game_t game = prepare(c.variant, c.fen);
        ASSERT_TRUE(game) << c.what;
        int promotion = -1;
        if (c.promotion)
            for (int t = 0; t < game->pieces.piece_count; t++)
                if (game->pieces.piece_symbol[t].find(c.promotion[0]) != std::string::npos) {
                    promotion = t;
                    break;
                }
        const move_t move = capture_move(*game, c.from, c.to, promotion);
        const uint64_t key = game->board.position_hash;
        EXPECT_EQ(static_exchange(*game, move), c.expected) << c.what;
        EXPECT_EQ(game->board.position_hash, key) << c.what << ": the game's position changed";
    }
}

} // namespace
