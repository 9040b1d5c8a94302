#include "text/notation.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "board/position.h"
#include "pieces/builder.h"
#include "rules/movegen.h"

namespace {

char static_text_buffer[MOVE_TEXT_SIZE];
char static_san_buffer[MOVE_TEXT_SIZE];
char static_coordinate_buffer[MOVE_TEXT_SIZE];

// The catalogue's letter of a type, as the engine's own texts write it.
char catalogue_letter(const game_t *, int type) { return piece_letters[type]; }

// The letter the interface knows a type by: the type's letter in position text, in the
// interface's alphabet where the variant has one (xboard's shatranj ferz is Q). A type written
// with a blank, a pawn, keeps it.
char interface_letter(const game_t *game, int type) {
    const char own = piece_letters[type];
    const std::string &symbol = game->pieces.piece_symbol[type];
    if (own == ' ' || symbol.empty()) return own;
    const char letter = static_cast<char>(std::toupper(
        static_cast<unsigned char>(symbol[0] == ',' && symbol.size() > 1 ? symbol[1] : symbol[0])));
    const std::string &pairs = game->interface_letters; // "interface letter, catalogue letter"
    for (size_t i = 0; i + 1 < pairs.size(); i += 2)
        if (pairs[i + 1] == letter) return pairs[i];
    return letter;
}

using letter_fn_t = char (*)(const game_t *game, int type);

// The letter and from-square of the mover: the first pickup of the dropped piece's colour.
// Without such a pickup the letter is NUL and the from-square the destination.
void mover_of(move_t move, char &letter, int &from, letter_fn_t letter_of = catalogue_letter,
              const game_t *game = nullptr) {
    const int p = pickup_count(move);
    const int colour = field_side(move, p);
    letter = 0;
    from = field_square(move, p);
    for (int i = 0; i < p; i++)
        if (field_side(move, i) == colour) {
            letter = letter_of(game, field_type(move, i));
            from = field_square(move, i);
            return;
        }
}

// The wing is the side of the king on which its partner stands (the king may not move at all).
const char *castling_text(move_t move) {
    return field_square(move, 0) < field_square(move, 1) ? geometry.castle_short_text
                                                         : geometry.castle_long_text;
}

char promotion_letter(move_t move, letter_fn_t letter_of = catalogue_letter, const game_t *game = nullptr) {
    return is_promotion(move) ? letter_of(game, field_type(move, pickup_count(move))) : 0;
}

void write_move_text(move_t move, char *out, letter_fn_t letter_of, const game_t *game) {
    const int to = move_to(move);
    if (pickup_count(move) == 0 && drop_count(move) == 1) {
        std::snprintf(out, MOVE_TEXT_SIZE, "%c@%s", letter_of(game, field_type(move, 0)),
                      geometry.square_name[to]);
    } else if (is_castling(move)) {
        std::snprintf(out, MOVE_TEXT_SIZE, "%s", castling_text(move));
    } else {
        char letter;
        int from;
        mover_of(move, letter, from, letter_of, game);
        // A NUL letter ends the text at once, as a C string does.
        std::snprintf(out, MOVE_TEXT_SIZE, "%c%s%c%s%c", letter, geometry.square_name[from],
                      is_capture(move) ? 'x' : '-', geometry.square_name[to],
                      promotion_letter(move, letter_of, game));
    }
}

} // namespace

const char *move_to_text(move_t move, char *buffer) {
    char *out = buffer ? buffer : static_text_buffer;
    write_move_text(move, out, catalogue_letter, nullptr);
    return out;
}

const char *move_to_interface_text(const game_t &game, move_t move, char *buffer) {
    write_move_text(move, buffer, interface_letter, &game);
    return buffer;
}

