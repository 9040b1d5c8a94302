// The main loop's "memory" command and the commands it ignores, seen through the state they
// must, or must not, change.
#include <gtest/gtest.h>

#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "board/play.h"
#include "board/zobrist.h"
#include "protocol/input.h"
#include "protocol/printers.h"
#include "protocol/xboard.h"
#include "protocol/xboard_turn.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUARN_HAS_ASAN 1
#endif
#endif
#ifndef QUARN_HAS_ASAN
#define QUARN_HAS_ASAN 0
#endif

namespace {

void command(const char *text) {
    char line[256];
    std::strncpy(line, text, sizeof line - 1);
    line[sizeof line - 1] = 0;
    handle_command_line(line);
}

// A game of normal chess, White to move and the engine Black, searching one ply when it moves.
struct protocol_fixture : testing::Test {
    void SetUp() override {
        init_hash_keys();
        release_game(xboard_loop());
        xboard_session() = session_t{};
        xboard_state() = xboard_state_t{};
        xboard_session().thinking_out = nullptr;
        xboard_session().error_out = stderr_printf;
        command("new");
        command("sd 1");
    }
    void TearDown() override {
        release_game(xboard_loop());
        xboard_session() = session_t{};
        xboard_state() = xboard_state_t{};
        xboard_session().thinking_out = protocol_printf;
        xboard_session().error_out = stderr_printf;
    }
    static int table_size() { return xboard_session().game->transposition_table->size; }

