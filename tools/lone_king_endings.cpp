// How much of each ending of a king with one or two short leapers against a lone king, on 8 by 8,
// White wins: a retrograde analysis of every position of the ending.
//
// The tuned play of makruk's and courier's kind judges a king with one or two short leapers
// against a lone king by this program's figures (lone_king_verdict in src/eval/evaluate.cpp): a
// dead draw where White wins hardly any position, the lone king driven but the material not counted
// where White wins a few, the material counted where White wins most. This program measures how
// many positions of each such ending White wins, and how long its wins take.
//
// The leapers: F ferz (one step diagonally; makruk's met), W wazir (one step orthogonally), A alfil
// (a jump of two diagonally), D dabbaba (a jump of two orthogonally), N knight, S khon (makruk's:
// the ferz's steps and one step forward, towards rank 8).
//
// White has the king and the pieces, Black the lone king. The kings never stand next to each
// other; a mate wins for White, a stalemate is a draw, and a capture by the lone king counts as a
// draw (White's wins are those it forces without losing a piece). Every placement of the pieces is
// solved with each side to move (with White to move, the lone king is never in check); two pieces
// of the same kind swapped are one position. Each stored value is then recomputed from the values
// of its successors, and the mismatches are counted: a right table has none.
//
// For each ending one row: of the positions with White to move, those White wins and all of them
// (wtm won, wtm all) and the share won; the share won of those with Black to move; the longest
// win with White to move, in White's moves; the wins with White to move that need more than 50
// moves; and the verdict as the tuned play reads it: "draw" where White wins under 0.2% of the
// positions with White to move, "few" under 5% (the lone king is driven, but the material counts
// nothing), "win" otherwise. The last line is the self-check's count.
//
//     g++ -std=c++20 -O2 -o lone_king_endings tools/lone_king_endings.cpp
//     ./lone_king_endings [PIECES...]
//
// Each of PIECES is one or two letters of F W A D N S (for example F S FF FS WN); without
// PIECES, the six single pieces and the 21 pairs, which takes about 3 minutes on one core (a pair
// about 8 seconds) and 110 MB. Exit status 1 when the self-check finds a mismatch, 2 for a
// malformed argument.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int16_t ILLEGAL = -2; // no such position
constexpr int16_t DRAW = -1;    // otherwise: White mates in that many plies
constexpr uint8_t NEVER = 255;  // a Black-to-move position White can never win

constexpr int KING_STEPS[8][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {1, -1}, {-1, 1}, {-1, -1}};

// The square one step (df files, dr ranks) from s, or -1 off the board.
int step(int s, int df, int dr) {
    const int f = s % 8 + df, r = s / 8 + dr;
    return f < 0 || f > 7 || r < 0 || r > 7 ? -1 : r * 8 + f;
}

bool next_to(int a, int b) { return a != b && std::abs(a % 8 - b % 8) <= 1 && std::abs(a / 8 - b / 8) <= 1; }

// The steps of a leaper: its jump turned every way, and the khon's step forward too; none for a
// letter that names no leaper.
std::vector<std::pair<int, int>> leaper_steps(char letter) {
    const std::string letters = "FWADNS";
    constexpr int JUMPS[6][2] = {{1, 1}, {1, 0}, {2, 2}, {2, 0}, {1, 2}, {1, 1}};
    std::vector<std::pair<int, int>> steps;
    const size_t n = letters.find(letter);
    if (n == std::string::npos) return steps;
    const int a = JUMPS[n][0], b = JUMPS[n][1];
    for (const auto &[x, y] : {std::pair{a, b}, std::pair{b, a}})
        for (int sx : {1, -1})
            for (int sy : {1, -1})
                if (std::find(steps.begin(), steps.end(), std::pair{sx * x, sy * y}) == steps.end())
                    steps.push_back({sx * x, sy * y});
    if (letter == 'S') steps.push_back({0, 1});
    return steps;
}

struct position_t {
    int white_king, black_king, piece[2];
};

struct row_t {
    uint64_t positions[2] = {}, won[2] = {}, over_50 = 0;
    int longest = 0; // White moves, White to move
};

// One ending: its pieces' moves, and the value of each position with each side to move.
class ending_t {
  public:
    explicit ending_t(const std::string &letters) : letters_(letters), count_(int(letters.size())) {
        for (int s = 0; s < 64; s++)
            for (const auto &[df, dr] : KING_STEPS)
                if (const int q = step(s, df, dr); q >= 0) king_squares_[s].push_back(q);
        for (int k = 0; k < count_; k++)
            for (const auto &[df, dr] : leaper_steps(letters[k]))
                for (int s = 0; s < 64; s++) {
                    if (const int q = step(s, df, dr); q >= 0) {
                        attacks_[k][s] |= uint64_t(1) << q;
                        moves_[k][s].push_back(q);
                    }
                    if (const int q = step(s, -df, -dr); q >= 0) unmoves_[k][s].push_back(q);
                }
        size_ = uint32_t(1) << (6 * (count_ + 2));
        value_[0].assign(size_, ILLEGAL);
        value_[1].assign(size_, ILLEGAL);
    }

