// UCI conversations as the clients hold them: a small driver sends the lines python-chess and
// cutechess send, in their order, and waits where they wait (for "readyok", for "bestmove"), so
// that the searches run as long as they do in play. Every answer is checked: only info lines
// during a search, exactly one bestmove for every go, a legal one (the engine's own perft of the
// position lists it), readyok and the move at once when asked for during a search.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <poll.h>
#include <regex>
#include <set>
#include <signal.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using clock_type = std::chrono::steady_clock;
using std::chrono::milliseconds;

// The answers asked for while a search runs: "bestmove" after "stop", "readyok" after "isready".
// Sanitizer builds are slower in everything; the bounds there only catch a search that ignores
// the command.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr int SLOWDOWN = 10;
#else
constexpr int SLOWDOWN = 1;
#endif
constexpr auto STOP_BOUND = milliseconds(50 * SLOWDOWN);
constexpr auto READY_BOUND = milliseconds(100 * SLOWDOWN);

const std::regex INFO_LINE(
    "info (depth [0-9]+( seldepth [0-9]+)? score (cp -?[0-9]+|mate -?[0-9]+) nodes [0-9]+ nps [0-9]+ "
    "hashfull [0-9]+ time [0-9]+( pv( [a-p][0-9]+[a-p][0-9]+[a-z]?| [A-Z]@[a-p][0-9]+)+)?"
    "|string .*)");

class uci_engine_t {
  public:
    uci_engine_t() {
        int in[2], out[2];
        if (pipe(in) != 0 || pipe(out) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(in[0], 0);
            dup2(out[1], 1);
            for (int fd : {in[0], in[1], out[0], out[1]}) close(fd);
            execl(QUARN_BINARY, QUARN_BINARY, static_cast<char *>(nullptr));
            _exit(127);
        }
        close(in[0]);
        close(out[1]);
        to_ = in[1];
        from_ = out[0];
        signal(SIGPIPE, SIG_IGN);
    }
    ~uci_engine_t() {
        if (to_ >= 0) close(to_);
        if (from_ >= 0) close(from_);
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }

    void send(const std::string &line) {
        const std::string data = line + "\n";
        ASSERT_EQ(write(to_, data.data(), data.size()), ssize_t(data.size()));
    }

    // The next line of output, or "<timeout>" / "<end>".
    std::string next(int timeout_ms = 20000 * SLOWDOWN) {
        const auto deadline = clock_type::now() + milliseconds(timeout_ms);
        for (;;) {
            const size_t end = pending_.find('\n');
            if (end != std::string::npos) {
                std::string line = pending_.substr(0, end);
                pending_.erase(0, end + 1);
                return line;
            }
            const auto left = std::chrono::duration_cast<milliseconds>(deadline - clock_type::now()).count();
            if (left <= 0) return "<timeout>";
            pollfd p{from_, POLLIN, 0};
            if (poll(&p, 1, static_cast<int>(left)) <= 0) continue;
            char buffer[4096];
            const ssize_t n = read(from_, buffer, sizeof buffer);
            if (n <= 0) return "<end>";
            pending_.append(buffer, static_cast<size_t>(n));
        }
    }

    // Info lines up to the bestmove line, which is returned; any other line is a failure.
    std::string bestmove(int timeout_ms = 20000 * SLOWDOWN) {
        for (;;) {
            const std::string line = next(timeout_ms);
            if (line.rfind("bestmove ", 0) == 0) return line;
            EXPECT_TRUE(std::regex_match(line, INFO_LINE)) << "during a search: '" << line << "'";
            if (line[0] == '<') return line;
        }
    }

    // Info lines up to the line that is expected; false on any other.
    bool expect_after_info(const std::string &expected, int timeout_ms = 20000 * SLOWDOWN) {
        for (;;) {
            const std::string line = next(timeout_ms);
            if (line == expected) return true;
            if (!std::regex_match(line, INFO_LINE)) {
                ADD_FAILURE() << "expected '" << expected << "', got '" << line << "'";
                return false;
            }
        }
    }

    void handshake() {
        send("uci");
        std::string line;
        do line = next();
        while (line != "uciok" && line[0] != '<');
        ASSERT_EQ(line, "uciok");
    }

