#include "frontend/bench.h"

#include <cinttypes>
#include <cstdio>

#include "board/zobrist.h"
#include "frontend/fen.h"
#include "pieces/builder.h"
#include "search/search.h"
#include "search/time_control.h"
#include "variants/catalogue.h"

namespace {

struct bench_position_t {
    const char *variant;
    variant_constructor_t build;
    const char *fen; // null: the start position
};

const bench_position_t bench_positions[] = {
    {"normal", variant_normal, nullptr},
    {"normal", variant_normal, "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4"},
    {"normal", variant_normal, "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1"},
    {"normal", variant_normal, "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1"},
    {"capablanca", variant_capablanca, nullptr},
    {"gothic", variant_gothic, nullptr},
    {"janus", variant_janus, nullptr},
    {"grand", variant_grand, nullptr},
    {"xiangqi", variant_xiangqi, nullptr},
    {"xiangqi", variant_xiangqi, "r1eakae2/9/1ch4c1/p1p1p1p1p/9/6P2/P1P1P3P/1C2C1H2/9/RHEAKAE1R b - - 0 1"},
    {"shatranj", variant_shatranj, nullptr},
    {"makruk", variant_makruk, nullptr},
    {"courier", variant_courier, nullptr},
    {"knightmate", variant_knightmate, nullptr},
    {"spartan", variant_spartan, nullptr},
    {"berolina", variant_berolina, nullptr},
    {"pocket knight", variant_pocket_knight, nullptr},
    {"burmese", variant_burmese, nullptr},
};

} // namespace

int run_bench(int depth) {
    init_hash_keys();
    uint64_t total = 0;
    const int64_t start = clock_now_us();
    for (const bench_position_t &p : bench_positions) {
        game_t *game = p.build();
        if (!game) {
            std::printf("%-14s could not be built\n", p.variant);
            continue;
        }
        new_game(game);
        if (p.fen) read_fen(game, p.fen);
        game->thinking_out = nullptr;
        game->verbose_out = nullptr;
        game->error_out = nullptr;
        game->analysing = true; // search only, do not play
        random_seed(4357);      // the opening's random ordering term is the same in every run
        think(game, depth);
        std::printf("%-14s %12" PRIu64 " nodes  %s\n", p.variant, search_stats.moves_searched,
                    p.fen ? p.fen : "(start)");
        total += search_stats.moves_searched;
        free_game(game);
    }
    const double seconds = static_cast<double>(clock_now_us() - start) / 1e6;
    std::printf("Nodes searched: %" PRIu64 "\n", total);
    std::printf("Nodes/second: %.0f\n", seconds > 0 ? static_cast<double>(total) / seconds : 0.0);
    return 0;
}