const char *move_to_san(const game_t *game, move_t move, char *buffer) {
    char *out = buffer ? buffer : static_san_buffer;
    if (move == 0) {
        std::snprintf(out, MOVE_TEXT_SIZE, "(null)");
        return out;
    }
    if (is_castling(move)) {
        std::snprintf(out, MOVE_TEXT_SIZE, "%s", castling_text(move));
        return out;
    }
    const int to = move_to(move);
    if (is_drop(move)) {
        std::snprintf(out, MOVE_TEXT_SIZE, "%c@%s", piece_letters[field_type(move, 0)],
                      geometry.square_name[to]);
        return out;
    }
    char letter;
    int from;
    mover_of(move, letter, from);
    if (letter == ' ' && is_capture(move)) letter = static_cast<char>('a' + square_file(move_from(move)));
    char disambiguation[16] = "";
    if (game) {
        move_list_t list;
        generate_moves(list, game->board, game->board.side_to_move);
        int same = 0, same_file = 0;
        for (int i = 0; i < list.count; i++) {
            move_t m = list.moves[i];
            if (field_type(m, 0) != field_type(move, 0) || move_to(m) != to) continue;
            same++;
            if (square_file(field_square(m, 0)) == square_file(from)) same_file++;
        }
        if (same > 1) {
            if (same_file == 1)
                std::snprintf(disambiguation, sizeof disambiguation, "%c", 'a' + square_file(from));
            else
                std::snprintf(disambiguation, sizeof disambiguation, "%d", square_rank(from) + 1);
        }
    }
    std::snprintf(out, MOVE_TEXT_SIZE, "%c%s%s%s%c", letter, disambiguation, is_capture(move) ? "x" : "",
                  geometry.square_name[to], promotion_letter(move));
    return out;
}

namespace {

// Whether a typed letter names the type: its notation letter, typed in either case. Two types may
// share a letter (Burmese chess has one elephant per side), so a letter can name several types.
bool letter_names_type(char c, int type) {
    if (!c || type < 0 || type >= MAX_PIECE_TYPES || !piece_letters[type]) return false;
    return piece_letters[type] == c || piece_letters[type] == std::toupper(static_cast<unsigned char>(c));
}

// Whether a typed promotion letter names the type: its own letter, or the one the interface uses
// for it (knightmate's commoner is "m" there).
bool promotion_letter_names(const game_t &game, char c, int type) {
    const char interface = game.interface_promotion_letter[type];
    return letter_names_type(c, type) ||
           (interface && interface == std::tolower(static_cast<unsigned char>(c)));
}

// Whether a typed letter names any piece type of the variant.
bool letter_names_a_type(char c) {
    for (int t = 0; t < MAX_PIECE_TYPES && piece_letters[t]; t++)
        if (letter_names_type(c, t)) return true;
    return false;
}

// A typed square: a file letter and one rank digit (from '0' above nine ranks, else from '1').
int typed_square(char file_char, char rank_char) {
    int file = file_char - 'a';
    int rank = rank_char - (geometry.board_ranks > 9 ? '0' : '1');
    if (file < 0 || file >= geometry.board_files || rank < 0 || rank >= geometry.board_ranks) return -1;
    return make_square(file, rank);
}

void list_legal_moves(const move_list_t &list, std::string &text) {
    text = "# Legal moves: ";
    char buffer[MOVE_TEXT_SIZE];
    for (int i = 0; i < list.count; i++) {
        text += move_to_text(list.moves[i], buffer);
        text += ' ';
    }
}

int find_typed_move(const move_list_t &list, const char *p, int length) {
    if (length >= 4 && p[1] == '@') {
        const int target = typed_square(p[2], p[3]);
        for (int i = 0; i < list.count; i++) {
            move_t m = list.moves[i];
            if (is_drop(m) && move_to(m) == target && letter_names_type(p[0], field_type(m, 0))) return i;
        }
        return -1;
    }
    if (p[0] == 'O' && std::strncmp(p, "O-O", 3) == 0) {
        for (int i = 0; i < list.count; i++)
            if (is_castling(list.moves[i]) && std::strcmp(p, castling_text(list.moves[i])) == 0) return i;
        return -1;
    }
    if (length < 4) return -1;
    int from = typed_square(p[0], p[1]), to = typed_square(p[2], p[3]);
    if (from < 0 || to < 0) return -1;
    // The king taking its own partner is castling (the Chess960 form, the only one that cannot
    // be mistaken for a king step); otherwise the king's origin and destination name it.
    for (int i = 0; i < list.count; i++) {
        const move_t m = list.moves[i];
        if (is_castling(m) && field_square(m, 0) == from && field_square(m, 1) == to) return i;
    }
    // A king step and a castling can share origin and destination in Chess960 (king f1, rook h1):
    // the text then means the step, and castling is typed as O-O or as the king taking its rook.
    int castling = -1;
    for (int i = 0; i < list.count; i++) {
        const move_t m = list.moves[i];
        if (move_from(m) != from || move_to(m) != to) continue;
        if (!is_castling(m)) return i;
        if (castling < 0) castling = i;
    }
    return castling;
}

} // namespace

