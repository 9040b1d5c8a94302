// Position text (extended FEN) and the preparation of a freshly built game.
#pragma once

#include "board/game.h"
#include "search/tt.h"

// Prepares a built game for play: history, hash tables, printers, the start position. The
// transposition table has table_entries entries, or the default when that much cannot be had now.
void new_game(game_t *game, int table_entries = TT_DEFAULT_ENTRIES);

enum class fen_result_t { ok, unreadable, illegal };

// Sets the position from text and restarts the history. A null text leaves the game untouched; a
// text that cannot be read is reported through error_out and leaves the position as it was. With
// legal_only, a position play cannot reach (no side letter w or b, a side without its royal
// piece, too many royal pieces, the side not to move in check) is refused the same way, silently.
// Piece letters are the catalogue's or, where a variant has one, those of the interface.
fen_result_t read_position(game_t *game, const char *text, bool legal_only);

// read_position without the legality test: true when the text was read.
bool read_fen(game_t *game, const char *text);
