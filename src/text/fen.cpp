// Position text: an extended FEN with boards up to 16x16, holdings in brackets, castling by
// KQkq or by rook files, and an optional explicit en-passant victim.
#include "text/fen.h"
#include "board/text.h"

#include <cctype>
#include <cstring>

#include <algorithm>
#include <cstdlib>

#include "board/position.h"
#include "board/zobrist.h"
#include "eval/eval_cache.h"
#include "pieces/builder.h"
#include "rules/attacks.h"
#include "search/search_memory.h"
#include "search/tt.h"
#include "text/notation.h"

namespace {

// The catalogue's letter for a letter of the interface's alphabet: pairs "interface letter,
// catalogue letter" in upper case; letters the alphabet does not name stay as they are.
char catalogue_letter(const std::string &alphabet, char letter) {
    const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
    for (size_t i = 0; i + 1 < alphabet.size(); i += 2)
        if (alphabet[i] == upper)
            return letter == upper
                       ? alphabet[i + 1]
                       : static_cast<char>(std::tolower(static_cast<unsigned char>(alphabet[i + 1])));
    return letter;
}

// Type and colour named by a letter: the first type whose symbol holds it; White when the letter
// leads the symbol text. False when no type has the letter.
bool piece_of_letter(const piece_table_t &pieces, char letter, int &type, int &side) {
    // The comma separates the two letters of a symbol; it names no piece.
    if (letter == ',' || letter == '\0') return false;
    for (int t = 0; t < pieces.piece_count; t++) {
        const std::string &symbol = pieces.piece_symbol[t];
        if (symbol.find(letter) == std::string::npos) continue;
        type = t;
        side = symbol[0] == letter ? WHITE : BLACK;
        return true;
    }
    return false;
}

// Reads a square: a file letter and the rank, counted from 0 in one character ('0' + rank, as
// boards above nine ranks name their squares) or from 1 in decimal. Returns the characters read,
// 0 when the text names no square of the board.
int read_square(const char *p, bool from_zero, int &square) {
    if (p[0] < 'a' || p[0] > 'p') return 0;
    const int file = p[0] - 'a';
    int rank = p[1] - '0', length = 2;
    if (!from_zero) {
        if (!std::isdigit(static_cast<unsigned char>(p[1]))) return 0;
        if (std::isdigit(static_cast<unsigned char>(p[2]))) rank = rank * 10 + p[2] - '0', length = 3;
        rank--;
    }
    if (file >= geometry.board_files || rank < 0 || rank >= geometry.board_ranks) return 0;
    square = make_square(file, rank);
    return length;
}

struct castling_backup_t {
    bb_slot_t path[2][2], empty[2][2], origin[2][2];
    uint8_t king_to[4];
};

castling_backup_t save_castling() {
    castling_backup_t b;
    std::memcpy(b.path, geometry.castle_king_path, sizeof b.path);
    std::memcpy(b.empty, geometry.castle_empty, sizeof b.empty);
    std::memcpy(b.origin, geometry.castle_origin, sizeof b.origin);
    std::memcpy(b.king_to, geometry.castle_king_to, sizeof b.king_to);
    return b;
}

void restore_castling(const castling_backup_t &b) {
    std::memcpy(geometry.castle_king_path, b.path, sizeof b.path);
    std::memcpy(geometry.castle_empty, b.empty, sizeof b.empty);
    std::memcpy(geometry.castle_origin, b.origin, sizeof b.origin);
    std::memcpy(geometry.castle_king_to, b.king_to, sizeof b.king_to);
}

struct reader_t {
    game_t *game;
    const char *text;
    board_t board;
    // The interface's alphabet the piece letters are read in; empty for the catalogue's letters.
    std::string alphabet;
    // The first complaint, told once the reading is given up.
    std::string error;
    bool side_letter_ok = true;
    // A "[" without its "]" before the next blank: the fields after it cannot be told apart.
    bool holdings_open = false;
};

bool fail(reader_t &r, const char *reason) {
    if (r.error.empty()) r.error = std::string("Error: ") + reason + " (bad FEN " + r.text + ")\n";
    return false;
}

bool read_piece_letter(const reader_t &r, char c, int &type, int &side) {
    return piece_of_letter(r.game->pieces, catalogue_letter(r.alphabet, c), type, side);
}

// Piece placement, rank by rank from the top. A rank may be short; it may not run past the board.
bool read_placement(reader_t &r, const char *&p) {
    const int files = geometry.board_files;
    int rank = geometry.board_ranks - 1, file = 0;
    for (; *p && !is_blank(*p) && *p != '['; p++) {
        if (rank < 0) return fail(r, "too many ranks");
        char c = *p;
        if (c == '/') {
            rank--;
            file = 0;
        } else if (c == '~') {
            // The interface marks a promoted piece ("Q~"): the piece is what it is.
        } else if (std::isdigit(static_cast<unsigned char>(c))) {
            file += (c == '1' && std::isdigit(static_cast<unsigned char>(p[1]))) ? 10 : c - '0';
            file = std::min(file, MAX_FILES + 1); // already past the board; keeps long digit runs bounded
        } else {
            int type, side;
            if (!read_piece_letter(r, c, type, side)) {
                if (r.error.empty())
                    r.error = std::string("Error: unknown piece type '") + c + "' (bad FEN " + r.text + ")\n";
                return false;
            }
            if (file >= files) return fail(r, "rank longer than the board");
            int square = make_square(file, rank);
            place_piece(r.board, type, side, square);
            r.board.unmoved_bb |= geometry.square_bb[square];
            file++;
        }
    }
    return true;
}

void read_holdings(reader_t &r, const char *&p) {
    if (*p != '[') return;
    for (p++; *p && *p != ']' && !is_blank(*p); p++) {
        int type, side;
        if (read_piece_letter(r, *p, type, side) && r.board.holdings[type][side] < 255)
            r.board.holdings[type][side]++;
    }
    if (*p == ']')
        p++;
    else
        r.holdings_open = true;
}

// Lowest royal square of a side, or -1.
int first_royal(const board_t &b, int side) {
    u128 royal = b.royal_bb & b.colour_bb[side];
    return royal ? bb_lowest(royal) : -1;
}

// Whether the piece on the square may partner its side's king in castling: a piece of the type
// that stands on the partner's origin in the start position (any piece but a royal one where the
// start position has none there).
bool castling_partner(const game_t &game, const board_t &b, int square) {
    const u128 bit = u128(1) << square;
    const u128 occupied = b.colour_bb[WHITE] | b.colour_bb[BLACK];
    if (!(occupied & bit) || (b.royal_bb & bit)) return false;
    const int side = b.colour_bb[WHITE] & bit ? WHITE : BLACK;
    return game.castle_partner[side] < 0 || b.piece_on[square] == game.castle_partner[side];
}

// The outermost castling partner on the king's rank on the wing's side, or -1 (Chess960's K and Q).
int outermost_partner(const game_t &game, const board_t &b, int colour, int king, int wing) {
    const int F = geometry.board_files, rank_start = king - square_file(king);
    for (int f = wing ? F - 1 : 0; wing ? f > square_file(king) : f < square_file(king); f += wing ? -1 : 1) {
        const int s = rank_start + f;
        if ((b.colour_bb[colour] >> s & 1) && castling_partner(game, b, s)) return s;
    }
    return -1;
}

// One castling of the shuffled-start variants: the king on its back rank, the partner beside it
// on the same rank; the king lands where the variant's castling puts it.
bool define_random_castling(int colour, int king, int rook, u128 &marks) {
    const int back_rank = colour == WHITE ? 0 : geometry.board_ranks - 1;
    if (king < 0 || rook < 0 || square_rank(king) != back_rank || square_rank(rook) != back_rank)
        return false;
    const int king_to = geometry.castle_king_to[colour + (king < rook ? 2 : 0)];
    if (!define_castling(colour, king, king_to, rook)) return false;
    marks |= geometry.square_bb[king] | geometry.square_bb[rook];
    return true;
}

void read_castling(reader_t &r, const char *&p) {
    board_t &b = r.board;
    const game_t &game = *r.game;
    if (std::isdigit(static_cast<unsigned char>(*p))) return; // no field: every piece keeps its mark
    b.unmoved_bb &= ~b.royal_bb;
    // Only the castlings the field names stay possible: a rook (or any piece) standing on the
    // origin of another castling loses its mark, or it could castle as the king's partner.
    u128 origins = b.wide ? 0 : (u128(0x91) | u128(0x91) << 56);
    for (const auto &wing : geometry.castle_origin) origins |= wing[0] | wing[1];
    b.unmoved_bb &= ~origins;
    if (game.random_castling) {
        // The field alone defines the castlings: none of an earlier position survives, and no
        // partner keeps a mark the field does not give it.
        for (auto *per_wing : {&geometry.castle_king_path, &geometry.castle_empty, &geometry.castle_origin})
            for (auto &wing : *per_wing) wing[0] = wing[1] = 0;
        for (int colour : {WHITE, BLACK})
            if (game.castle_partner[colour] >= 0)
                b.unmoved_bb &= ~(b.piece_bb[game.castle_partner[colour]] & b.colour_bb[colour]);
    }
    u128 marks = 0;
    const int F = geometry.board_files, R = geometry.board_ranks;
    for (; *p && !is_blank(*p); p++) {
        char c = *p;
        int wing = -1, colour = std::isupper(static_cast<unsigned char>(c)) ? WHITE : BLACK;
        if (c == 'K' || c == 'k')
            wing = 1;
        else if (c == 'Q' || c == 'q')
            wing = 0;
        if (wing >= 0 && game.random_castling) {
            const int king = first_royal(b, colour);
            if (king >= 0)
                define_random_castling(colour, king, outermost_partner(game, b, colour, king, wing), marks);
            continue;
        }
        // The variant's own castling of that wing, wherever its king and partner stand.
        if (wing >= 0) {
            marks |= geometry.castle_origin[wing][colour];
            continue;
        }
        if (c == '-' || !std::isalpha(static_cast<unsigned char>(c))) continue;
        int file = std::tolower(static_cast<unsigned char>(c)) - 'a';
        int king = first_royal(b, colour);
        if (file >= F || king < 0) continue;
        int rook = make_square(file, colour == WHITE ? 0 : R - 1);
        if (!(b.colour_bb[colour] >> rook & 1) || !castling_partner(game, b, rook)) continue;
        if (game.random_castling) {
            define_random_castling(colour, king, rook, marks);
            continue;
        }
        // Castling moves the king along its own rank: a king elsewhere gets no castling.
        if (rook == king || square_rank(king) != square_rank(rook)) continue;
        int king_to = geometry.castle_king_to[colour + (king < rook ? 2 : 0)];
        define_castling(colour, king, king_to, rook);
        marks |= geometry.square_bb[king] | geometry.square_bb[rook];
        b.unmoved_bb &= ~b.colour_bb[colour];
        if (b.colour_bb[colour] & geometry.square_bb[rook]) b.unmoved_bb &= ~b.piece_bb[b.piece_on[rook]];
    }
    // A castling right needs its pieces: marks on empty squares would let castling lift nothing,
    // and a mark on a piece that cannot partner the king would let it castle as a rook.
    marks &= b.colour_bb[WHITE] | b.colour_bb[BLACK];
    for (u128 rest = marks & ~b.royal_bb; rest; rest &= rest - 1) {
        const int s = bb_lowest(rest);
        if (!castling_partner(game, b, s)) marks &= ~(u128(1) << s);
    }
    b.unmoved_bb |= marks;
}

// One reading of the en-passant field: the target square and the victim, and the characters read.
struct ep_reading_t {
    int ep = -1, victim = -1, length = 0;
};

// The field read with ranks from 0 or from 1; length 0 when it names no square of the board.
ep_reading_t read_ep_field(const board_t &b, const char *p, bool from_zero) {
    ep_reading_t e;
    const int n = read_square(p, from_zero, e.ep);
    if (!n) return e;
    if (!p[n] || is_blank(p[n])) {
        e.victim = b.side_to_move == BLACK ? e.ep + geometry.board_files : e.ep - geometry.board_files;
        e.length = n;
        return e;
    }
    const int m = read_square(p + n, from_zero, e.victim);
    e.length = m ? n + m : 0;
    return e;
}

// Only a real double step leaves a target: an empty square and an enemy piece to take.
bool real_double_step(const board_t &b, const ep_reading_t &e) {
    const u128 occupied = b.colour_bb[WHITE] | b.colour_bb[BLACK];
    return e.length && e.ep != 0 && e.victim >= 0 && e.victim < geometry.square_count &&
           !(occupied >> e.ep & 1) && (b.colour_bb[1 - b.side_to_move] >> e.victim & 1);
}

// The field is read in the naming of the board's squares; on boards above nine ranks, which
// name ranks from 0, a reading with ranks from 1 is taken where only it names a real double step.
bool read_en_passant(reader_t &r, const char *&p) {
    board_t &b = r.board;
    if (*p == '-') {
        p++;
        return true;
    }
    if (!*p || std::isdigit(static_cast<unsigned char>(*p))) return true;
    const bool tall = geometry.board_ranks > 9;
    const ep_reading_t own = read_ep_field(b, p, tall);
    const ep_reading_t other = tall ? read_ep_field(b, p, false) : ep_reading_t{};
    const ep_reading_t &taken = real_double_step(b, own) || !real_double_step(b, other) ? own : other;
    if (!own.length && !other.length) {
        int square;
        return fail(r, read_square(p, tall, square) || (tall && read_square(p, false, square))
                           ? "en-passant victim off the board"
                           : "en-passant square off the board");
    }
    p += taken.length ? taken.length : own.length ? own.length : other.length;
    if (!real_double_step(b, taken)) return true;
    b.ep_square = static_cast<uint8_t>(taken.ep);
    b.ep_victim = static_cast<uint8_t>(taken.victim);
    return true;
}

// Reads the whole text into r.board and the clock; the castling tables may change on the way.
bool read_text(reader_t &r, long &clock) {
    clear_board(r.board);
    const char *p = r.text;
    if (!read_placement(r, p)) return false;
    p = skip_blanks(p);
    read_holdings(r, p);
    p = skip_blanks(p);
    if (*p == 'b') {
        r.board.side_to_move = BLACK;
        r.board.position_hash ^= side_key;
    } else if (*p && *p != 'w') {
        r.side_letter_ok = false;
    }
    if (*p) p++;
    // The side is one letter: "white" or "bx" name no side.
    if (*p && !is_blank(*p)) r.side_letter_ok = false;
    p = skip_blanks(p);
    read_castling(r, p);
    p = skip_blanks(p);
    if (!read_en_passant(r, p)) return false;
    p = skip_blanks(p);
    clock = 0;
    if (std::isdigit(static_cast<unsigned char>(*p))) clock = std::strtol(p, nullptr, 10);
    if (!r.board.wide) r.board.unmoved_bb &= 0xFF000000000000FFull;
    return true;
}

// Royal pieces of each royal type and side, on the board and in hand.
struct royal_count_t {
    int of_type[MAX_PIECE_TYPES][2] = {};
    int of_side[2] = {};
};

royal_count_t count_royals(const board_t &b) {
    royal_count_t c;
    for (int t = 0; t < b.pieces->piece_count; t++) {
        if (!(b.pieces->piece_flags[t] & PF_ROYAL)) continue;
        for (int side = WHITE; side <= BLACK; side++) {
            const int n = bb_count(u128(b.piece_bb[t]) & u128(b.colour_bb[side])) + b.holdings[t][side];
            c.of_type[t][side] = n;
            c.of_side[side] += n;
        }
    }
    return c;
}

// The royal pieces of the variant's start position: a side that begins with one must keep one.
royal_count_t start_royals(game_t *game) {
    reader_t start{game, game->start_fen.c_str(), game->board, "", "", true};
    long clock;
    if (game->start_fen.empty() || !read_text(start, clock)) return royal_count_t{};
    return count_royals(start.board);
}

bool lacks_royal(const royal_count_t &position, const royal_count_t &start) {
    return (start.of_side[WHITE] && !position.of_side[WHITE]) ||
           (start.of_side[BLACK] && !position.of_side[BLACK]);
}

// A position play can reach: a side letter of w or b, each side's royal pieces present and no
// more of a type than it may have (or has at the start), the side that just moved not in check.
bool legal_position(const reader_t &r, const royal_count_t &position, const royal_count_t &start) {
    if (!r.side_letter_ok || lacks_royal(position, start)) return false;
    const piece_table_t &pieces = *r.board.pieces;
    for (int t = 0; t < pieces.piece_count; t++)
        for (int side = WHITE; side <= BLACK; side++)
            if (position.of_type[t][side] > std::max<int>(pieces.max_count[t][side], start.of_type[t][side]))
                return false;
    return !in_check_test(r.board, 1 - r.board.side_to_move);
}

} // namespace