    // The legal moves of the position command, from the engine's perft.
    std::set<std::string> legal_moves(const std::string &position) {
        send(position);
        send("go perft 1");
        std::set<std::string> moves;
        for (std::string line = next(); line.rfind("Nodes searched", 0) != 0 && line[0] != '<'; line = next())
            if (!line.empty()) moves.insert(line.substr(0, line.find(':')));
        EXPECT_EQ(next(), "");
        return moves;
    }

    // The move of "bestmove M [ponder P]", checked against the legal moves of the position.
    std::string checked_move(const std::string &bestmove_line, const std::string &position) {
        std::istringstream words(bestmove_line);
        std::string word, move, ponder;
        words >> word >> move >> word >> ponder;
        EXPECT_TRUE(legal_moves(position).count(move)) << bestmove_line << " after " << position;
        if (!ponder.empty()) {
            const std::string after =
                position + (position.find(" moves") == std::string::npos ? " moves " : " ") + move;
            EXPECT_TRUE(legal_moves(after).count(ponder)) << bestmove_line << " after " << position;
        }
        return move;
    }

    int wait_exit(milliseconds bound) {
        const auto deadline = clock_type::now() + bound;
        int status = 0;
        while (waitpid(pid_, &status, WNOHANG) == 0) {
            if (clock_type::now() > deadline) return -1;
            std::this_thread::sleep_for(milliseconds(1));
        }
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    pid_t pid() const { return pid_; }

  private:
    pid_t pid_ = -1;
    int to_ = -1, from_ = -1;
    std::string pending_;
};

std::string with_move(const std::string &position, const std::string &move) {
    return position + (position.find(" moves") == std::string::npos ? " moves " : " ") + move;
}

double ms_since(clock_type::time_point t) {
    return std::chrono::duration<double, std::milli>(clock_type::now() - t).count();
}

// python-chess's popen_uci game in Chess960 (a Shredder position text), with pondering and an
// analysis restricted to root moves, in the order it sends its lines.
TEST(UciClients, PythonChessSequence) {
    uci_engine_t e;
    ASSERT_GT(e.pid(), 0);
    e.handshake();
    e.send("setoption name UCI_Variant value chess");
    e.send("setoption name UCI_Chess960 value true");
    e.send("isready");
    ASSERT_EQ(e.next(), "readyok");
    e.send("ucinewgame");
    e.send("isready");
    ASSERT_EQ(e.next(), "readyok");
    std::string position = "position fen bqnbrkrn/pppppppp/8/8/8/8/PPPPPPPP/BQNBRKRN w GEge - 0 1";
    e.send(position);
    e.send("go wtime 2000 btime 2000 winc 100 binc 100");
    const std::string first = e.bestmove();
    position = with_move(position, e.checked_move(first, position));
    // Pondering on the expected reply, which the opponent then plays.
    std::istringstream words(first);
    std::string word, move, ponder;
    words >> word >> move >> word >> ponder;
    ASSERT_FALSE(ponder.empty()) << first;
    const std::string pondered = with_move(position, ponder);
    e.send(pondered);
    e.send("go ponder wtime 2000 btime 2000 winc 100 binc 100");
    std::this_thread::sleep_for(milliseconds(300));
    e.send("ponderhit");
    position = with_move(pondered, e.checked_move(e.bestmove(), pondered));
    // Analysis of two root moves until stopped: the move is one of them, where either is legal.
    const std::set<std::string> legal = e.legal_moves(position);
    e.send(position);
    e.send("go infinite searchmoves e2e4 d2d4");
    std::this_thread::sleep_for(milliseconds(300));
    e.send("stop");
    const std::string analysed = e.checked_move(e.bestmove(), position);
    if (legal.count("e2e4") || legal.count("d2d4")) {
        EXPECT_TRUE(analysed == "e2e4" || analysed == "d2d4") << analysed;
    }
    e.send("quit");
    EXPECT_EQ(e.wait_exit(milliseconds(2000 * SLOWDOWN)), 0);
}

// cutechess-cli's games: the options of its engine configuration, then for each game the variant,
// a new game, the whole move list before every move, isready, then go with the clocks (or a fixed
// time). Games of a few moves in three variants, with two workers.
TEST(UciClients, CutechessSequence) {
    uci_engine_t e;
    ASSERT_GT(e.pid(), 0);
    e.handshake();
    e.send("setoption name Threads value 2");
    e.send("setoption name Hash value 16");
    const struct {
        const char *variant, *go;
    } games[] = {{"xiangqi", "go wtime 3000 btime 3000 winc 50 binc 50"},
                 {"capablanca", "go movetime 100"},
                 {"pocketknight", "go wtime 3000 btime 3000 winc 50 binc 50 movestogo 10"}};
    for (const auto &g : games) {
        e.send(std::string("setoption name UCI_Variant value ") + g.variant);
        e.send("ucinewgame");
        std::string position = "position startpos";
        for (int ply = 0; ply < 6; ply++) {
            e.send(position);
            e.send("isready");
            ASSERT_EQ(e.next(), "readyok");
            e.send(g.go);
            position = with_move(position, e.checked_move(e.bestmove(), position));
        }
    }
}

// A ponder hit goes on as the engine's own search under the clock; a miss is stopped, answered
// with one move (which the client ignores), and the real position searched.
TEST(UciSearch, PonderHitAndMiss) {
    uci_engine_t e;
    ASSERT_GT(e.pid(), 0);
    e.handshake();
    const std::string pondered = "position startpos moves e2e4 e7e5";
    e.send(pondered);
    e.send("go ponder wtime 1000 btime 1000");
    std::this_thread::sleep_for(milliseconds(300));
    // Nothing but thinking while the opponent is to move.
    e.send("isready");
    ASSERT_TRUE(e.expect_after_info("readyok"));
    e.send("ponderhit");
    const auto hit = clock_type::now();
    e.checked_move(e.bestmove(), pondered);
    EXPECT_LT(ms_since(hit), 1000.0) << "the move after a ponder hit overran the clock";

    e.send("position startpos moves e2e4 e7e5 g1f3");
    e.send("go ponder wtime 1000 btime 1000");
    std::this_thread::sleep_for(milliseconds(300));
    e.send("stop");
    e.bestmove();
    const std::string played = "position startpos moves e2e4 e7e5 g1f3 b8c6 d2d4";
    e.send(played);
    e.send("go wtime 1000 btime 1000");
    e.checked_move(e.bestmove(), played);
    e.send("isready");
    EXPECT_EQ(e.next(), "readyok") << "a second bestmove";
}

// isready is answered and stop obeyed at once at any point of a search without limits; the move
// comes once, however the search ends: an infinite search that has found a mate waits for stop.
TEST(UciSearch, StopAndIsreadyDuringSearch) {
    uci_engine_t e;
    ASSERT_GT(e.pid(), 0);
    e.handshake();
    e.send("position startpos");
    e.send("go infinite");
    std::this_thread::sleep_for(milliseconds(500));
    auto sent = clock_type::now();
    e.send("isready");
    ASSERT_TRUE(e.expect_after_info("readyok"));
    const double ready = ms_since(sent);
    sent = clock_type::now();
    e.send("stop");
    e.checked_move(e.bestmove(), "position startpos");
    const double stopped = ms_since(sent);
    std::printf("readyok after %.1f ms, bestmove after %.1f ms\n", ready, stopped);
    EXPECT_LT(ready, double(READY_BOUND.count()));
    EXPECT_LT(stopped, double(STOP_BOUND.count()));

    const std::string mate = "position fen 6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1";
    e.send(mate);
    e.send("go infinite");
    std::this_thread::sleep_for(milliseconds(300));
    e.send("isready");
    ASSERT_TRUE(e.expect_after_info("readyok")) << "no move before stop";
    e.send("stop");
    EXPECT_EQ(e.checked_move(e.bestmove(), mate), "a1a8");
    e.send("isready");
    EXPECT_EQ(e.next(), "readyok") << "a second bestmove";

    e.send("position startpos");
    e.send("go infinite");
    std::this_thread::sleep_for(milliseconds(200));
    sent = clock_type::now();
    e.send("quit");
    EXPECT_EQ(e.bestmove().substr(0, 9), "bestmove ");
    EXPECT_EQ(e.wait_exit(milliseconds(1000 * SLOWDOWN)), 0);
    std::printf("quit ended the engine after %.1f ms\n", ms_since(sent));
}

// The clock is kept to: a short clock with Move Overhead set is answered well within it.
TEST(UciSearch, ShortClockAndMoveOverhead) {
    uci_engine_t e;
    ASSERT_GT(e.pid(), 0);
    e.handshake();
    e.send("setoption name Move Overhead value 100");
    const std::string position = "position startpos moves d2d4 d7d5 c2c4 e7e6 b1c3 g8f6";
    const struct {
        const char *go;
        double clock_ms;
    } cases[] = {{"go wtime 300 btime 300 winc 10 binc 10", 300},
                 {"go wtime 150 btime 9000", 150},
                 {"go movetime 200", 200}};
    for (const auto &c : cases) {
        e.send(position);
        e.send("isready");
        ASSERT_EQ(e.next(), "readyok");
        const auto sent = clock_type::now();
        e.send(c.go);
        e.checked_move(e.bestmove(), position);
        const double took = ms_since(sent);
        std::printf("%s: %.1f ms\n", c.go, took);
        EXPECT_LT(took, c.clock_ms * SLOWDOWN) << c.go;
    }
}

// The info lines of a fixed-depth search, up to its bestmove.
std::vector<std::string> info_lines_of(uci_engine_t &e, const std::string &position, const std::string &go) {
    e.send(position);
    e.send(go);
    std::vector<std::string> lines;
    for (std::string line = e.next(); line.rfind("bestmove", 0) != 0 && line[0] != '<'; line = e.next())
        if (line.rfind("info depth", 0) == 0) lines.push_back(line);
    return lines;
}

int field_of(const std::string &line, const std::string &name) {
    const size_t at = line.find(" " + name + " ");
    return at == std::string::npos ? -1 : std::stoi(line.substr(at + name.size() + 2));
}

// seldepth counts the plies the iteration reached below its full width: never less than the
// depth, and beyond it where captures go on (quiescence counts), for each iteration anew.
TEST(UciSearch, SeldepthOfEveryIteration) {
    uci_engine_t e;
    ASSERT_GT(e.pid(), 0);
    e.handshake();
    const std::vector<std::string> lines = info_lines_of(
        e, "position fen r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4", "go depth 6");
    ASSERT_GE(lines.size(), 3u);
    bool beyond = false;
    for (const std::string &line : lines) {
        const int depth = field_of(line, "depth"), seldepth = field_of(line, "seldepth");
        EXPECT_GE(seldepth, depth) << line;
        EXPECT_LT(seldepth, 80) << line;
        beyond = beyond || seldepth > depth;
    }
    EXPECT_TRUE(beyond) << "no iteration went past its depth";
    // A new search counts from its own first iteration.
    const std::vector<std::string> again = info_lines_of(e, "position startpos", "go depth 2");
    ASSERT_FALSE(again.empty());
    EXPECT_LE(field_of(again.front(), "seldepth"), field_of(lines.back(), "seldepth"));
    EXPECT_LT(field_of(again.front(), "seldepth"), 10) << again.front();
}

// The Play option chooses the numbers of the search, as the command line's --play does: an engine
// left to its default plays the tuned play, in chess as well, and counts the same nodes as one told
// to; the specified play counts others, and the tuned play chosen back counts the tuned play's
// again. A value that is no play is refused and changes nothing. (Each count comes from an engine of
// its own: the search's random ordering term goes on drawing from one search to the next.)
TEST(UciSearch, PlayOptionReachesTheSearch) {
    auto nodes_under = [](const std::vector<std::string> &settings, const std::string &refusal = "") {
        uci_engine_t e;
        e.handshake();
        for (const std::string &line : settings) e.send(line);
        if (!refusal.empty()) { EXPECT_EQ(e.next(), refusal); }
        const std::vector<std::string> lines =
            info_lines_of(e, "position startpos moves e2e4 e7e5 g1f3 b8c6", "go depth 7");
        return lines.empty() ? -1 : field_of(lines.back(), "nodes");
    };
    const std::string tuned = "setoption name Play value tuned",
                      specified = "setoption name Play value specified";
    const int tuned_nodes = nodes_under({tuned});
    ASSERT_GT(tuned_nodes, 0);
    EXPECT_EQ(nodes_under({}), tuned_nodes);
    const int specified_nodes = nodes_under({specified});
    EXPECT_NE(specified_nodes, tuned_nodes);
    EXPECT_EQ(nodes_under({specified, tuned}), tuned_nodes);
    EXPECT_EQ(nodes_under({specified, "setoption name Play value fastest"},
                          "info string Error: option 'Play' needs \"specified\" or \"tuned\", not 'fastest'"),
              specified_nodes);
}

} // namespace