move_t find_user_move(game_t *game, const char *text, std::string *legal_moves) {
    if (!game || !text || !*text) return 0;
    // Only legal moves can match: a move that leaves the mover in check is refused like any other
    // unknown text, so the interface takes it back.
    ensure_history_room(*game, 1);
    move_list_t list;
    generate_legal_moves(*game, list);
    while (*text == ' ') text++;
    const int length = static_cast<int>(std::strlen(text));
    int index = find_typed_move(list, text, length);
    if (index < 0) {
        if (legal_moves) list_legal_moves(list, *legal_moves);
        return 0;
    }
    move_t move = list.moves[index];
    if (is_promotion(move)) {
        // No letter names the move that stays unpromoted, which exists only where promotion is
        // optional; a letter names the promotion piece. Either is looked for from the first match on.
        const bool lettered = length > 4;
        const int from = move_from(move), to = move_to(move);
        move = 0;
        for (int i = index; i < list.count && !move; i++) {
            const move_t m = list.moves[i];
            if (move_from(m) != from || move_to(m) != to || is_drop(m) || is_castling(m)) continue;
            if (lettered ? is_promotion(m) &&
                               promotion_letter_names(*game, text[4], field_type(m, pickup_count(m)))
                         : !is_promotion(m))
                move = m;
        }
        // Interfaces give a variant's only promotion piece the letter they use for it ("q" for
        // the ferz of shatranj): a letter that names no piece of the variant then means that one.
        if (!move && lettered && !letter_names_a_type(text[4])) {
            int choices = 0;
            for (int i = index; i < list.count; i++) {
                const move_t m = list.moves[i];
                if (move_from(m) == from && move_to(m) == to && is_promotion(m) && !is_drop(m)) {
                    choices++;
                    move = m;
                }
            }
            if (choices != 1) move = 0;
        }
    }
    return move;
}

bool parse_user_move(game_t *game, const char *text, std::string *legal_moves) {
    const move_t move = find_user_move(game, text, legal_moves);
    if (!move) return false;
    make_move(*game, move);
    return true;
}

const char *move_to_coordinates(const game_t *game, move_t move, char *buffer) {
    char *out = buffer ? buffer : static_coordinate_buffer;
    // The interface learns a file variant's castling as a king move ("piece K& KisO2"), and reads
    // it so; the built-in variants write castling as O-O and O-O-O.
    const bool king_move = is_castling(move) && game && game->castle_as_king_move;
    if (is_drop(move) || (is_castling(move) && !king_move)) return move_to_text(move, out);
    char letter = promotion_letter(move);
    if (letter && game && game->interface_promotion_letter[field_type(move, pickup_count(move))])
        letter = game->interface_promotion_letter[field_type(move, pickup_count(move))];
    const char promotion = static_cast<char>(std::tolower(static_cast<unsigned char>(letter)));
    std::snprintf(out, MOVE_TEXT_SIZE, "%s%s%c", geometry.square_name[move_from(move)],
                  geometry.square_name[move_to(move)], promotion);
    return out;
}
