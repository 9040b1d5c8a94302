#include "variants/betza.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <map>
#include <set>
#include <string_view>
#include <utility>
#include <vector>

#include "board/geometry.h"
#include "pieces/move_tables.h"
#include "pieces/movement.h"

namespace {

constexpr unsigned QUIET = 1, CAPTURE = 2, EN_PASSANT = 4;

// One kind of move in one direction, in the describing side's view: dy > 0 is forward, dx > 0
// to the right. The interface turns the board round for Black, so Black's right is White's left.
struct move_key_t {
    bool initial; // only as a first move
    int dx, dy;   // the leap, or the unit step of a rider
    int range;    // 1: one step or leap; 0: an unlimited rider; n > 1: a rider of at most n steps
    bool lame;    // the leap can be blocked on the square it passes
    bool hop;     // captures over a screen
    auto operator<=>(const move_key_t &) const = default;
};

struct collected_t {
    std::map<move_key_t, unsigned> modes;
    bool exact = true;
};

// Directions N, NE, E, SE, S, SW, W, NW as file and rank steps.
constexpr int DIR_DX[8] = {0, 1, 1, 1, 0, -1, -1, -1};
constexpr int DIR_DY[8] = {1, 1, 0, -1, -1, -1, 0, 1};

struct view_t {
    int side;
    int turn(int d) const { return side == BLACK ? -d : d; }
};

void add(collected_t &c, const view_t &v, move_key_t k, unsigned mode) {
    k.dx = v.turn(k.dx);
    k.dy = v.turn(k.dy);
    c.modes[k] |= mode;
}

void add_lines(collected_t &c, const view_t &v, unsigned lines, bool hop, bool initial, unsigned mode) {
    static constexpr int line_dx[4] = {1, 0, 1, -1}, line_dy[4] = {0, 1, 1, 1}; // H V D A
    for (int l = 0; l < 4; l++)
        if (lines >> l & 1)
            for (int sign : {1, -1})
                add(c, v, {initial, sign * line_dx[l], sign * line_dy[l], 0, false, hop}, mode);
}

void add_steps(collected_t &c, const view_t &v, int stepper, unsigned mode) {
    const uint32_t steps = movement.stepper_steps[stepper];
    for (int d = 0; d < 8; d++)
        if (const int n = step_count(steps, d))
            add(c, v, {false, DIR_DX[d], DIR_DY[d], n, false, false}, mode);
}

// A first move of exactly n steps over empty squares: one step, or a lame two-square leap.
// A special step from a zone on one rank is a first move (the pawn's double step); from a zone over
// several ranks it is allowed wherever the step fits (Torpedo chess's double step from any rank).
void add_exact_steps(collected_t &c, const view_t &v, int stepper, bool initial) {
    const uint32_t steps = movement.stepper_steps[stepper];
    for (int d = 0; d < 8; d++) {
        const int n = step_count(steps, d);
        if (n == 1 || n == 2)
            add(c, v, {initial, n * DIR_DX[d], n * DIR_DY[d], 1, n == 2, false}, QUIET);
        else if (n)
            c.exact = false;
    }
}

bool on_board(int f, int r) {
    return f >= 0 && f < geometry.board_files && r >= 0 && r < geometry.board_ranks;
}

using offset_t = std::pair<int, int>;

// Every offset the leap part reaches from some square on an empty board.
std::set<offset_t> leap_offsets(move_flags_t flags, int side) {
    std::set<offset_t> out;
    const u128 board = bb_load<u128>(geometry.board_mask);
    for (int s = 0; s < geometry.square_count; s++)
        bb_for_each(leaper_attacks<u128>(flags, s, u128(0), side) & board, [&](int q) {
            out.insert({square_file(q) - square_file(s), square_rank(q) - square_rank(s)});
        });
    return out;
}

// Whether the notation's lame leap ("nD", "nA", "nN") is blocked exactly by `blockers`:
// the middle square of a two-square leap, the orthogonal first step of a knight's leap.
bool is_notation_lameness(offset_t o, const std::set<offset_t> &blockers) {
    const auto [x, y] = o;
    const int ax = std::abs(x), ay = std::abs(y);
    if (blockers.size() != 1) return false;
    const offset_t b = *blockers.begin();
    if ((ax == 2 || ax == 0) && (ay == 2 || ay == 0)) return b == offset_t{x / 2, y / 2};
    if (ax == 1 && ay == 2) return b == offset_t{0, y / 2};
    if (ax == 2 && ay == 1) return b == offset_t{x / 2, 0};
    return false;
}

// The leap part as single leaps, lame where a two-stage leap can be blocked. Fails (leaves the
// collection inexact) for leaps confined to part of the board and for blocking the notation
// cannot write.
void add_leaps(collected_t &c, const view_t &v, move_flags_t flags, bool initial, unsigned mode) {
    if (!(flags & MF_LEAPER)) return;
    const std::set<offset_t> offsets = leap_offsets(flags, v.side);
    const u128 board = bb_load<u128>(geometry.board_mask);
    for (int s = 0; s < geometry.square_count; s++) {
        const u128 reach = leaper_attacks<u128>(flags, s, u128(0), v.side);
        for (auto [x, y] : offsets) {
            const int f = square_file(s) + x, r = square_rank(s) + y;
            if (on_board(f, r) && !bb_test(reach, make_square(f, r))) {
                c.exact = false;
                return;
            }
        }
    }
    const move_flags_t first_stage = (flags & (0xFu << 16 | MF_ASYMMETRIC)) | MF_LEAPER;
    const std::set<offset_t> first_offsets =
        flags & MF_TWO_STAGE ? leap_offsets(first_stage, v.side) : std::set<offset_t>{};
    for (const offset_t &o : offsets) {
        std::set<offset_t> blockers;
        if (flags & MF_TWO_STAGE) {
            // A square from which the leap and every first stage stay on the board.
            int from = -1;
            for (int s = 0; s < geometry.square_count && from < 0; s++) {
                const int f = square_file(s), r = square_rank(s);
                bool inside = on_board(f + o.first, r + o.second);
                for (auto [x, y] : first_offsets) inside = inside && on_board(f + x, r + y);
                if (inside) from = s;
            }
            if (from < 0) {
                c.exact = false;
                return;
            }
            const int f = square_file(from), r = square_rank(from);
            const int to = make_square(f + o.first, r + o.second);
            u128 others = 0;
            for (auto [x, y] : first_offsets) {
                const int a = make_square(f + x, r + y);
                if (a == to) continue;
                if (bb_test(leaper_attacks<u128>(flags, from, bb_square<u128>(a), v.side), to))
                    others |= bb_square<u128>(a);
                else
                    blockers.insert({x, y});
            }
            // Blocked only by those squares, never by the others together.
            if (!bb_test(leaper_attacks<u128>(flags, from, others, v.side) & board, to) ||
                (!blockers.empty() && !is_notation_lameness(o, blockers))) {
                c.exact = false;
                return;
            }
        }
        add(c, v, {initial, o.first, o.second, 1, !blockers.empty(), false}, mode);
    }
}

// Castling as the notation's "O" atom with the king's distance: 0 when the side cannot castle
// at all, -1 when its two wings differ (the atom has one distance).
int castling_distance(int side) {
    int distance = 0;
    for (int k = 0; k < 2; k++) {
        const u128 path = bb_load<u128>(geometry.castle_king_path[k][side]);
        if (!path || bb_count(bb_load<u128>(geometry.castle_origin[k][side])) != 2) {
            if (distance) return -1;
            continue;
        }
        int from = bb_lowest(path); // the king's square: the path's first square on its way
        if (k == 0) bb_for_each(path, [&](int q) { from = q; });
        const int d = std::abs(geometry.castle_king_to[side + 2 * k] - from);
        if (k == 1 && d != distance) return -1;
        distance = d;
    }
    return distance;
}

// The notation's atom for a single leap, 0 where it has none.
char leap_atom(int x, int y) {
    int a = std::abs(x), b = std::abs(y);
    if (a > b) std::swap(a, b);
    static const char *atoms[4] = {"WDH", "FNC", "?AZ", "??G"}; // [short][long - 1]
    if (b < 1 || b > 3 || a > 3) return 0;
    const char atom = atoms[a][b - 1];
    return atom == '?' ? 0 : atom;
}

// One atom with its modality and its set of directions, before it is written.
enum atom_kind_t { orthogonal_atom, diagonal_atom, oblique_atom, compound_atom };

struct group_t {
    atom_kind_t kind;
    bool initial;
    int modality; // 0 both, 1 quiet, 2 capture, 3 capture with en passant
    int rank;     // position of the atom in the written order
    std::string atom;
    bool lame;
    std::set<offset_t> directions; // signs of the offsets
};

const char *MODALITY[4] = {"", "m", "c", "ce"};
constexpr const char *ATOM_ORDER = "KQRBWFDNAHCZG";

int atom_rank(char atom) { return static_cast<int>(std::string_view(ATOM_ORDER).find(atom)); }

// Prefixes whose union is the set of directions: "" for all of them, else "f", "v", "fr", ...
bool direction_prefixes(const std::set<offset_t> &dirs, atom_kind_t kind, std::vector<std::string> &out) {
    auto has = [&](int x, int y) { return dirs.count({x, y}) > 0; };
    if (kind == compound_atom) {
        out.push_back("");
        return true;
    }
    if (kind == oblique_atom) { // all eight or nothing
        if (dirs.size() != 8) return false;
        out.push_back("");
        return true;
    }
    if (dirs.size() == 4) {
        out.push_back("");
        return true;
    }
    if (kind == orthogonal_atom) {
        const bool f = has(0, 1), b = has(0, -1), l = has(-1, 0), r = has(1, 0);
        if (f || b) out.push_back(f && b ? "v" : f ? "f" : "b");
        if (l || r) out.push_back(l && r ? "s" : l ? "l" : "r");
        return true;
    }
    const bool fl = has(-1, 1), fr = has(1, 1), bl = has(-1, -1), br = has(1, -1);
    if (fl && bl && !fr && !br) {
        out.push_back("l");
        return true;
    }
    if (fr && br && !fl && !bl) {
        out.push_back("r");
        return true;
    }
    if (fl || fr) out.push_back(fl && fr ? "f" : fl ? "fl" : "fr");
    if (bl || br) out.push_back(bl && br ? "b" : bl ? "bl" : "br");
    return true;
}

int sign(int x) { return (x > 0) - (x < 0); }

std::string write_betza(const collected_t &c) {
    // Group the moves by atom, modality and first-move mark.
    std::map<std::tuple<bool, int, int, std::string, bool>, group_t> groups;
    for (const auto &[k, mode] : c.modes) {
        std::vector<int> modalities;
        if (mode & EN_PASSANT) {
            modalities.push_back(3);
            if (mode & QUIET) modalities.push_back(1);
        } else {
            modalities.push_back(mode == (QUIET | CAPTURE) ? 0 : mode == QUIET ? 1 : 2);
        }
        std::string atom;
        int rank;
        const bool diagonal = k.dx != 0 && k.dy != 0;
        const atom_kind_t kind = !diagonal                          ? orthogonal_atom
                                 : std::abs(k.dx) == std::abs(k.dy) ? diagonal_atom
                                                                    : oblique_atom;
        if (k.range == 1) {
            const char a = leap_atom(k.dx, k.dy);
            if (!a) return "";
            atom = std::string(1, a);
            rank = atom_rank(a);
        } else {
            atom = k.hop ? "p" : "";
            if (k.range == 0)
                atom += diagonal ? "B" : "R";
            else
                atom += (diagonal ? 'F' : 'W') + std::to_string(k.range);
            // Unlimited sliders in the order of the compounds; limited riders and hoppers last.
            rank = k.range == 0 && !k.hop ? atom_rank(diagonal ? 'B' : 'R')
                                          : 100 + (k.hop ? 100 : 0) + k.range * 2 + (diagonal ? 1 : 0);
        }
        for (int m : modalities) {
            group_t &g = groups[{k.initial, m, rank, atom, k.lame}];
            g.kind = kind;
            g.initial = k.initial;
            g.modality = m;
            g.rank = rank;
            g.atom = atom;
            g.lame = k.lame;
            g.directions.insert({k.dx, k.dy});
        }
    }
    // Directions as signs for orthogonal and diagonal atoms; oblique atoms keep their offsets.
    for (auto &[key, g] : groups) {
        std::set<offset_t> dirs;
        for (auto [x, y] : g.directions) {
            const int ax = std::abs(x), ay = std::abs(y);
            if (ax == 0 || ay == 0 || ax == ay)
                dirs.insert({sign(x), sign(y)});
            else
                dirs.insert({x, y});
        }
        g.directions = dirs;
    }
    // Compounds: a rook and a bishop make a queen, a wazir and a ferz a king.
    auto merge = [&](const char *a, const char *b, const char *whole) {
        for (bool initial : {false, true})
            for (int m = 0; m < 4; m++) {
                const auto ka = std::make_tuple(initial, m, atom_rank(a[0]), std::string(a), false);
                const auto kb = std::make_tuple(initial, m, atom_rank(b[0]), std::string(b), false);
                auto ia = groups.find(ka), ib = groups.find(kb);
                if (ia == groups.end() || ib == groups.end()) continue;
                if (ia->second.directions.size() != 4 || ib->second.directions.size() != 4) continue;
                group_t g = ia->second;
                g.kind = compound_atom;
                g.atom = whole;
                g.rank = atom_rank(whole[0]);
                groups.erase(ia);
                groups.erase(ib);
                groups[{initial, m, g.rank, g.atom, false}] = g;
            }
    };
    merge("R", "B", "Q");
    merge("W", "F", "K");

    std::string out;
    for (const auto &[key, g] : groups) {
        std::vector<std::string> prefixes;
        if (!direction_prefixes(g.directions, g.kind, prefixes)) return "";
        for (const std::string &p : prefixes) {
            out += g.initial ? "i" : "";
            out += p;
            out += MODALITY[g.modality];
            out += g.lame ? "n" : "";
            out += g.atom;
        }
    }
    return out;
}

} // namespace

