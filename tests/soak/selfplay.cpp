// Self-play referee: plays games between two engine processes through the protocol and checks
// every move against the naive reference generator of the tests, and every result claim against
// the position. Prints one line per game and a summary; the exit status is 1 when any move was
// illegal, any claim wrong, or any engine crashed, hung or reported a sanitizer error.
//
//   quarn_selfplay ENGINE GAMES [JOBS] [MAX_PLIES]
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "board/position.h"
#include "board/zobrist.h"
#include "pieces/builder.h"
#include "rules/attacks.h"
#include "rules/game_end.h"
#include "rules/reference_movegen.h"
#include "text/fen.h"
#include "text/notation.h"
#include "variants/catalogue.h"

namespace {

// The two halves of a row must describe the same variant: build makes the referee's own game,
// while select is sent to both engines. The label appears only in the printed line.
struct variant_row_t {
    const char *label;
    variant_constructor_t build;
    std::vector<std::string> select; // the commands that choose it after "new"
};

// Game number n plays row n % 17, so game 20 plays row 3, amazon, and a run of fewer than 17 games
// never reaches the last rows.
const std::vector<variant_row_t> variants = {
    {"normal", variant_normal, {"variant normal"}},
    {"berolina", variant_berolina, {"variant berolina"}},
    {"pocketknight", variant_pocket_knight, {"variant pocketknight"}},
    {"amazon", variant_amazon, {"variant amazon"}},
    {"spartan", variant_spartan, {"variant spartan"}},
    {"knightmate", variant_knightmate, {"variant knightmate"}},
    {"maharaja", variant_maharaja, {"variant maharaja"}},
    {"makruk", variant_makruk, {"variant makruk"}},
    {"burmese", variant_burmese, {"option Variant seirawan selects=Burmese", "variant seirawan"}},
    {"shatranj", variant_shatranj, {"variant shatranj"}},
    {"capablanca", variant_capablanca, {"variant capablanca"}},
    {"gothic", variant_gothic, {"variant gothic"}},
    {"janus", variant_janus, {"variant 10x8+0_janus"}},
    {"courier", variant_courier, {"variant courier"}},
    {"xiangqi", variant_xiangqi, {"variant xiangqi"}},
    {"grand", variant_grand, {"variant grand"}},
    {"indiangrand",
     variant_indian_grand,
     {"option Variant fairy selects=Indian Grand (10x10)", "variant fairy"}},
};

// One engine process and its pipes; lines are read with a deadline.
struct engine_t {
    pid_t pid = -1;
    // Both are named from the engine's side: in is the write end of its standard input, out the
    // read end of its standard output.
    int in = -1, out = -1;
    // Bytes received but not yet handed out: one read can bring several lines or only part of one.
    std::string pending;
    std::string err_path;

