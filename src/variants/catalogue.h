// The built-in variants: one constructor per variant, each building a complete game or none.
#pragma once

#include "board/game.h"

using variant_constructor_t = game_t *(*)();

game_t *variant_normal();
// Chess960 rules: the start position comes from the interface, castling follows its rooks.
game_t *variant_fischerandom();
game_t *variant_berolina();
game_t *variant_pocket_knight();
game_t *variant_xiangqi();
game_t *variant_amazon();
game_t *variant_capablanca();
game_t *variant_caparandom();
game_t *variant_gothic();
game_t *variant_janus();
game_t *variant_grand();
game_t *variant_indian_grand();
game_t *variant_shatranj();
game_t *variant_makruk();
game_t *variant_burmese();
game_t *variant_spartan();
game_t *variant_maharaja();
game_t *variant_knightmate();
game_t *variant_courier();
