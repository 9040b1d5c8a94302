// Helpers shared by the variant and position text tests.
#include "variants/variants_fixture.h"

#include <gtest/gtest.h>

#include <cstring>

#include "board/position.h"
#include "variants/variant_file.h"

// Builds variants from test files and turns a game's state into something tests can check. A build
// goes through build_from_file, which leaves the variant's board in the global geometry. snapshot
// and position_sane read that global beside the game they are given, so call them before another
// variant is built.
std::string test_data(const std::string &name) { return std::string(QUARN_TEST_DATA) + "/" + name; }

std::string sample_variant_file() { return std::string(QUARN_SOURCE_DIR) + "/data/variants.txt"; }

game_ptr build_from_file(const std::string &path, const char *name, std::string *messages) {
    // The test framework allows one stderr capture at a time, so a caller must end its own before
    // calling this.
    testing::internal::CaptureStderr();
    game_ptr game(build_file_variant(path.c_str(), name));
    const std::string err = testing::internal::GetCapturedStderr();
    if (messages) *messages = err;
    return game;
}

namespace {

// Copies raw bytes, and an array goes in whole because T is deduced as the array type. A pointer
// would add its address, not what it points to.
template <class T> void append(std::string &out, const T &value) {
    out.append(reinterpret_cast<const char *>(&value), sizeof value);
}

template <class T> void append_vector(std::string &out, const std::vector<T> &v) {
    // The count goes first to mark where each vector ends: without it, {1,2} then {} would give
    // the same bytes as {1} then {2}.
    append(out, v.size());
    if (!v.empty()) out.append(reinterpret_cast<const char *>(v.data()), v.size() * sizeof(T));
}

} // namespace

// Field by field, so that padding bytes never take part in the comparison.
position_snapshot_t snapshot(const game_t &game) {
    const board_t &b = game.board;
    position_snapshot_t s;
    std::string &o = s.board_bytes;
    append(o, b.colour_bb);
    append(o, b.royal_bb);
    append(o, b.unmoved_bb);
    append(o, b.piece_bb);
    append(o, b.drop_zone);
    append(o, b.wide);
    append(o, b.piece_on);
    append(o, b.ep_square);
    append(o, b.ep_victim);
    append(o, b.holdings);
    append(o, b.has_holdings);
    append(o, b.pieces);
    append(o, b.material);
    append(o, b.psq_sum);
    append(o, b.position_hash);
    append(o, b.pawn_hash);
    append(o, b.in_check);
    append(o, b.castled);
    append(o, b.side_to_move);
    append(o, b.rule_flags);
    append(o, geometry.castle_king_to);
    append(o, geometry.castle_king_path);
    append(o, geometry.castle_empty);
    append(o, geometry.castle_origin);

    std::string &h = s.history_bytes;
    append(h, game.history_length);
    // Capacity counts too, so two snapshots differ if it changed between them, even with the same
    // moves.
    append(h, game.history_capacity);
    append_vector(h, game.move_history);
    append_vector(h, game.hash_history);
    append_vector(h, game.unmoved_history);
    append_vector(h, game.ep_history);
    append_vector(h, game.ep_victim_history);
    append_vector(h, game.castled_history);
    append_vector(h, game.fifty_history);
    append_vector(h, game.check_history);
    append_vector(h, game.repetition_count);
    return s;
}

bool position_sane(const game_t &game) {
    const board_t &b = game.board;
    // With a 128-bit slot the shift leaves bits 0 to 63, so on a board that is not wide a piece on
    // bit 64 fails.
    const bb_slot_t on_board = b.wide ? geometry.board_mask : ~bb_slot_t(0) >> 64;
    if ((b.colour_bb[WHITE] | b.colour_bb[BLACK] | b.unmoved_bb) & ~on_board) return false;
    if (b.ep_square >= geometry.square_count || b.ep_victim >= geometry.square_count) return false;
    return position_consistent(game);
}
