// The builder operations that fill a game's piece table, rules and castling geometry.
#include "pieces/builder.h"

#include <algorithm>

#include "pieces/move_tables.h"
#include "pieces/movement.h"

// Fills a game's piece table, drop zones and rule bits, and writes board size and castling squares
// into the global geometry. A build starts with create_game and set_board_size, because
// define_castling checks its squares against the current geometry. Types are then appended by
// add_piece, and the setters find them again by a letter of their symbol, so a type must exist
// before it is adjusted. sort_pieces_by_value reads the finished values and therefore comes last.
// The piece letters are shared by all games and follow the most recent add_piece calls.
char piece_letters[MAX_PIECE_TYPES + 1] = {};

namespace {

// Has bits beyond the board set too, so it can serve as the default zone before the board size is
// known.
constexpr bb_slot_t ALL_SQUARES = ~bb_slot_t(0);
// No board holds more than 128 squares, so this count never binds, and it still fits the 8-bit
// max_count.
constexpr int UNLIMITED = 128;

// A symbol holds White's letter, a comma and Black's letter; the comma itself names no type.
bool symbol_has(const std::string &symbol, char c) {
    // With symbol "N,n" both 'N' and 'n' match. The zero test makes an empty letter string match
    // no type.
    return c != '\0' && c != ',' && symbol.find(c) != std::string::npos;
}

bool valid_side(int side) { return side == WHITE || side == BLACK; }

// Clamping comes before the narrowing cast, which would otherwise wrap: 300 gives 255 rather than
// 44, and -3 gives 0.
uint8_t clamp_count(int count) { return static_cast<uint8_t>(std::clamp(count, 0, 255)); }

// Squares a..b (none when a > b).
bb_slot_t square_range(int a, int b) {
    bb_slot_t set = 0;
    // Both ends are clipped to the bitboard, so no shift is negative or too wide. Squares 5 to 7
    // give bits 5, 6 and 7.
    for (int s = std::max(a, 0); s <= b && s < MAX_SQUARES; s++) set |= bb_slot_t(1) << s;
    return set;
}

} // namespace

game_t *create_game() {
    game_t *game = new game_t{};
    // The board points into the same allocation, so a memberwise copy of the game would still
    // refer to the original's piece table.
    game->board.pieces = &game->pieces;
    game->board.drop_zone[WHITE] = game->board.drop_zone[BLACK] = ALL_SQUARES;
    for (auto &zone : game->pieces.piece_drop_zone) zone = ALL_SQUARES;
    return game;
}

// TODO: release transposition_table, eval_cache and search once their owners provide the calls.
void free_game(game_t *game) {
    if (!game) return;
    // The hook receives the game itself, so it has to run before the delete.
    if (game->release_tables) game->release_tables(game);
    delete game;
}

bool set_board_size(game_t *game, int files, int ranks) {
    // The limits on files and ranks are tested before the product, which keeps the multiplication
    // small. 16 x 8 passes with exactly 128 squares, while 12 x 11 makes 132 and is refused.
    if (files < 1 || ranks < 1 || files > MAX_FILES || ranks > MAX_RANKS || files * ranks > MAX_SQUARES)
        return false;
    // The geometry is global: the call resizes it even for a null game. The steps below read the
    // new geometry.wide, so this one comes first.
    set_geometry(files, ranks);
    if (game) game->board.wide = geometry.wide;
    if (geometry.wide) build_wide_line_tables(files, ranks);
    reset_super_mask();
    return true;
}

bool add_piece(game_t *game, move_flags_t move_flags, move_flags_t capture_flags, uint8_t piece_flags,
               bb_slot_t promotion_zone, const char *promotion_letters, const char *name, const char *symbol,
               const char *notation) {
    if (!game || game->pieces.piece_count >= MAX_PIECE_TYPES) return false;
    piece_table_t &p = game->pieces;
    const int n = p.piece_count;

    // One bit per type index: if 'Q' names type 0 and 'R' type 2, the letters "QR" give 1 | 4 = 5.
    // Only the n types already added are searched, and a letter that matches none is skipped
    // without an error.
    uint16_t choices = 0;
    for (const char *c = promotion_letters; c && *c; c++)
        for (int i = 0; i < n; i++)
            if (symbol_has(p.piece_symbol[i], *c)) choices |= static_cast<uint16_t>(1u << i);

    p.move_flags[n] = move_flags;
    p.capture_flags[n] = capture_flags;
    p.piece_flags[n] = piece_flags;
    p.promotion_zone[n] = promotion_zone;
    p.special_zone[n] = 0;
    p.special_flags[n] = 0;
    p.piece_drop_zone[n] = ALL_SQUARES;
    p.promotion_choices[n] = choices;
    p.piece_name[n] = name ? name : "";
    p.piece_symbol[n] = symbol ? symbol : "";
    p.piece_notation[n] = notation ? notation : "";
    // Royal types start with a limit of one per side; set_royal_limit or set_piece_limit can
    // change it afterwards.
    p.max_count[n][WHITE] = p.max_count[n][BLACK] = piece_flags & PF_ROYAL ? 1 : UNLIMITED;

    // A type without notation is written like a pawn, with a blank.
    piece_letters[n] = p.piece_notation[n].empty() ? ' ' : p.piece_notation[n][0];
    // For the last possible type this writes the extra element of the array, so the letters stay
    // zero-terminated after each addition.
    piece_letters[n + 1] = '\0';
    p.piece_count = n + 1;
    return true;
}

// When several symbols contain the letter, the type added first wins, so the order of the
// add_piece calls decides which one the single-type setters change.
int find_piece(const game_t *game, const char *letter) {
    if (!game || !letter) return -1;
    for (int i = 0; i < game->pieces.piece_count; i++)
        if (symbol_has(game->pieces.piece_symbol[i], *letter)) return i;
    return -1;
}

