// The engine's generator against the naive reference on random playouts of every variant: the
// legal moves (as whole move words, flags included) must agree as multisets, with and without
// the in-check destination mask, and generate_captures must give exactly the captures and
// promotion-zone moves among them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "board/geometry.h"
#include "board/position.h"
#include "rules/attacks.h"
#include "rules/movegen.h"
#include "rules/reference_movegen.h"
#include "rules/test_variants.h"
#include "text/fen.h"
#include "text/notation.h"
#include "variants/variant_file.h"

namespace {

// Debug and sanitizer builds check the position after every make and unmake: fewer playouts.
#if QUARN_POSITION_CHECKS
constexpr int PLAYOUTS = 4, PLIES = 100;
#else
constexpr int PLAYOUTS = 20, PLIES = 150;
#endif

std::vector<move_t> sorted(std::vector<move_t> v) {
    std::sort(v.begin(), v.end());
    return v;
}
std::vector<move_t> as_vector(const move_list_t &list) { return {list.moves, list.moves + list.count}; }

std::string texts(const std::vector<move_t> &moves) {
    std::string out;
    char buffer[MOVE_TEXT_SIZE];
    for (move_t m : moves) out += std::string(move_to_text(m, buffer)) + " ";
    return out;
}

std::string difference(const std::vector<move_t> &engine, const std::vector<move_t> &reference) {
    std::vector<move_t> extra, missing;
    std::set_difference(engine.begin(), engine.end(), reference.begin(), reference.end(),
                        std::back_inserter(extra));
    std::set_difference(reference.begin(), reference.end(), engine.begin(), engine.end(),
                        std::back_inserter(missing));
    return "engine only: " + texts(extra) + "\nreference only: " + texts(missing);
}

// Legal moves of the side to move generated the way the search does: in-check flag set first.
std::vector<move_t> masked_legal_moves(game_t &game) {
    board_t &board = game.board;
    const int side = board.side_to_move;
    board.in_check = in_check_test(board, side);
    move_list_t list;
    generate_moves(list, board, side);
    std::vector<move_t> legal;
    for (int i = 0; i < list.count; i++) {
        make_move(game, list.moves[i]);
        if (!in_check_test(board, side)) legal.push_back(list.moves[i]);
        unmake_move(game);
    }
    board.in_check = false;
    return legal;
}

// What generate_captures promises, taken from the reference's pseudo-legal moves: captures other
// than en passant, and the quiet moves and drops onto the promotion zone of a type the side has.
std::set<move_t> expected_captures(const game_t &game) {
    const board_t &b = game.board;
    const int side = b.side_to_move;
    u128 zones = 0;
    for (int u = 0; u < game.pieces.piece_count; u++)
        if (b.piece_bb[u] & b.colour_bb[side]) zones |= game.pieces.promotion_zone[u];
    std::set<move_t> out;
    for (move_t m : reference_pseudo_moves(game)) {
        const int to = move_to(m);
        const bool enemy_on_target = (b.colour_bb[1 - side] >> to & 1) != 0;
        if (is_capture(m) && field_square(m, 1) == to)
            out.insert(m);
        else if (is_drop(m) && (zones >> to & 1))
            out.insert(m);
        else if (is_castling(m) && !geometry.castle_empty[field_square(m, 0) < field_square(m, 1)][side])
            out.insert(m); // king and rook exchanging squares: nothing to test the target against

        else if (!is_capture(m) && !is_castling(m) && !is_drop(m) && !enemy_on_target &&
                 (game.pieces.promotion_zone[move_piece(m)] >> to & 1))
            out.insert(m);
    }
    return out;
}

// generates_move, which the search asks about its hash move before generating, agrees with the
// whole list: on the position's own moves and on the moves of the position before (most of them
// not moves here, some made illegal by the last move).
std::string generates_move_disagreement(game_t &game, const std::vector<move_t> &others) {
    board_t &board = game.board;
    const int side = board.side_to_move;
    board.in_check = in_check_test(board, side);
    move_list_t list, scratch;
    generate_moves(list, board, side);
    const std::set<move_t> generated(list.moves, list.moves + list.count);
    std::vector<move_t> asked(list.moves, list.moves + list.count);
    asked.insert(asked.end(), others.begin(), others.end());
    std::string out;
    char text[MOVE_TEXT_SIZE];
    for (move_t m : asked) {
        const bool found = board.wide ? generates_move<u128>(scratch, board, side, m)
                                      : generates_move<uint64_t>(scratch, board, side, m);
        if (found != (generated.count(m) > 0))
            out += std::string(move_to_text(m, text)) +
                   (found ? " found, not generated; " : " generated, not found; ");
    }
    board.in_check = false;
    return out;
}

// Plays random playouts from the start and compares every position; false after the first
// disagreement (reported) so that one fault does not flood the output.
bool compare_playouts(game_t &game, const std::string &name, int playouts, int plies,
                      const std::string &start = "") {
    std::mt19937 rng(12345);
    for (int p = 0; p < playouts; p++) {
        EXPECT_TRUE(set_position(game, start));
        std::vector<move_t> before;
        for (int ply = 0; ply < plies; ply++) {
            ensure_history_room(game, 1);
            move_list_t list;
            generate_legal_moves(game, list);
            const std::vector<move_t> engine = sorted(as_vector(list));
            const std::vector<move_t> reference = sorted(reference_legal_moves(game));
            const std::string where = name + " playout " + std::to_string(p) + " ply " + std::to_string(ply) +
                                      ": " + position_text(game) + "\n";
            if (engine != reference) {
                ADD_FAILURE() << where << difference(engine, reference);
                return false;
            }
            const std::vector<move_t> masked = sorted(masked_legal_moves(game));
            if (masked != engine) {
                ADD_FAILURE() << where << "in-check mask lost moves\n" << difference(masked, engine);
                return false;
            }
            generate_captures(list, game.board, game.board.side_to_move);
            const std::set<move_t> captures(list.moves, list.moves + list.count);
            if (captures != expected_captures(game)) {
                const std::set<move_t> want = expected_captures(game);
                ADD_FAILURE() << where << "captures differ\n"
                              << difference({captures.begin(), captures.end()}, {want.begin(), want.end()});
                return false;
            }
            if (const std::string wrong = generates_move_disagreement(game, before); !wrong.empty()) {
                ADD_FAILURE() << where << "generates_move: " << wrong;
                return false;
            }
            if (engine.empty()) break;
            before = masked;
            make_move(game, engine[rng() % engine.size()]);
        }
    }
    return true;
}

class Differential : public testing::TestWithParam<std::string> {};

TEST_P(Differential, RandomPlayoutsAgreeWithReference) {
    game_ptr game = build_test_variant(GetParam());
    ASSERT_TRUE(game);
    compare_playouts(*game, GetParam(), PLAYOUTS, PLIES);
}

std::string variant_name(const testing::TestParamInfo<std::string> &info) { return info.param; }
INSTANTIATE_TEST_SUITE_P(Variants, Differential, testing::ValuesIn(test_variant_names()), variant_name);

// A shuffled back rank: king between the rooks, bishops on both colours; the castling field names
// the rook files (upper case for White).
std::string shuffled_start(int files, std::mt19937 &rng) {
    std::string rank(static_cast<size_t>(files), ' ');
    auto free_squares = [&](int parity) {
        std::vector<int> v;
        for (int f = 0; f < files; f++)
            if (rank[f] == ' ' && (parity < 0 || f % 2 == parity)) v.push_back(f);
        return v;
    };
    auto put = [&](char piece, int parity) {
        const std::vector<int> v = free_squares(parity);
        rank[v[rng() % v.size()]] = piece;
    };
    put('b', 0);
    put('b', 1);
    for (char piece : std::string(files == 10 ? "qacnn" : "qnn")) put(piece, -1);
    const std::vector<int> rest = free_squares(-1);
    rank[rest[0]] = 'r';
    rank[rest[1]] = 'k';
    rank[rest[2]] = 'r';
    std::string upper = rank, rights;
    for (char &c : upper) c = static_cast<char>(std::toupper(c));
    rights = {static_cast<char>('A' + rest[2]), static_cast<char>('A' + rest[0]),
              static_cast<char>('a' + rest[2]), static_cast<char>('a' + rest[0])};
    const std::string pawns(static_cast<size_t>(files), 'p'), empty = std::to_string(files);
    std::string upper_pawns = pawns;
    for (char &c : upper_pawns) c = 'P';
    return rank + "/" + pawns + "/" + empty + "/" + empty + "/" + empty + "/" + empty + "/" + upper_pawns +
           "/" + upper + " w " + rights + " - 0 1";
}

// Castling in every geometry: playouts from shuffled start positions, where the king may stand
// next to a rook, already on its destination, or swap squares with its rook.
TEST(DifferentialRandomStarts, ShuffledStartsAgreeWithReference) {
    std::mt19937 rng(960);
    for (const auto &[name, files] : {std::pair<std::string, int>{"fischerandom", 8}, {"caparandom", 10}}) {
        game_ptr game = build_test_variant(name);
        ASSERT_TRUE(game) << name;
        for (int i = 0; i < 3 * PLAYOUTS; i++) {
            const std::string start = shuffled_start(files, rng);
            if (!compare_playouts(*game, name + " from " + start, 1, PLIES / 2, start)) return;
        }
    }
}

// The sample variant file, when the tree has one: every variant it defines.
TEST(DifferentialFile, SampleVariantFileAgreesWithReference) {
    const std::string path = std::string(QUARN_SOURCE_DIR) + "/data/variants.txt";
    if (!std::ifstream(path)) GTEST_SKIP() << "no " << path;
    variant_file_state.path = path;
    variant_file_state.has_path = true;
    variant_file_state.names.clear();
    scan_variant_names(path);
    ASSERT_FALSE(variant_file_state.names.empty());
    for (size_t i = 0; i < variant_file_state.names.size(); i++) {
        variant_file_state.index = static_cast<int>(i);
        game_ptr game(file_variant());
        ASSERT_TRUE(game) << variant_file_state.names[i];
        new_game(game.get());
        compare_playouts(*game, variant_file_state.names[i], PLAYOUTS / 2 + 1, PLIES);
    }
}

} // namespace