    bool start(const char *binary, const std::string &stderr_file) {
        int to[2], from[2];
        if (pipe(to) || pipe(from)) return false;
        err_path = stderr_file;
        pid = fork();
        // The child puts the pipe ends on descriptors 0 and 1 before it becomes the engine, which
        // inherits them through execl.
        if (pid == 0) {
            dup2(to[0], 0);
            dup2(from[1], 1);
            std::FILE *err = std::fopen(stderr_file.c_str(), "w");
            if (err) dup2(fileno(err), 2);
            // The duplicates stay open. A leftover copy of to[1] would make the engine a writer of
            // its own input, so it would never see end of file there.
            for (int fd : {to[0], to[1], from[0], from[1]}) close(fd);
            execl(binary, binary, static_cast<char *>(nullptr));
            // Reached only when execl fails. _exit skips the exit handlers and stdio buffers
            // copied from the parent, and the status 127 makes finish return false.
            _exit(127);
        }
        // The parent drops the child's ends. While it held from[1], a read of out could not report
        // end of file after the engine had gone.
        close(to[0]);
        close(from[1]);
        in = to[1];
        out = from[0];
        return pid > 0;
    }
    void send(const std::string &line) {
        const std::string data = line + "\n";
        // write may take only part of the data, so the next round resumes after the bytes already
        // sent.
        for (size_t done = 0; done < data.size();) {
            ssize_t n = ::write(in, data.data() + done, data.size() - done);
            if (n <= 0) return;
            done += static_cast<size_t>(n);
        }
    }
    // False at end of output or when nothing came within the time.
    bool read_line(std::string &line, int timeout_ms) {
        // The deadline is set once per call, so partial output does not extend it, and the steady
        // clock ignores changes of the system time.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
        for (;;) {
            // Buffered text is looked at before the clock, so a line that has already arrived is
            // returned even when the time is up.
            const size_t nl = pending.find('\n');
            if (nl != std::string::npos) {
                line = pending.substr(0, nl);
                pending.erase(0, nl + 1);
                return true;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                                  deadline - std::chrono::steady_clock::now())
                                  .count();
            if (left <= 0) return false;
            pollfd p{out, POLLIN, 0};
            // A timeout or an interrupted poll goes round again, where the time left is worked out
            // anew and ends the loop once it is used up.
            if (poll(&p, 1, static_cast<int>(left)) <= 0) continue;
            char buffer[4096];
            ssize_t n = ::read(out, buffer, sizeof buffer);
            // Zero means the output was closed; an unfinished last line stays in pending and is
            // not returned.
            if (n <= 0) return false;
            pending.append(buffer, static_cast<size_t>(n));
        }
    }
    // Ends the engine with "quit"; true when it exited with status 0 and its standard error holds
    // no sanitizer report.
    bool finish() {
        send("quit");
        close(in);
        int status = 0;
        // Waits up to 3000 times 10 ms, about 30 seconds, for the engine to leave by itself.
        for (int i = 0; i < 3000 && waitpid(pid, &status, WNOHANG) == 0; i++) usleep(10000);
        // If the loop has already collected the child, this call returns -1 rather than 0, so only
        // an engine that is still running is killed. The status -1 then marks it as hung.
        if (waitpid(pid, &status, WNOHANG) == 0) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            status = -1;
        }
        // Closed only after the exit, so that an engine still writing its last lines does not meet
        // a broken pipe.
        close(out);
        bool clean = true;
        if (std::FILE *err = std::fopen(err_path.c_str(), "r")) {
            char line[4096];
            while (std::fgets(line, sizeof line, err))
                if (std::strstr(line, "ERROR: AddressSanitizer") ||
                    std::strstr(line, "ERROR: LeakSanitizer") || std::strstr(line, "runtime error") ||
                    std::strstr(line, "position check failed"))
                    clean = false;
            std::fclose(err);
        }
        return clean && status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
};

// The counters are atomic because the worker threads add to them at the same time.
struct totals_t {
    std::atomic<int> games{0}, moves{0}, illegal{0}, wrong_claims{0}, right_claims{0}, crashes{0},
        adjudicated{0};
};

std::mutex referee_lock; // the engine library keeps its tables in globals: one game at a time
// Keeps a game's line and its move list together in the output.
std::mutex print_lock;

// Square names as the interface and the engine use them: ranks from 0 on boards taller than 9.
void rename_squares() {
    // With ten ranks, file 4 of the lowest rank becomes "e0" and of the highest "e9", so the rank
    // still takes one digit. The names are global state.
    if (geometry.board_ranks <= 9) return;
    for (int r = 0; r < geometry.board_ranks; r++)
        for (int f = 0; f < geometry.board_files; f++)
            std::snprintf(geometry.square_name[f + r * geometry.board_files], sizeof geometry.square_name[0],
                          "%c%d", 'a' + f, r);
}

// The reference move whose engine text is `text`, or 0.
move_t find_reference_move(const game_t &game, const std::string &text, int &matches) {
    // The count tells the caller a unique match from none and from a text that fits several moves;
    // with several, the last one is returned.
    matches = 0;
    move_t found = 0;
    for (move_t m : reference_legal_moves(game)) {
        char buffer[MOVE_TEXT_SIZE];
        if (text == move_to_coordinates(&game, m, buffer)) {
            matches++;
            found = m;
        }
    }
    return found;
}

// Whether a result line is right for the position, judged by the reference generator.
bool claim_is_right(game_t &game, const std::string &claim) {
    const int stm = game.board.side_to_move;
    const bool no_moves = reference_legal_moves(game).empty();
    const bool in_check = in_check_test(game.board, stm);
    const char *win_stm = stm == WHITE ? "1-0" : "0-1", *win_other = stm == WHITE ? "0-1" : "1-0";
    auto starts = [&](const char *prefix) { return claim.rfind(prefix, 0) == 0; };
    if (claim.find("{Bare king}") != std::string::npos) {
        const board_t &b = game.board;
        // A side is bare when nothing is left after its royal pieces are taken away.
        const bool other_bare = (b.colour_bb[1 - stm] & ~b.royal_bb) == 0;
        const bool own_bare = (b.colour_bb[stm] & ~b.royal_bb) == 0;
        return game.loneking_score != 0 && other_bare && !own_bare && starts(win_stm);
    }
    if (claim.find("{Draw by 50 move rule}") != std::string::npos)
        return starts("1/2-1/2") && game.fifty_history[game.history_length] > 99;
    if (claim.find("{Draw by repetition rule}") != std::string::npos)
        return starts("1/2-1/2") && count_repetitions(game) > 2;
    if (!no_moves) return false;
    if (claim.find("mate") != std::string::npos || claim.find("{Checkmate}") != std::string::npos) {
        if (!in_check) return false;
        // The score is seen from the side to move: negative means the mated side loses, positive
        // that it wins, zero a draw. With White mated and a negative score, only "0-1" is right.
        const int s = game.checkmate_score;
        return s < 0 ? starts(win_other) : s > 0 ? starts(win_stm) : starts("1/2-1/2");
    }
    if (claim.find("{Stalemate}") != std::string::npos) {
        if (in_check) return false;
        // Same signs as for checkmate: Black stalemated with a negative score must give "1-0".
        const int s = game.stalemate_score;
        return s == 0 ? starts("1/2-1/2") : s < 0 ? starts(win_other) : starts(win_stm);
    }
    // A result with an unknown reason counts as wrong, even if the game is over.
    return false;
}

bool is_result_line(const std::string &line) {
    return line.rfind("1-0", 0) == 0 || line.rfind("0-1", 0) == 0 || line.rfind("1/2-1/2", 0) == 0;
}

// Runs on a worker thread. Waiting for an engine happens outside referee_lock, so engines of
// several games think in parallel while the referee's work is done one game at a time.
void play_game(const char *binary, int number, int max_plies, totals_t &totals) {
    const variant_row_t &v = variants[static_cast<size_t>(number) % variants.size()];
    engine_t side[2];
    // The process id and game number keep the logs of parallel runs and games apart.
    const std::string log = "/tmp/quarn-selfplay-" + std::to_string(getpid()) + "-" + std::to_string(number);
    side[WHITE].start(binary, log + "-white.err");
    side[BLACK].start(binary, log + "-black.err");
    game_t *game;
    {
        std::lock_guard<std::mutex> hold(referee_lock);
        game = v.build();
        new_game(game);
    }
    // Both engines get the variant; white is told to move with "go", black answers as the
    // engine's side of a new game. A fixed seed per game varies the openings.
    for (int s = 0; s < 2; s++) {
        engine_t &e = side[s];
        e.send("xboard");
        e.send("protover 2");
        e.send("new");
        for (const std::string &c : v.select) e.send(c);
        e.send("nopost");
        e.send("sd 2");
        e.send(s == WHITE ? "force" : "ping 0");
    }
    side[WHITE].send("go");
    int plies = 0, illegal = 0, wrong = 0, right = 0, crashed = 0;
    // The outcome keeps this first value only when the loop ends by reaching max_plies; the totals
    // below rely on that.
    std::string outcome = "adjudicated", moves;
    for (int mover = WHITE; plies < max_plies;) {
        std::string line;
        bool answered = false;
        // Other output is skipped. The 120 seconds apply to each line, not to the whole answer.
        while (side[mover].read_line(line, 120000)) {
            if (line.rfind("move ", 0) == 0 || is_result_line(line) || line.rfind("Illegal move", 0) == 0) {
                answered = true;
                break;
            }
        }
        if (!answered) {
            crashed++;
            outcome = "no answer";
            break;
        }
        // Held to the end of the round, as the checks and make_move below all work with this
        // variant's globals.
        std::lock_guard<std::mutex> hold(referee_lock);
        // The engine library's globals hold the last variant built: rebuild it for this game.
        free_game(v.build());
        // Must follow the rebuild, because it reads the board size that the build has just set.
        rename_squares();
        if (line.rfind("Illegal move", 0) == 0) {
            illegal++; // the engine refused the opponent's move, which the referee found legal
            outcome = line;
            break;
        }
        if (is_result_line(line)) {
            if (claim_is_right(*game, line))
                right++;
            else
                wrong++;
            outcome = line;
            break;
        }
        std::string text = line.substr(5);
        while (!text.empty() && text.back() == ' ') text.pop_back();
        int matches = 0;
        const move_t m = find_reference_move(*game, text, matches);
        // A text that fits two moves is rejected like one that fits none, since the referee could
        // not tell which to play.
        if (matches != 1) {
            illegal++;
            outcome = "illegal move " + text;
            break;
        }
        ensure_history_room(*game, 1);
        make_move(*game, m);
        plies++;
        // The opponent hears of a move only after the referee has accepted it.
        side[1 - mover].send(text);
        moves += " " + text;
        mover = 1 - mover;
    }
    // Both engines are ended whatever the outcome, and before the lock is taken, since finish can
    // wait for many seconds.
    for (engine_t &e : side)
        if (!e.finish()) crashed++;
    {
        std::lock_guard<std::mutex> hold(referee_lock);
        free_game(game);
    }
    totals.games++;
    totals.moves += plies;
    totals.illegal += illegal;
    totals.wrong_claims += wrong;
    totals.right_claims += right;
    totals.crashes += crashed;
    if (outcome == "adjudicated") totals.adjudicated++;
    std::lock_guard<std::mutex> hold(print_lock);
    std::printf("game %3d %-12s %4d plies  %s\n", number, v.label, plies, outcome.c_str());
    if (illegal || wrong || crashed) std::printf("  moves:%s\n", moves.c_str());
    std::fflush(stdout);
    // The error logs of a game with any failure are kept for inspection.
    if (!illegal && !wrong && !crashed) {
        std::remove((log + "-white.err").c_str());
        std::remove((log + "-black.err").c_str());
    }
}

} // namespace