bool set_special_move(game_t *game, const char *letter, bb_slot_t zone, move_flags_t flags) {
    const int t = find_piece(game, letter);
    if (t < 0) return false;
    game->pieces.special_zone[t] = zone;
    game->pieces.special_flags[t] = flags;
    return true;
}

bool set_piece_value(game_t *game, const char *letter, int value) {
    const int t = find_piece(game, letter);
    if (t < 0) return false;
    // Values are stored in 16 bits; 40000 is kept as 32767.
    game->pieces.piece_value[t] = static_cast<int16_t>(std::clamp(value, -32768, 32767));
    return true;
}

bool set_piece_limit(game_t *game, int side, const char *letter, int count) {
    if (!game || !letter || !valid_side(side)) return false;
    bool found = false;
    for (int i = 0; i < game->pieces.piece_count; i++)
        if (symbol_has(game->pieces.piece_symbol[i], *letter)) {
            game->pieces.max_count[i][side] = clamp_count(count);
            found = true;
        }
    return found;
}

// Finds its types by flag instead of letter. It reaches only types already added; a royal type
// appended later starts at 1 again.
void set_royal_limit(game_t *game, int side, int count) {
    if (!game || !valid_side(side)) return;
    for (int i = 0; i < game->pieces.piece_count; i++)
        if (game->pieces.piece_flags[i] & PF_ROYAL) game->pieces.max_count[i][side] = clamp_count(count);
}

bool set_piece_drop_zone(game_t *game, const char *letter, uint64_t zone) {
    const int t = find_piece(game, letter);
    if (t < 0) return false;
    game->pieces.piece_drop_zone[t] = zone;
    return true;
}

void set_side_drop_zone(game_t *game, int side, uint64_t zone) {
    if (game && valid_side(side)) game->board.drop_zone[side] = zone;
}

bool restrict_leaper(game_t *game, const char *letter, bb_slot_t zone) {
    const int t = find_piece(game, letter);
    if (t < 0) return false;
    piece_table_t &p = game->pieces;
    // Restricting a descriptor can take entries in the shared leaper table, so the old count is
    // kept to give them back if either half fails.
    const int leapers_before = movement.leaper_count;
    const move_flags_t moves = restrict_leaper_flags(p.move_flags[t], zone);
    // Equal descriptors share one result, which avoids restricting the same leap twice.
    const move_flags_t captures =
        p.capture_flags[t] == p.move_flags[t] ? moves : restrict_leaper_flags(p.capture_flags[t], zone);
    if (moves == MOVE_FLAGS_FAILED || captures == MOVE_FLAGS_FAILED) {
        movement.leaper_count = leapers_before;
        return false;
    }
    // Both results are known to be good before the type is touched. Only the leap bits are
    // replaced, so the rest of each descriptor survives.
    p.move_flags[t] = (p.move_flags[t] & ~MF_LEAP_PART) | (moves & MF_LEAP_PART);
    p.capture_flags[t] = (p.capture_flags[t] & ~MF_LEAP_PART) | (captures & MF_LEAP_PART);
    return true;
}

bool define_castling(int colour, int king_from, int king_to, int rook_from) {
    const int squares = geometry.square_count;
    if (!valid_side(colour)) return false;
    for (int s : {king_from, king_to, rook_from})
        if (s < 0 || s >= squares) return false;
    // Equal squares would leave no direction from which to choose the wing.
    if (rook_from == king_from) return false;
    // The wing is where the rook stands: a king that already stands on its destination (Chess960)
    // still castles towards its rook.
    const int k = rook_from > king_from ? 1 : 0;
    // The rook lands beside the king on the side the king came from. With king 4 to 6 and rook 7,
    // k is 1 and the rook goes to 5; with king 4 to 2 and rook 0, k is 0 and it goes to 3.
    const int rook_to = k == 1 ? king_to - 1 : king_to + 1;
    if (rook_to < 0 || rook_to >= squares) return false;
    const bb_slot_t origins = bb_slot_t(1) << king_from | bb_slot_t(1) << rook_from;
    // Every square either piece crosses or lands on must be empty, but for the two of them.
    const bb_slot_t king_way = square_range(std::min(king_from, king_to), std::max(king_from, king_to));
    // The rook's way can be longer than the king's. For king 4 to 2 and rook 0 the ways are 2..4
    // and 0..3; without the origins 0 and 4, squares 1, 2 and 3 must be empty, 1 for the rook
    // alone.
    const bb_slot_t rook_way = square_range(std::min(rook_from, rook_to), std::max(rook_from, rook_to));
    geometry.castle_origin[k][colour] = origins;
    geometry.castle_king_path[k][colour] = king_way;
    geometry.castle_empty[k][colour] = (king_way | rook_way) & ~origins;
    return true;
}

// Bits are only ever added, so several calls accumulate and none clears a rule set earlier.
void set_rule_flags(game_t *game, uint32_t bits) {
    if (game) game->board.rule_flags |= bits;
}

void sort_pieces_by_value(game_t *game) {
    if (!game) return;
    piece_table_t &p = game->pieces;
    // Adding MATE lifts royal types above the ordinary values, whatever value they were given.
    auto key = [&p](int i) { return p.piece_value[i] + (p.piece_flags[i] & PF_ROYAL ? MATE : 0); };
    for (int i = 0; i < p.piece_count; i++) p.value_order[i] = i;
    // The stable sort keeps types of equal value in the order they were added. Values 500, 100 and
    // a royal 0 give the order 1, 0, 2. The order is a snapshot, so a later change of value or a
    // new type needs another call.
    std::stable_sort(p.value_order, p.value_order + p.piece_count,
                     [&](int a, int b) { return key(a) < key(b); });
}