    void solve();
    uint64_t self_check() const;
    row_t row() const;

  private:
    uint32_t index(const position_t &x) const {
        uint32_t i = x.white_king;
        for (int k = 0; k < count_; k++) i = i * 64 + x.piece[k];
        return i * 64 + x.black_king;
    }
    position_t position(uint32_t i) const {
        position_t x{};
        x.black_king = i % 64;
        i /= 64;
        for (int k = count_ - 1; k >= 0; k--, i /= 64) x.piece[k] = i % 64;
        x.white_king = i;
        return x;
    }
    bool occupied(const position_t &x, int q) const {
        if (q == x.white_king || q == x.black_king) return true;
        for (int k = 0; k < count_; k++)
            if (x.piece[k] == q) return true;
        return false;
    }
    // Whether White attacks q, the piece skip (captured there) left out.
    bool attacked(const position_t &x, int q, int skip = -1) const {
        if (next_to(x.white_king, q)) return true;
        for (int k = 0; k < count_; k++)
            if (k != skip && (attacks_[k][x.piece[k]] >> q & 1)) return true;
        return false;
    }
    bool placed(const position_t &x) const {
        if (x.white_king == x.black_king || next_to(x.white_king, x.black_king)) return false;
        for (int k = 0; k < count_; k++) {
            if (x.piece[k] == x.white_king || x.piece[k] == x.black_king) return false;
            if (k == 1 && x.piece[0] == x.piece[1]) return false;
        }
        return true;
    }
    bool legal(const position_t &x, int side) const {
        return placed(x) && (side == 1 || !attacked(x, x.black_king));
    }
    // The lone king's moves: the squares it goes to without a capture, and whether it can capture.
    void black_moves(const position_t &x, std::vector<position_t> &to, bool &captures) const {
        to.clear();
        captures = false;
        for (int q : king_squares_[x.black_king]) {
            if (q == x.white_king || next_to(q, x.white_king)) continue;
            int taken = -1;
            for (int k = 0; k < count_; k++)
                if (x.piece[k] == q) taken = k;
            if (taken >= 0) {
                captures = captures || !attacked(x, q, taken);
            } else if (!attacked(x, q)) {
                position_t y = x;
                y.black_king = q;
                to.push_back(y);
            }
        }
    }
    // The positions, side to move, from which a move of that side other than a capture reaches x.
    template <class F> void predecessors(const position_t &x, int side, F f) const {
        const auto back = [&](const std::vector<int> &origins, auto put) {
            for (int s : origins)
                if (!occupied(x, s)) {
                    position_t y = x;
                    put(y, s);
                    f(y);
                }
        };
        if (side == 1)
            return back(king_squares_[x.black_king], [](position_t &y, int s) { y.black_king = s; });
        back(king_squares_[x.white_king], [](position_t &y, int s) { y.white_king = s; });
        for (int k = 0; k < count_; k++)
            back(unmoves_[k][x.piece[k]], [k](position_t &y, int s) { y.piece[k] = s; });
    }
    void white_moves(const position_t &x, std::vector<position_t> &to) const {
        to.clear();
        for (int q : king_squares_[x.white_king]) {
            if (occupied(x, q) || next_to(q, x.black_king)) continue;
            position_t y = x;
            y.white_king = q;
            to.push_back(y);
        }
        for (int k = 0; k < count_; k++)
            for (int q : moves_[k][x.piece[k]]) {
                if (occupied(x, q)) continue;
                position_t y = x;
                y.piece[k] = q;
                to.push_back(y);
            }
    }

    std::string letters_;
    int count_;
    uint64_t attacks_[2][64] = {};
    std::vector<int> king_squares_[64];
    std::vector<int> moves_[2][64], unmoves_[2][64]; // targets, and origins of a move to the square
    uint32_t size_;
    std::vector<int16_t> value_[2]; // [0] White to move, [1] Black to move
};

// Backwards from the mates, one ply at a time: a White-to-move position is won in n + 1 plies
// when one of its moves is first found to reach a Black-to-move win in n; a Black-to-move
// position without a capture, in n + 1 when the last of its moves is found to reach a win, in n.
void ending_t::solve() {
    std::vector<uint8_t> moves_left(size_, NEVER);
    std::vector<uint32_t> frontier, next;
    std::vector<position_t> to;
    for (uint32_t i = 0; i < size_; i++) {
        const position_t x = position(i);
        if (!placed(x)) continue;
        const bool check = attacked(x, x.black_king);
        if (!check) value_[0][i] = DRAW;
        value_[1][i] = DRAW;
        bool captures;
        black_moves(x, to, captures);
        if (captures) continue;
        if (!to.empty()) {
            moves_left[i] = uint8_t(to.size());
        } else if (check) {
            value_[1][i] = 0;
            frontier.push_back(i);
        }
    }
    for (int ply = 0; !frontier.empty(); ply++, frontier.swap(next)) {
        next.clear();
        const int side = ply % 2; // to move in the positions before the frontier's
        for (uint32_t i : frontier)
            predecessors(position(i), side, [&](const position_t &y) {
                if (!legal(y, side)) return;
                const uint32_t j = index(y);
                if (value_[side][j] != DRAW) return;
                if (side == 1 && (moves_left[j] == NEVER || --moves_left[j] > 0)) return;
                value_[side][j] = int16_t(ply + 1);
                next.push_back(j);
            });
    }
}

