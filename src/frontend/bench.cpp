#include "frontend/bench.h"

#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "board/play.h"
#include "board/zobrist.h"
#include "eval/eval_cache.h"
#include "eval/evaluate.h"
#include "pieces/builder.h"
#include "search/search.h"
#include "search/time_control.h"
#include "search/workers.h"
#include "text/fen.h"
#include "variants/catalogue.h"

namespace {

struct bench_position_t {
    const char *variant;
    variant_constructor_t build;
    const char *fen; // null: the start position
};

// The node total is a sum over these rows, so adding, dropping or editing a row changes it even
// when the search itself is unchanged.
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

namespace {

// The time is in microseconds and covers only the calls to think, not building games or allocating
// their tables.
struct bench_totals_t {
    uint64_t nodes = 0;
    int64_t us = 0;
};

constexpr int BENCH_POSITIONS = static_cast<int>(sizeof bench_positions / sizeof bench_positions[0]);

// One search of bench position i, `depth` iterations deep, on a game of its own; with `print`, its
// line. Nothing searched when the variant cannot be built.
bench_totals_t search_bench_position(int i, int depth, bool print) {
    const bench_position_t &p = bench_positions[i];
    game_t *game = p.build();
    if (!game) {
        if (print) std::printf("%-14s could not be built\n", p.variant);
        return {};
    }
    new_game(game);
    if (p.fen) read_fen(game, p.fen);
    game->thinking_out = nullptr;
    game->error_out = nullptr;
    game->analysing = true; // search only, do not play
    random_seed(4357);      // the opening's random ordering term is the same in every run
    const int64_t start = clock_now_us();
    const uint64_t nodes = think(game, depth).nodes;
    const int64_t us = clock_now_us() - start;
    if (print)
        std::printf("%-14s %12" PRIu64 " %9.1f %10.0f  %s\n", p.variant, nodes,
                    static_cast<double>(us) / 1000,
                    us > 0 ? static_cast<double>(nodes) * 1e6 / static_cast<double>(us) : 0.0,
                    p.fen ? p.fen : "(start)");
    free_game(game);
    return {nodes, us};
}

// Searches every bench position `depth` iterations deep; with `print`, one line per position.
bench_totals_t search_bench_positions(int depth, bool print) {
    bench_totals_t totals;
    for (int i = 0; i < BENCH_POSITIONS; i++) {
        const bench_totals_t t = search_bench_position(i, depth, print);
        totals.nodes += t.nodes;
        totals.us += t.us;
    }
    return totals;
}

double nodes_per_second(const bench_totals_t &t) {
    return static_cast<double>(t.nodes) * 1e6 / static_cast<double>(std::max<int64_t>(t.us, 1));
}

} // namespace

int run_bench(int depth, bool both_plays) {
    init_hash_keys();
    const int64_t start = clock_now_us();
    const auto search_with = [depth](play_t play) {
        select_play(play);
        std::printf("%-14s %12s %9s %10s  %s\n", "variant", "nodes", "ms", "nodes/s", "position");
        return search_bench_positions(depth, true).nodes;
    };
    const play_t chosen = current_play();
    uint64_t signature = 0, total = 0;
    if (both_plays) {
        // The specified play, then the tuned play. "Nodes searched" names the signature alone, as
        // scripts read it; the tuned play's count is written as the commit messages state it.
        std::printf("Play: %s\n", play_name(play_t::specified));
        signature = search_with(play_t::specified);
        std::printf("Play: %s\n", play_name(play_t::tuned));
        const uint64_t tuned = search_with(play_t::tuned);
        total = signature + tuned;
        std::printf("Bench tuned: %" PRIu64 "\n", tuned);
    } else {
        signature = total = search_with(chosen);
    }
    select_play(chosen);
    const double seconds = static_cast<double>(clock_now_us() - start) / 1e6;
    std::printf("Nodes searched: %" PRIu64 "\n", signature);
    std::printf("Nodes/second: %.0f\n", seconds > 0 ? static_cast<double>(total) / seconds : 0.0);
    return 0;
}

int run_smp_bench(int depth) {
    init_hash_keys();
    constexpr int COUNTS = 4;
    constexpr int worker_counts[COUNTS] = {1, 2, 4, 8};
    // Searches of the same position differ in time from one run to the next, with several workers
    // by their search and with any by the machine's speed at the time: each is made three times, in
    // rounds of one search of each worker count, and the run of the middle time counts.
    constexpr int RUNS = 3;
    // Without a depth, each position is searched as deep as one worker first needs two seconds for.
    constexpr int64_t CHOSEN_DEPTH_US = 2000000;
    constexpr int FIRST_CHOSEN_DEPTH = 8, LAST_CHOSEN_DEPTH = 30;
    static bench_totals_t each[COUNTS][BENCH_POSITIONS];
    static int depths[BENCH_POSITIONS];
    bench_totals_t totals[COUNTS];
    for (int i = 0; i < BENCH_POSITIONS; i++) {
        set_search_worker_count(1);
        int d = depth ? depth : FIRST_CHOSEN_DEPTH;
        bench_totals_t runs[COUNTS][RUNS];
        // The search that found the depth is one worker's first run.
        runs[0][0] = search_bench_position(i, d, false);
        while (!depth && runs[0][0].us < CHOSEN_DEPTH_US && runs[0][0].nodes && d < LAST_CHOSEN_DEPTH)
            runs[0][0] = search_bench_position(i, ++d, false);
        depths[i] = d;
        for (int r = 0; r < RUNS; r++)
            for (int c = r == 0 ? 1 : 0; c < COUNTS; c++) {
                set_search_worker_count(worker_counts[c]);
                runs[c][r] = search_bench_position(i, d, false);
            }
        for (int c = 0; c < COUNTS; c++) {
            std::sort(runs[c], runs[c] + RUNS,
                      [](const bench_totals_t &x, const bench_totals_t &y) { return x.us < y.us; });
            each[c][i] = runs[c][RUNS / 2];
            totals[c].nodes += each[c][i].nodes;
            totals[c].us += each[c][i].us;
        }
    }
    set_search_worker_count(1);
    // One row per variant, its positions together: the depths, one worker's time to the depth and
    // speed, and for more workers the time to the depth and the speed as parts of one worker's.
    std::printf("%-14s %6s %9s %9s", "variant", "depth", "ms", "knodes/s");
    for (int c = 1; c < COUNTS; c++) std::printf("   %d: time  nodes/s", worker_counts[c]);
    std::printf("\n");
    const auto print_row = [&](const char *name, const char *depth_text, const bench_totals_t *row) {
        std::printf("%-14s %6s %9.0f %9.0f", name, depth_text, static_cast<double>(row[0].us) / 1000,
                    nodes_per_second(row[0]) / 1000);
        for (int c = 1; c < COUNTS; c++)
            std::printf("   %7.2f %7.2fx",
                        static_cast<double>(row[c].us) / static_cast<double>(std::max<int64_t>(row[0].us, 1)),
                        nodes_per_second(row[c]) / nodes_per_second(row[0]));
        std::printf("\n");
    };
    const auto depth_text = [](char(&text)[16], int low, int high) {
        if (low == high)
            std::snprintf(text, sizeof text, "%d", low);
        else
            std::snprintf(text, sizeof text, "%d-%d", low, high);
    };
    for (int i = 0; i < BENCH_POSITIONS; i++) {
        const char *name = bench_positions[i].variant;
        bool first = true;
        for (int j = 0; j < i; j++) first = first && std::strcmp(bench_positions[j].variant, name) != 0;
        if (!first) continue;
        bench_totals_t row[COUNTS];
        int low = 99, high = 0;
        for (int j = i; j < BENCH_POSITIONS; j++) {
            if (std::strcmp(bench_positions[j].variant, name) != 0) continue;
            low = std::min(low, depths[j]);
            high = std::max(high, depths[j]);
            for (int c = 0; c < COUNTS; c++) {
                row[c].nodes += each[c][j].nodes;
                row[c].us += each[c][j].us;
            }
        }
        char text[16];
        depth_text(text, low, high);
        print_row(name, text, row);
    }
    const auto [lowest, highest] = std::minmax_element(depths, depths + BENCH_POSITIONS);
    char text[16];
    depth_text(text, *lowest, *highest);
    print_row("total", text, totals);
    return 0;
}

namespace {

struct bench_variant_t {
    const char *name;
    variant_constructor_t build;
    const char *positions[3];
};

// Unused position slots are null. Rows hold one to three positions, so a variant's evaluation
// count is 200000, 400000 or 600000.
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
     {"r8r/1nbqkcabn1/pppppppppp/10/10/10/10/PPPPPPPPPP/1NBQKCABN1/R8R w - -", nullptr, nullptr}},
    {"xiangqi",
     variant_xiangqi,
     {"rheakaehr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RHEAKAEHR w - - 0 1", nullptr, nullptr}},
    {"courier",
     variant_courier,
     {"rnebmk1wbenr/1ppppp1pppp1/6f5/p5p4p/P5P4P/6F5/1PPPPP1PPPP1/RNEBMK1WBENR w - -", nullptr, nullptr}},
};

constexpr int BENCH_ROUNDS = 200000;

// Full evaluations (no cache, a window that never allows the lazy exit) of every position.
} // namespace

int run_eval_bench() {
    init_hash_keys();
    // The signature adds one score per position, so a changed evaluation normally shows in it,
    // though opposite changes can cancel out.
    long long evaluations = 0, signature = 0;
    double seconds = 0;
    for (const bench_variant_t &v : bench_variants) {
        game_t *game = v.build();
        if (!game) {
            std::printf("%-14s not built\n", v.name);
            continue;
        }
        new_game(game);
        // The cache is detached so that repeated calls on one position do the full work, and
        // reattached before free_game so that the game owns it again when it is freed.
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
            // Only the evaluation loop is timed; reading the position stays outside.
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
    // Zero seconds means no variant was built, and the total line is left out.
    if (seconds > 0)
        std::printf("total %lld evaluations in %.3f s: %.0f evaluations per second (signature %lld)\n",
                    evaluations, seconds, evaluations / seconds, signature);
    return 0;
}