fen_result_t read_position(game_t *game, const char *text, bool legal_only) {
    if (!game || !text) return fen_result_t::unreadable;
    if (game->fifty_history.empty() || game->repetition_count.size() != 65536)
        prepare_history(*game, HISTORY_CAPACITY);
    const castling_backup_t castling = save_castling();
    const royal_count_t start = start_royals(game);
    restore_castling(castling);
    long clock = 0;
    reader_t r{game, text, game->board, "", "", true};
    bool ok = read_text(r, clock);
    // Interfaces and other programs write some pieces with letters of their own (xboard's shatranj
    // ferz is Q, Fairy-Stockfish's xiangqi horse N): a text the catalogue's letters cannot read, or
    // that leaves a side without its royal piece, is read again in the interface's alphabet and
    // then in the other programs', and kept when that reading is whole.
    for (const std::string *alphabet : {&game->interface_letters, &game->other_letters}) {
        if (alphabet->empty() || (ok && !lacks_royal(count_royals(r.board), start))) continue;
        restore_castling(castling);
        reader_t again{game, text, game->board, *alphabet, "", true};
        long again_clock = 0;
        if (read_text(again, again_clock) && !lacks_royal(count_royals(again.board), start)) {
            r = again;
            clock = again_clock;
            ok = true;
        } else {
            restore_castling(castling);
            ok = read_text(r, clock);
        }
    }
    if (ok && r.holdings_open && !legal_only) ok = fail(r, "holdings without their closing ']'");
    if (!ok) {
        if (game->error_out) game->error_out("%s", r.error.c_str());
        restore_castling(castling);
        return fen_result_t::unreadable;
    }
    if (legal_only && (r.holdings_open || !legal_position(r, count_royals(r.board), start))) {
        restore_castling(castling);
        return fen_result_t::illegal;
    }

    game->board = r.board;
    game->history_length = 0;
    game->fifty_history[0] = static_cast<uint8_t>(clock > 255 ? 255 : clock);
    std::fill(game->repetition_count.begin(), game->repetition_count.end(), 0);
    game->repetition_count[game->board.position_hash & 0xFFFF] = 1;
    // A position set up anew searches every root move, the same position too.
    game->excluded_ply = -1;
    return fen_result_t::ok;
}

