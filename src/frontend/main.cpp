// Entry point: an xboard engine on standard input and output; one argument is the path of a
// variant file. "quarn evalbench" instead times the static evaluation on a fixed set of positions
// and prints evaluations per second; "quarn perft DEPTH [VARIANT] [POSITION...]" counts moves.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "board/zobrist.h"
#include "eval/eval_cache.h"
#include "eval/evaluate.h"
#include "frontend/fen.h"
#include "frontend/protocol.h"
#include "pieces/builder.h"
#include "variants/catalogue.h"

namespace {

struct bench_variant_t {
    const char *name;
    variant_constructor_t build;
    const char *positions[3];
};

const bench_variant_t bench_variants[] = {
    {"normal",
     variant_normal,
     {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
      "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP3PPP/R2QKB1R w KQ - 0 8",
      "8/5pk1/6p1/8/3R4/6P1/5PK1/3r4 b - - 0 40"}},
    {"pocket knight",
     variant_pocket_knight,
     {"r1bqkb1r/pppp1ppp/2n2n2/4p3/4P3/2N2N2/PPPP1PPP/R1BQKB1R[Nn] w KQkq - 4 4", nullptr, nullptr}},
    {"shatranj", variant_shatranj, {"rnekfenr/pppppppp/8/8/8/8/PPPPPPPP/RNEKFENR w - -", nullptr, nullptr}},
    {"capablanca",
     variant_capablanca,
     {"rnabqkbcnr/pppppppppp/10/10/10/10/PPPPPPPPPP/RNABQKBCNR w KQkq -",
      "r1abqkb1nr/ppp1pppppp/2n2c4/3p6/3P6/2N2C4/PPP1PPPPPP/R1ABQKB1NR w KQkq - 4 4", nullptr}},
    {"grand",
     variant_grand,
     {"r8r/1nbqkmcbn1/pppppppppp/10/10/10/10/PPPPPPPPPP/1NBQKMCBN1/R8R w - -", nullptr, nullptr}},
    {"xiangqi",
     variant_xiangqi,
     {"rheakaehr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RHEAKAEHR w - - 0 1", nullptr, nullptr}},
    {"courier",
     variant_courier,
     {"rnebmk1wbenr/1ppppp1pppp1/6f5/p5p4p/P5P4P/6F5/1PPPPP1PPPP1/RNEBMK1WBENR w - -", nullptr, nullptr}},
};

constexpr int BENCH_ROUNDS = 200000;

// Full evaluations (no cache, a window that never allows the lazy exit) of every position.
int run_eval_bench() {
    init_hash_keys();
    long long evaluations = 0, signature = 0;
    double seconds = 0;
    for (const bench_variant_t &v : bench_variants) {
        game_t *game = v.build();
        if (!game) {
            std::printf("%-14s not built\n", v.name);
            continue;
        }
        new_game(game);
        eval_cache_t *cache = game->eval_cache;
        game->eval_cache = nullptr;
        long long count = 0;
        double elapsed = 0;
        for (const char *fen : v.positions) {
            if (!fen) continue;
            read_fen(game, fen);
            const int side = game->board.side_to_move;
            const auto start = std::chrono::steady_clock::now();
            int score = 0;
            for (int i = 0; i < BENCH_ROUNDS; i++) score = evaluate(game, side, -MATE, MATE);
            elapsed += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            count += BENCH_ROUNDS;
            signature += score;
        }
        game->eval_cache = cache;
        free_game(game);
        std::printf("%-14s %9lld evaluations %8.0f per second\n", v.name, count, count / elapsed);
        evaluations += count;
        seconds += elapsed;
    }
    if (seconds > 0)
        std::printf("total %lld evaluations in %.3f s: %.0f evaluations per second (signature %lld)\n",
                    evaluations, seconds, evaluations / seconds, signature);
    return 0;
}

} // namespace

int main(int argc, char **argv) {
    if (argc > 1 && std::strcmp(argv[1], "evalbench") == 0) return run_eval_bench();
    if (argc >= 3 && std::strcmp(argv[1], "perft") == 0) {
        const int depth = std::atoi(argv[2]);
        const char *variant = argc > 3 ? argv[3] : nullptr;
        // The position text may come as one argument or as its blank-separated fields.
        std::string fen;
        for (int i = 4; i < argc; i++) {
            if (i > 4) fen += ' ';
            fen += argv[i];
        }
        return run_perft_command(depth, variant, argc > 4 ? fen.c_str() : nullptr);
    }
    return run_protocol(argc > 1 ? argv[1] : nullptr);
}