std::string betza_of_type(const game_t &game, int type, int side) {
    const piece_table_t &pt = game.pieces;
    const move_flags_t moving = pt.move_flags[type], capture = pt.capture_flags[type],
                       special = pt.special_flags[type];
    // A piece whose text failed to parse (the leaper table was full) is not described.
    if (moving == MOVE_FLAGS_FAILED || capture == MOVE_FLAGS_FAILED || special == MOVE_FLAGS_FAILED)
        return "";
    const view_t v{side};
    collected_t c;
    constexpr move_flags_t LINES_OR_LEAP = MF_SLIDER_LINES | MF_LEAPER;

    add_lines(c, v, slider_lines(moving), false, false, QUIET);
    if (const int st = stepper_number(moving)) add_steps(c, v, st, QUIET);
    add_leaps(c, v, moving, false, QUIET);

    add_lines(c, v, slider_lines(capture), false, false, CAPTURE);
    add_lines(c, v, hopper_lines(capture), true, false, CAPTURE);
    if (const int st = stepper_number(capture))
        add_steps(c, v, st, CAPTURE | (pt.piece_flags[type] & PF_TAKE_EP ? EN_PASSANT : 0));
    add_leaps(c, v, capture, false, CAPTURE);

    if (special) {
        if (const int st = stepper_number(special)) {
            int ranks = 0;
            for (int r = 0; r < geometry.board_ranks; r++)
                ranks += (pt.special_zone[type] & geometry.rank_mask[r]) != 0;
            add_exact_steps(c, v, st, ranks <= 1);
        }
        if (special & LINES_OR_LEAP) {
            // In its zone a piece's special lines and leaps take the place of its ordinary ones,
            // which the notation cannot say.
            if (moving & LINES_OR_LEAP) c.exact = false;
            add_lines(c, v, slider_lines(special), false, true, QUIET);
            add_leaps(c, v, special, true, QUIET);
        }
    }
    if (!c.exact) return "";
    std::string betza = write_betza(c);
    if (betza.empty()) return "";
    if (pt.piece_flags[type] & PF_CASTLE) {
        const int distance = castling_distance(side);
        if (distance < 0) return "";
        if (distance > 0) betza += "isO" + std::to_string(distance);
    }
    return betza;
}