int main(int argc, char **argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s ENGINE GAMES [JOBS] [MAX_PLIES]\n", argv[0]);
        return 2;
    }
    const char *binary = argv[1];
    const int games = std::atoi(argv[2]);
    // Zero or text that is not a number gives one job, not none.
    const int jobs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 4;
    const int max_plies = argc > 4 ? std::atoi(argv[4]) : 300;
    // Done once, before any worker thread starts.
    init_hash_keys();
    totals_t totals;
    std::atomic<int> next{0};
    std::vector<std::thread> workers;
    for (int j = 0; j < jobs; j++)
        workers.emplace_back([&] {
            // The atomic counter hands out each game number once. With 5 games and 2 jobs it ends
            // at 7, as each worker draws one number too many and stops.
            for (int n; (n = next++) < games;) play_game(binary, n, max_plies, totals);
        });
    for (std::thread &w : workers) w.join();
    std::printf("games played %d, moves checked %d, illegal moves %d, claims right %d, wrong claims %d, "
                "crashes %d, adjudicated at %d plies %d\n",
                totals.games.load(), totals.moves.load(), totals.illegal.load(), totals.right_claims.load(),
                totals.wrong_claims.load(), totals.crashes.load(), max_plies, totals.adjudicated.load());
    // Adjudicated games alone leave the status at 0; a usage error gives 2.
    return totals.illegal || totals.wrong_claims || totals.crashes ? 1 : 0;
}