bool read_fen(game_t *game, const char *text) { return read_position(game, text, false) == fen_result_t::ok; }

namespace {

// The types that partner the king in castling: those on the partner origins of the start
// position. A shuffled-start variant names its own (its start position has them on every file).
void note_castling_partners(game_t &game) {
    const board_t &b = game.board;
    for (int side : {WHITE, BLACK}) {
        if (game.random_castling || game.castle_partner[side] >= 0) continue;
        for (const auto &wing : geometry.castle_origin) {
            const u128 partner = wing[side] & ~b.royal_bb & (b.colour_bb[side]);
            if (partner && !(partner & (partner - 1))) {
                game.castle_partner[side] = static_cast<int8_t>(b.piece_on[bb_lowest(partner)]);
                break;
            }
        }
    }
}

void release_search_tables(game_t *game) {
    tt_destroy(game->transposition_table);
    cache_destroy(game->eval_cache);
    search_memory_destroy(game->search);
    game->transposition_table = nullptr;
    game->eval_cache = nullptr;
    game->search = nullptr;
}

} // namespace

void new_game(game_t *game, int table_entries) {
    prepare_history(*game, HISTORY_CAPACITY);
    clear_board(game->board);
    if (!game->start_fen.empty()) read_fen(game, game->start_fen.c_str());
    note_castling_partners(*game);
    release_search_tables(game);
    game->transposition_table = tt_create(table_entries);
    if (!game->transposition_table) game->transposition_table = tt_create(TT_DEFAULT_ENTRIES);
    game->eval_cache = cache_create(EVAL_CACHE_DEFAULT_ENTRIES);
    game->search = search_memory_create();
    game->root_board = board_t{};
    game->release_tables = release_search_tables;
    game->analysing = game->pondering = false;
    game->ponder_move = 0;
    game->thinking_move_text = move_to_interface_text;
}