    struct answer_t {
        bool stop;     // the handler ended the search
        bool deferred; // the line was left for the main loop
    };
    // Hands the line to an in-search handler as if it had arrived during the search.
    static answer_t in_search(bool (*handler)(xboard_t &), const char *line) {
        int fds[2];
        if (pipe(fds) != 0) return {true, true};
        const std::string text = std::string(line) + "\n";
        answer_t answer{true, true};
        if (write(fds[1], text.data(), text.size()) == ssize_t(text.size())) {
            set_input_descriptor(fds[0]);
            answer.stop = handler(xboard_loop());
            answer.deferred = input_pending(); // the pipe stays open: only a deferred line counts
            set_input_descriptor(0);
        }
        close(fds[1]);
        close(fds[0]);
        return answer;
    }
};

// The option chooses the play of the next search; a name it does not know changes nothing.
TEST_F(protocol_fixture, PlayOptionChoosesThePlay) {
    const struct {
        const char *line;
        play_t play;
    } cases[] = {
        {"option Play=tuned", play_t::tuned},    {"option Play=strongest", play_t::tuned},
        {"option Play=", play_t::tuned},         {"option Play=specified", play_t::specified},
        {"option Play=tuned \r", play_t::tuned}, {"option Play", play_t::tuned},
    };
    for (const auto &c : cases) {
        command(c.line);
        EXPECT_EQ(current_play(), c.play) << c.line;
        EXPECT_EQ(play_params.lmr_table, play_numbers(c.play).lmr_table) << c.line;
    }
    select_play(play_t::specified);
}

// "eval" shows the evaluation with the numbers the search takes for the variant: those of makruk's
// kind in makruk, the general ones again in chess.
TEST_F(protocol_fixture, EvalTakesTheNumbersOfTheVariant) {
    command("option Play=tuned");
    command("variant makruk");
    testing::internal::CaptureStdout();
    command("eval");
    const int makruk = play_params.mop_up_distance;
    command("variant normal");
    command("eval");
    const int normal = play_params.mop_up_distance;
    testing::internal::GetCapturedStdout();
    select_play(play_t::specified);
    EXPECT_EQ(makruk, play_numbers(play_t::tuned, play_variant_t::makruk).mop_up_distance);
    EXPECT_EQ(normal, play_numbers(play_t::tuned).mop_up_distance);
}

TEST_F(protocol_fixture, MemorySizesTheCurrentTableAndEveryLaterGame) {
    EXPECT_EQ(table_size(), TT_DEFAULT_ENTRIES);
    command("memory 64");
    EXPECT_EQ(table_size(), 1 << 21);
    command("new");
    EXPECT_EQ(table_size(), 1 << 21);
    command("variant xiangqi");
    EXPECT_EQ(table_size(), 1 << 21);
    command("memory 2");
    EXPECT_EQ(table_size(), 1 << 15);
    // More than a quarter of the machine's memory gives a table within that quarter, and no less
    // than half of it (the largest power of two of entries that fits).
    const uint64_t quarter = uint64_t(sysconf(_SC_PHYS_PAGES)) * uint64_t(sysconf(_SC_PAGESIZE)) / 4;
    for (const char *size : {"memory 99999999", "memory 100000000000", "memory 99999999999999999999999"}) {
        const uint64_t bytes = uint64_t(read_table_memory(size)) * sizeof(tt_entry_t);
        EXPECT_LE(bytes, quarter) << size;
        EXPECT_GT(bytes,
                  std::min<uint64_t>(quarter / 2 - (8u << 20), uint64_t(TT_MAX_ENTRIES) * sizeof(tt_entry_t)))
            << size;
    }
}

// An allocation that fails (here under a limit on the address space) keeps the table and the size.
TEST_F(protocol_fixture, MemoryThatCannotBeAllocatedKeepsTheTable) {
#if defined(__SANITIZE_ADDRESS__) || QUARN_HAS_ASAN
    GTEST_SKIP() << "the address sanitizer reserves more address space than the limit allows";
#endif
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        const rlimit limit{rlim_t(512) << 20, rlim_t(512) << 20};
        dup2(open("/dev/null", O_WRONLY), 1); // the warning
        bool kept = setrlimit(RLIMIT_AS, &limit) == 0;
        command("memory 4000");
        kept = kept && table_size() == TT_DEFAULT_ENTRIES;
        command("new");
        _exit(kept && table_size() == TT_DEFAULT_ENTRIES ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
}

// A running search keeps its table: the size chosen meanwhile waits for the next game.
TEST_F(protocol_fixture, MemoryDuringASearchWaitsForTheNextGame) {
    for (bool (*handler)(xboard_t &) : {search_command_handler, analysis_command_handler}) {
        command("new");
        const int before = table_size();
        const int chosen = before == 1 << 21 ? 1 << 22 : 1 << 21;
        EXPECT_FALSE(in_search(handler, chosen == 1 << 21 ? "memory 64" : "memory 128").stop);
        EXPECT_EQ(table_size(), before);
        command("new");
        EXPECT_EQ(table_size(), chosen);
    }
}

// Each command leaves the game, the turn, the clock, pondering and the thinking output as they
// were, in the main loop and in both search handlers. The words after the command word are the
// ones that used to be read as other commands: "go", "hard", "time", "post", "new".
TEST_F(protocol_fixture, IgnoredCommandsChangeNothing) {
    const char *const lines[] = {
        "draw",
        "name Hugo",
        "name Richard",
        "rating 2100 1800",
        "ics timeseal.freechess.org",
        "ics -",
        "playother",
        "white",
        "black",
        "pause",
        "resume",
        "hover e4",
        "setscore 100 10",
        "cores 4",
        "egtpath syzygy /home/post/newton/gordon",
        "bk",
        ".",
        "exit",
        // A result's comment is no command: not "go", "time" nor "hard".
        "result 0-1 {White resigns, good game}",
        "result 1-0 {Black lost on time}",
        "result 1-0 {Black resigns, hard fought}",
    };
    const uint64_t key = xboard_session().game->board.position_hash;
    for (const char *line : lines) {
        command(line);
        EXPECT_EQ(xboard_session().game->board.position_hash, key) << line;
        EXPECT_EQ(xboard_session().game->history_length, 0) << line;
        EXPECT_EQ(xboard_state().engine_side, BLACK) << line;
        EXPECT_FALSE(xboard_state().force_mode) << line;
        EXPECT_FALSE(xboard_session().ponder_enabled) << line;
        EXPECT_FALSE(xboard_session().clock.clock) << line;
        EXPECT_EQ(xboard_session().thinking_out, nullptr) << line;
    }
    for (const char *line : lines) {
        if (has_command_word(line, "bk") || has_command_word(line, "exit") || has_command_word(line, "."))
            continue; // these mean something in analysis
        for (bool (*handler)(xboard_t &) :
             {search_command_handler, ponder_command_handler, analysis_command_handler}) {
            if (handler != search_command_handler && has_command_word(line, "result"))
                continue; // ends analysis, and the game pondered on

            xboard_session().game->analysing = handler == analysis_command_handler;
            const answer_t answer = in_search(handler, line);
            EXPECT_FALSE(answer.stop) << line;
            EXPECT_FALSE(answer.deferred) << line << ": left for the main loop";
            EXPECT_TRUE(xboard_session().game->analysing == (handler == analysis_command_handler)) << line;
            xboard_session().game->analysing = false;
            EXPECT_EQ(xboard_session().game->board.position_hash, key) << line;
            EXPECT_FALSE(xboard_session().ponder_enabled) << line;
            EXPECT_EQ(xboard_session().game->thinking_out, nullptr) << line;
        }
    }
}

// What each in-search handler does with a line: whether the search stops, and whether the line
// waits for the main loop. The engine's own search stops for the commands that end the game and
// for "?"; pondering and analysis go on for every command that changes nothing of their search
// and stop for the others (analysis carries those out itself).
TEST_F(protocol_fixture, InSearchCommandsStopOnlyTheSearchTheyChange) {
    using handler_t = bool (*)(xboard_t &);
    const handler_t think = search_command_handler, ponder = ponder_command_handler,
                    analyse = analysis_command_handler;
    const struct {
        handler_t handler;
        const char *line;
        bool stop, deferred;
    } cases[] = {
        {think, "force", true, true},
        {think, "new", true, true},
        {think, "variant xiangqi", true, true},
        {think, "?", true, false},
        {think, "ping 1", false, false},
        {think, "time 100", false, false},
        {think, "otim 100", false, false},
        {think, "e7e5", false, true},
        {think, "st 5", false, true},

        {ponder, "time 100", false, false},
        {ponder, "otim 100", false, false},
        {ponder, "ping 2", false, false},
        {ponder, "post", false, false},
        {ponder, "nopost", false, false},
        {ponder, "hint", false, false},
        {ponder, "lift e2", false, false},
        {ponder, "hover e4", false, false},
        {ponder, ".", false, false},
        {ponder, "level 40 5 0", false, false},
        {ponder, "st 5", false, false},
        {ponder, "sd 3", false, false},
        {ponder, "?", false, false},
        {ponder, "hard", false, false},
        {ponder, "e7e5", true, true},
        {ponder, "force", true, true},
        {ponder, "new", true, true},
        {ponder, "easy", true, true},
        {ponder, "random", true, true},
        {ponder, "result 1-0", true, true},
        {ponder, "option Variant fairy selects=Amazon (8x8)", true, true},

        {analyse, ".", false, false},
        {analyse, "time 100", false, false},
        {analyse, "otim 100", false, false},
        {analyse, "lift e2", false, false},
        {analyse, "hover e4", false, false},
        {analyse, "ping 3", false, false},
        {analyse, "post", false, false},
        {analyse, "hint", false, false},
        {analyse, "bk", false, false},
        {analyse, "force", false, false},
        {analyse, "", false, false},
        {analyse, "e2e4", true, false},
        {analyse, "undo", true, false},
        {analyse, "new", true, false},
        {analyse, "exit", true, false},
        {analyse, "random", true, false},
        {analyse, "setboard 4k3/8/8/8/8/8/8/4K3 w - - 0 1", true, false},
        {analyse, "option Variant fairy selects=Amazon (8x8)", true, false},
    };
    const uint64_t key = xboard_session().game->board.position_hash;
    for (const auto &c : cases) {
        xboard_session().game->analysing = c.handler == analyse;
        const answer_t answer = in_search(c.handler, c.line);
        EXPECT_EQ(answer.stop, c.stop) << c.line;
        EXPECT_EQ(answer.deferred, c.deferred) << c.line;
        // Nothing is carried out on the position while the search may still read it.
        EXPECT_EQ(xboard_session().game->board.position_hash, key) << c.line;
        EXPECT_EQ(xboard_session().game->history_length, 0) << c.line;
        xboard_session().game->analysing = false;
        char line[256];
        while (deferred_input_pending()) read_input_line(line, sizeof line);
    }
}

// A person at a terminal who never sent a time control gets five seconds a move; an interface,
// known by "xboard" or "protover", always sends its own, and what it sends is kept as it is.
TEST_F(protocol_fixture, TheConsoleAloneGetsADefaultTimePerMove) {
    const struct {
        const char *first;
        int fixed_ms; // the game's fixed time per move once the engine has moved; -1: no time check
    } cases[] = {
        {"", 5000}, {"xboard", -1}, {"protover 2", -1}, {"st 2", 2000}, {"level 40 5 0", 0}, {"time 1000", 0},
    };
    for (const auto &c : cases) {
        release_game(xboard_loop());
        xboard_session() = session_t{};
        xboard_state() = xboard_state_t{};
        if (*c.first) command(c.first);
        command("new");
        command("sd 1");
        command("e2e4");
        ASSERT_EQ(xboard_session().game->history_length, 2) << c.first;
        if (c.fixed_ms < 0) {
            EXPECT_EQ(xboard_session().game->time_check_fn, nullptr) << c.first;
        } else {
            EXPECT_NE(xboard_session().game->time_check_fn, nullptr) << c.first;
            EXPECT_EQ(xboard_session().game->fixed_move_time, c.fixed_ms) << c.first;
        }
    }
}

} // namespace
