// The interface's own piece notation (Betza's, in xboard's dialect): a piece's moves written as
// atoms such as "W" (one orthogonal step), "N" (knight leap) or "R" (rook slide) with lower-case
// prefixes for directions (f b l r v s), modality (m quiet, c capture, e en passant), lameness (n),
// hopping (p) and first moves (i), and a count suffix for limited riders ("W2").
//
// Variants the interface does not know are described to it one "piece" line per piece type, so
// that its legality test and its highlighting follow our rules. The lines are worked out from the
// built movement descriptors and the current leaper and stepper tables: call these right after
// the variant is finalised, while its tables are the current ones.
#pragma once

#include <string>

#include "board/game.h"

// The moves of piece type `type` as the side `side` sees them (the interface turns the board
// round for Black: its forward is down the board and its right towards file a), or "" when the notation
// cannot express them exactly: leaps the notation has no atom for, oblique leaps in only some directions,
// leaps confined to a zone, lame leaps other than the interface's, longer first moves, first moves that
// replace the ordinary ones, uneven castling.
std::string betza_of_type(const game_t &game, int type, int side);

// "piece" lines for the piece types whose bit is set in `types` (all by default), in type order.
// A type whose two colours move alike gets one line with the white letter and '&'; otherwise
// each colour gets its own line. A White-only and a Black-only type of the same letter that move
// alike share one '&' line (the two pawns). Pieces that cannot be expressed get no line but a
// "telluser" line naming them and asking for legality testing to be switched off.
std::string describe_pieces(const game_t &game, unsigned types = ~0u);
