// The time allotted to a move, and the time-control commands that feed it.
#include <gtest/gtest.h>

#include <cstring>

#include "protocol/xboard.h"
#include "search/time_control.h"

namespace {

// One clock state and the milliseconds expected for the move. A moves_to_go of 0 means no move
// count, and a nonzero fixed selects a fixed time per move instead of the clock.
struct allotment_case {
    const char *what;
    int time_left, increment_ms, moves_to_go, ply, fixed;
    int expected;
};

TEST(TimeControl, Allotment) {
    const allotment_case cases[] = {
        {"40 moves in 5 minutes, 40 to go", 299800, 0, 40, 0, 0, 7495},
        {"2 minutes + 12 s at ply 30", 120000, 12000, 0, 30, 0, 12000},
        {"three moves to go", 9000, 0, 3, 40, 0, 2850},
        {"less than five increments left", 20000, 12000, 0, 30, 0, 9000},
        // A fixed time per move keeps a margin too: the interface flags it at exactly that time.
        {"st 5", 100, 0, 0, 0, 5000, 4750},
        {"st 1", 100, 0, 0, 0, 1000, 950},
        // Never less than the engine's own cost of a reply is kept back.
        {"st 0.01", 100, 0, 0, 0, 10, 0},
        {"st 0.02", 100, 0, 0, 0, 20, 10},
        {"25 ms and a 1 s increment", 25, 1000, 0, 30, 0, 25 - REPLY_COST_MS},
        {"no move count early in the game", 15000, 0, 0, 0, 0, 1000},
        {"increment larger than the clock is capped", 400, 2000, 0, 30, 0, 370},
        {"empty clock", 0, 0, 0, 30, 0, 0},
        // Short clocks keep a smaller margin, so that the last centiseconds are still searched.
        {"23 cs left late in a game", 207, 0, 0, 40, 0, 10},
        {"45 ms left", 45, 0, 0, 40, 0, 2},
        {"largest clock and increment", MAX_TIME_MS, MAX_TIME_MS, 0, 30, 0, 750000000},
    };
    forget_reply_times();
    for (const auto &c : cases) {
        game_t game;
        game.time_left[0] = game.time_left[1] = c.time_left;
        game.increment[0] = game.increment[1] = c.increment_ms;
        game.moves_to_go = c.moves_to_go;
        game.clock_ply = c.ply;
        if (c.fixed)
            use_fixed_time(&game, c.fixed);
        else
            use_clock(&game);
        EXPECT_EQ(time_allotment(&game), c.expected) << c.what;
    }
}

// The clock is nearly gone only under a running clock: a fixed time per move, no time control,
// pondering and analysis always search.
TEST(TimeControl, ClockNearlyGone) {
    struct {
        const char *what;
        int time_left;
        bool fixed, clock, pondering, expected;
    } cases[] = {
        {"just below the limit", INSTANT_REPLY_FACTOR * REPLY_COST_MS - 1, false, true, false, true},
        {"empty clock", 0, false, true, false, true},
        {"at the limit", INSTANT_REPLY_FACTOR * REPLY_COST_MS, false, true, false, false},
        {"fixed time per move", 5, true, false, false, false},
        {"no time control", 5, false, false, false, false},
        {"pondering", 5, false, true, true, false},
    };
    forget_reply_times();
    for (const auto &c : cases) {
        game_t game;
        game.time_left[0] = game.time_left[1] = c.time_left;
        if (c.fixed) use_fixed_time(&game, 10);
        if (c.clock) use_clock(&game);
        game.pondering = c.pondering;
        EXPECT_EQ(clock_nearly_gone(&game), c.expected) << c.what;
    }
}

// A reply that overran its allotment (a busy machine) is kept back from the following ones,
// and fades by a thirty-second with every reply that does not; replies without a clock do not count.
TEST(TimeControl, OverrunsAreKeptBack) {
    forget_reply_times();
    game_t game;
    game.time_left[0] = game.time_left[1] = 300;
    game.clock_ply = 40;
    use_clock(&game);
    const int allotment = time_allotment(&game);
    EXPECT_EQ(allotment, 15);
    game.search_start_us = clock_now_us() - (allotment + 80) * 1000;
    note_reply_time(&game);
    const int reserve = reply_reserve_ms();
    EXPECT_GE(reserve, REPLY_COST_MS + 80);
    EXPECT_LE(reserve, REPLY_COST_MS + 90);
    EXPECT_EQ(time_allotment(&game), 15) << "a twentieth is still less than 300 ms less the reserve";
    game.time_left[0] = game.time_left[1] = 100;
    EXPECT_EQ(time_allotment(&game), 100 - reserve > 5 ? 5 : std::max(0, 100 - reserve));
    EXPECT_TRUE(clock_nearly_gone(&game)) << "100 ms is less than three reserves now";
    game_t fixed;
    use_fixed_time(&fixed, 1000);
    fixed.search_start_us = clock_now_us() - 5000 * 1000;
    note_reply_time(&fixed);
    EXPECT_EQ(reply_reserve_ms(), reserve);
    game.search_start_us = clock_now_us();
    note_reply_time(&game);
    EXPECT_EQ(reply_reserve_ms(), reserve - (reserve - REPLY_COST_MS + 31) / 32);
    for (int i = 0; i < 200; i++) note_reply_time(&game);
    EXPECT_EQ(reply_reserve_ms(), REPLY_COST_MS);
    forget_reply_times();
}

TEST(TimeControl, WithoutATimeCommandTheSearchIsUnlimited) {
    game_t game;
    EXPECT_EQ(game.time_check_fn, nullptr);
    EXPECT_EQ(time_allotment(&game), INT_MAX);
}

// Runs one command from a writable copy. strncpy adds no terminator when the text fills the
// buffer, so the last byte is set by hand; text beyond 255 characters is cut.
bool command(const char *text) {
    char line[256];
    std::strncpy(line, text, sizeof line - 1);
    line[sizeof line - 1] = 0;
    return handle_command_line(line);
}

TEST(TimeControl, LevelAndTimeCommands) {
    struct {
        const char *line;
        int time_left, increment_ms, moves;
    } cases[] = {
        {"level 40 5 0", 299800, 0, 40},
        {"level 0 2 12", 120000, 12000, 0},
        {"level 40 5 0.5", 300000, 500, 40},
        {"level 0 0:30 0", 29800, 0, 0},
        {"level junk", 29800, 0, 0}, // a malformed level keeps the previous control
        {"level 0 0:00.5 0", 450, 0, 0},
        {"level 40 5 500000", 300000, 500000000, 40},
        {"level 40 5 nan", 300000, 500000000, 40},
        {"level 40 5 inf", 300000, 500000000, 40},
        {"level 40 5 -1", 300000, 500000000, 40},
        {"level 40 0:05.5 0.25", 5500, 250, 40},
        {"level 40 99999999999 0", MAX_TIME_MS - 200, 0, 40},
        // Below two seconds a tenth of the clock is kept back instead of 200 ms.
        {"time 100", 900, 0, 40},
        {"time 20", 180, 0, 40},
        {"time 300000000", MAX_TIME_MS - 200, 0, 40},
        {"time nan", MAX_TIME_MS - 200, 0, 40},
        {"time -5", MAX_TIME_MS - 200, 0, 40},
        {"time 1e3", MAX_TIME_MS - 200, 0, 40},
    };
    for (const auto &c : cases) {
        command(c.line);
        EXPECT_EQ(xboard_session().clock.time_left, c.time_left) << c.line;
        EXPECT_EQ(xboard_session().clock.increment_ms, c.increment_ms) << c.line;
        EXPECT_EQ(xboard_session().clock.moves_per_control, c.moves) << c.line;
        EXPECT_TRUE(xboard_session().clock.clock);
    }
    struct {
        const char *line;
        int fixed_ms;
    } fixed_cases[] = {
        {"st 10", 10000},        {"st 0.5", 500},         {"st 0.01", 10},        {"st 3000000", MAX_TIME_MS},
        {"st nan", MAX_TIME_MS}, {"st inf", MAX_TIME_MS}, {"st -1", MAX_TIME_MS}, {"st 10", 10000},
    };
    for (const auto &c : fixed_cases) {
        command(c.line);
        EXPECT_EQ(xboard_session().clock.fixed_ms, c.fixed_ms) << c.line;
        EXPECT_TRUE(xboard_session().clock.fixed) << c.line;
    }
    command("nps 1000");
    EXPECT_EQ(xboard_session().clock.node_limit, 10000u);
    command("st 0.5");
    EXPECT_EQ(xboard_session().clock.node_limit, 500u);
    command("maxnodes 5000");
    EXPECT_EQ(xboard_session().clock.node_limit, 5000u);
}

} // namespace