std::string describe_pieces(const game_t &game, unsigned types) {
    const piece_table_t &pt = game.pieces;
    std::string lines, missing;
    unsigned done = 0;
    // The announced piece table names White's letters in its first half and Black's in its
    // second. A letter missing from its colour's half would still reach xboard's piece of that
    // name: in maharaja a line for both colours' king would take the place of White's maharaja,
    // which stands in the king's place of the table.
    std::string_view table = game.xboard_pieces;
    if (const size_t open = table.find('('), close = table.find(')');
        open != std::string_view::npos && close != std::string_view::npos && close > open)
        table = table.substr(open + 1, close - open - 1);
    else
        table = {};
    auto announced = [&](char letter, int side) {
        if (table.empty()) return true;
        const size_t half = table.size() / 2;
        const std::string_view part = side == WHITE ? table.substr(0, half) : table.substr(half);
        return part.find(letter) != std::string_view::npos;
    };
    auto letters = [&](int t) {
        const std::string &symbol = pt.piece_symbol[t];
        const size_t comma = symbol.find(',');
        char white = comma == 0 || symbol.empty() ? 0 : symbol[0];
        char black = comma == std::string::npos || comma + 1 >= symbol.size() ? 0 : symbol[comma + 1];
        if (white && !announced(white, WHITE)) white = 0;
        if (black && !announced(black, BLACK)) black = 0;
        return std::make_pair(white, black);
    };
    auto line = [&](char letter, bool both, const std::string &betza) {
        lines += "piece ";
        lines += letter;
        lines += both ? "& " : " ";
        lines += betza + "\n";
    };
    auto unexpressed = [&](int t) { missing += (missing.empty() ? "" : ", ") + pt.piece_name[t]; };
    for (int t = 0; t < pt.piece_count; t++) {
        if (!(types >> t & 1) || (done >> t & 1)) continue;
        const auto [white, black] = letters(t);
        const std::string w = white ? betza_of_type(game, t, WHITE) : "";
        const std::string b = black ? betza_of_type(game, t, BLACK) : "";
        if ((white && w.empty()) || (black && b.empty())) {
            unexpressed(t);
            continue;
        }
        if (white && black) {
            if (w == b && black == std::tolower(static_cast<unsigned char>(white))) {
                line(white, true, w);
            } else {
                line(white, false, w);
                line(black, false, b);
            }
            continue;
        }
        if (white) {
            // A Black-only type of the same letter that moves alike shares the line.
            int partner = -1;
            for (int u = t + 1; u < pt.piece_count && partner < 0; u++)
                if ((types >> u & 1) && letters(u).first == 0 &&
                    letters(u).second == std::tolower(static_cast<unsigned char>(white)))
                    partner = u;
            if (partner >= 0 && betza_of_type(game, partner, BLACK) == w) {
                done |= 1u << partner;
                line(white, true, w);
            } else {
                line(white, false, w);
            }
            continue;
        }
        if (black) line(black, false, b);
    }
    if (!missing.empty())
        lines += "telluser Cannot describe the moves of " + missing +
                 " to the interface; switch its legality testing off\n";
    // In a variant it does not know xboard promotes on the last rank only, and refuses a
    // promotion anywhere else; nothing in the piece lines can widen its zone.
    std::string early;
    for (int t = 0; t < pt.piece_count; t++) {
        if (!(types >> t & 1) || !pt.promotion_choices[t]) continue;
        const auto [white, black] = letters(t);
        const bb_slot_t zone = pt.promotion_zone[t] | pt.optional_promotion_zone[t];
        bool beyond = false;
        for (int sq = 0; sq < geometry.board_files * geometry.board_ranks && !beyond; sq++) {
            if (!((zone >> sq) & 1)) continue;
            const int rank = square_rank(sq);
            beyond = !((white && rank == geometry.board_ranks - 1) || (black && rank == 0));
        }
        if (beyond && early.find(pt.piece_name[t]) == std::string::npos)
            early += (early.empty() ? "" : ", ") + pt.piece_name[t];
    }
    if (!early.empty())
        lines += "telluser Cannot describe the promotion zone of " + early +
                 " to the interface; switch its legality testing off\n";
    return lines;
}