// Every value recomputed from its successors': the mismatches.
uint64_t ending_t::self_check() const {
    uint64_t errors = 0;
    std::vector<position_t> to;
    for (uint32_t i = 0; i < size_; i++) {
        const position_t x = position(i);
        for (int side = 0; side < 2; side++) {
            const int v = value_[side][i];
            const bool exists = legal(x, side);
            if (v == ILLEGAL || !exists) {
                errors += (v == ILLEGAL) == exists;
                continue;
            }
            int expect = DRAW;
            if (side == 0) {
                white_moves(x, to);
                int best = -1;
                for (const position_t &y : to) {
                    const int w = value_[1][index(y)];
                    errors += w == ILLEGAL;
                    if (w >= 0 && (best < 0 || w < best)) best = w;
                }
                if (best >= 0) expect = best + 1;
            } else {
                bool captures;
                black_moves(x, to, captures);
                int worst = -1;
                bool escapes = captures;
                for (const position_t &y : to) {
                    const int w = value_[0][index(y)];
                    errors += w == ILLEGAL;
                    escapes = escapes || w < 0;
                    worst = std::max(worst, w);
                }
                if (to.empty() && !captures)
                    expect = attacked(x, x.black_king) ? 0 : DRAW;
                else if (!escapes)
                    expect = worst + 1;
            }
            errors += expect != v;
        }
    }
    return errors;
}

row_t ending_t::row() const {
    row_t r;
    const bool twins = count_ == 2 && letters_[0] == letters_[1];
    for (uint32_t i = 0; i < size_; i++) {
        if (const position_t x = position(i); twins && x.piece[0] > x.piece[1]) continue;
        for (int side = 0; side < 2; side++) {
            const int v = value_[side][i];
            if (v == ILLEGAL) continue;
            r.positions[side]++;
            if (v < 0) continue;
            r.won[side]++;
            if (side == 1) continue;
            const int moves = (v + 1) / 2;
            r.longest = std::max(r.longest, moves);
            r.over_50 += moves > 50;
        }
    }
    return r;
}

bool valid(const std::string &letters) {
    return (letters.size() == 1 || letters.size() == 2) &&
           std::all_of(letters.begin(), letters.end(), [](char c) { return !leaper_steps(c).empty(); });
}

} // namespace

int main(int argc, char **argv) {
    std::vector<std::string> endings(argv + 1, argv + argc);
    for (const std::string &e : endings)
        if (!valid(e)) {
            std::fprintf(stderr, "lone_king_endings: '%s' is not one or two of F W A D N S\n", e.c_str());
            std::fprintf(stderr, "usage: lone_king_endings [PIECES...]\n");
            return 2;
        }
    if (endings.empty()) {
        const std::string all = "FWADNS";
        for (char c : all) endings.push_back(std::string(1, c));
        for (size_t a = 0; a < all.size(); a++)
            for (size_t b = a; b < all.size(); b++) endings.push_back(std::string{all[a], all[b]});
    }
    std::printf("%-7s %10s %10s %8s %8s %8s %8s  %s\n", "ending", "wtm won", "wtm all", "wtm %", "btm %",
                "longest", "over 50", "verdict");
    uint64_t errors = 0;
    for (const std::string &e : endings) {
        ending_t ending(e);
        ending.solve();
        errors += ending.self_check();
        const row_t r = ending.row();
        const double wtm = 100.0 * double(r.won[0]) / double(r.positions[0]);
        const double btm = 100.0 * double(r.won[1]) / double(r.positions[1]);
        const std::string longest = r.won[0] ? std::to_string(r.longest) : "-";
        std::printf("%-7s %10llu %10llu %8.4f %8.4f %8s %8llu  %s\n", ("K" + e + "K").c_str(),
                    (unsigned long long)r.won[0], (unsigned long long)r.positions[0], wtm, btm,
                    longest.c_str(), (unsigned long long)r.over_50,
                    wtm < 0.2   ? "draw"
                    : wtm < 5.0 ? "few"
                                : "win");
        std::fflush(stdout);
    }
    std::printf("self-check: %llu errors\n", (unsigned long long)errors);
    return errors ? 1 : 0;
}
