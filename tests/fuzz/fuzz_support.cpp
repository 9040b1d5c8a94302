/*
 * Supplies what the fuzz targets share: a table of variants to build, a splitter that turns raw
 * input into lines, and checks on the game. A target can take a snapshot before it feeds a line
 * and ask for the first difference afterwards, or hand an accepted position to the check that
 * makes and unmakes its legal moves. A check that does not hold ends the process through
 * fuzz_fail. Square and castling data come from the global geometry, so a snapshot is tied to the
 * board set up at that moment.
 */
#include "fuzz_support.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sanitizer/common_interface_defs.h>

#include "board/position.h"
#include "rules/movegen.h"

// The position text target picks an entry by its first input byte modulo the table size: with
// these 17 entries byte 20 gives index 3, xiangqi. Adding, removing or reordering entries changes
// which variant a saved input plays.
const std::vector<fuzz_variant_t> fuzz_variants = {
    {"normal", variant_normal},
    {"capablanca", variant_capablanca},
    {"grand", variant_grand},
    {"xiangqi", variant_xiangqi},
    {"pocketknight", variant_pocket_knight},
    {"shatranj", variant_shatranj},
    {"makruk", variant_makruk},
    {"berolina", variant_berolina},
    {"amazon", variant_amazon},
    {"gothic", variant_gothic},
    {"janus", variant_janus},
    {"courier", variant_courier},
    {"indian grand", variant_indian_grand},
    {"burmese", variant_burmese},
    {"spartan", variant_spartan},
    {"maharaja", variant_maharaja},
    {"knightmate", variant_knightmate},
};

std::vector<std::string> fuzz_lines(const uint8_t *data, size_t size) {
    std::vector<std::string> lines;
    std::string line;
    for (size_t i = 0; i < size; i++) {
        if (data[i] == '\n') {
            lines.push_back(line);
            line.clear();
        } else {
            line.push_back(static_cast<char>(data[i]));
        }
    }
    // Empty lines in the middle are kept, but a final line feed adds nothing: "a\n\nb" gives "a",
    // "" and "b", while "a\n" gives only "a".
    if (!line.empty()) lines.push_back(line);
    return lines;
}

void fuzz_fail(const char *what, const std::string &detail) {
    // With standard error closed (-close_fd_mask) only the sanitizer's report reaches the log.
    const std::string message = std::string("invariant broken: ") + what + ": " + detail.substr(0, 300);
    __sanitizer_report_error_summary(message.c_str());
    std::fprintf(stderr, "%s\n", message.c_str());
    std::abort();
}

// With ten ranks the first file runs from a0 to a9, so the rank stays one digit; boards of up to
// nine ranks keep the names they have.
void name_squares_as_interface() {
    if (geometry.board_ranks <= 9) return;
    for (int r = 0; r < geometry.board_ranks; r++)
        for (int f = 0; f < geometry.board_files; f++)
            std::snprintf(geometry.square_name[make_square(f, r)], sizeof geometry.square_name[0], "%c%d",
                          'a' + f, r);
}

position_snapshot_t take_snapshot(const game_t &game) {
    position_snapshot_t s;
    std::memset(&s, 0, sizeof s);
    s.board = game.board;
    s.history_length = game.history_length;
    // An empty history counts as 0, since there is no first element to read.
    s.fifty = game.fifty_history.empty() ? 0 : game.fifty_history[0];
    // Castling squares live in the global geometry and not in the board, so copying the board
    // alone would miss a change to them.
    std::memcpy(s.castle_origin, geometry.castle_origin, sizeof s.castle_origin);
    std::memcpy(s.castle_king_to, geometry.castle_king_to, sizeof s.castle_king_to);
    return s;
}

const char *position_difference(const position_snapshot_t &a, const position_snapshot_t &b) {
    const board_t &x = a.board, &y = b.board;
    if (std::memcmp(x.colour_bb, y.colour_bb, sizeof x.colour_bb)) return "colour sets";
    if (x.royal_bb != y.royal_bb) return "royal set";
    if (x.unmoved_bb != y.unmoved_bb) return "unmoved set";
    // piece_on means something only where a piece stands.
    for (int sq = 0; sq < MAX_SQUARES; sq++)
        if (((x.colour_bb[WHITE] | x.colour_bb[BLACK]) >> sq & 1) && x.piece_on[sq] != y.piece_on[sq])
            return "piece_on";
    if (std::memcmp(x.holdings, y.holdings, sizeof x.holdings)) return "holdings";
    for (int t = 0; t < MAX_PIECE_TYPES; t++)
        if (x.piece_bb[t] != y.piece_bb[t]) return "piece sets";
    // The sets and holdings agree by now, so a difference reported here means that the key moved
    // without them.
    if (x.position_hash != y.position_hash) return "position key";
    if (x.pawn_hash != y.pawn_hash) return "pawn key";
    if (x.side_to_move != y.side_to_move) return "side to move";
    if (x.ep_square != y.ep_square || x.ep_victim != y.ep_victim) return "en passant";
    if (x.material[0] != y.material[0] || x.material[1] != y.material[1]) return "material";
    if (a.history_length != b.history_length) return "history length";
    if (a.fifty != b.fifty) return "fifty-move counter";
    if (std::memcmp(a.castle_origin, b.castle_origin, sizeof a.castle_origin) ||
        std::memcmp(a.castle_king_to, b.castle_king_to, sizeof a.castle_king_to))
        return "castling geometry";
    return nullptr;
}

void check_playable(game_t &game, const std::string &context) {
    fuzz_require(position_consistent(game), "position inconsistent", context);
    const board_t &b = game.board;
    const u128 off_board = ~bb_load<u128>(geometry.board_mask);
    fuzz_require(((b.colour_bb[WHITE] | b.colour_bb[BLACK]) & off_board) == 0, "piece off the board",
                 context);
    fuzz_require((b.colour_bb[WHITE] & b.colour_bb[BLACK]) == 0, "square held by both sides", context);
    fuzz_require(b.side_to_move == WHITE || b.side_to_move == BLACK, "side to move", context);
    fuzz_require(b.ep_square == 0 || b.ep_square < geometry.square_count, "en-passant square", context);
    move_list_t list;
    generate_legal_moves(game, list);
    // The count must be in range before the loop below uses it to index list.moves.
    fuzz_require(list.count >= 0 && list.count <= MOVE_LIST_CAPACITY, "move count", context);
    const uint64_t key = b.position_hash;
    const int length = game.history_length;
    // Reserving once is enough, because each move is taken back before the next one is made.
    ensure_history_room(game, 2);
    for (int i = 0; i < list.count; i++) {
        make_move(game, list.moves[i]);
        fuzz_require(position_consistent(game), "inconsistent after a legal move", context);
        unmake_move(game);
        fuzz_require(game.board.position_hash == key && game.history_length == length,
                     "unmake did not restore the position", context);
    }
}
