// Moves and variant names as UCI clients write them: ranks counted from 1 on every board (a10 on
// ten ranks), the letters the clients know the pieces by, drops as N@e4, and castling as the
// king's move to its destination or, in Chess960 play, as the king taking its own rook.
#pragma once

#include <string>
#include <vector>

#include "board/game.h"
#include "variants/catalogue.h"

constexpr int UCI_MOVE_TEXT_SIZE = 16;

// "a1" to "p16": the file letter and the rank counted from 1.
std::string uci_square_name(int square);

// The move as a UCI client writes it ("e2e4", "e7e8q", "N@e4", "e1g1", or "e1h1" when
// king_takes_rook). Writes into buffer, at least UCI_MOVE_TEXT_SIZE bytes.
const char *uci_move_text(const game_t &game, move_t move, bool king_takes_rook, char *buffer);

// The legal move of the side to move that the text names, or 0. Castling is read in either form
// (king's destination or king takes rook) when no other move has the text; promotion and drop
// letters in either case. Needs room in the game's history for one move.
move_t uci_find_move(game_t &game, const char *text, bool king_takes_rook);

// A built-in variant under the name UCI clients know it by.
struct uci_variant_t {
    const char *name;
    variant_constructor_t constructor;
    // The variant with shuffled starts that UCI_Chess960 turns it into, or null.
    variant_constructor_t chess960;
};

// The built-in variants in the order the option lists them.
const std::vector<uci_variant_t> &uci_variants();

// The built-in variant a value of UCI_Variant names (the listed names, and "normal", "chess960",
// "maharaja" that clients also send), in any case; null for none.
const uci_variant_t *find_uci_variant(const std::string &value);

// The word under which a file variant is offered: the lower-case letters and digits of its name
// before the board size in brackets ("Embassy chess (10x8)" gives "embassychess"), with a number
// after it where that word is taken already (by a built-in variant or an earlier one in `taken`),
// is empty, or is one of the words a client reads as part of the option line.
std::string uci_file_variant_word(const std::string &name, const std::vector<std::string> &taken);
