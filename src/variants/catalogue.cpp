// Placeholder constructors until the catalogue is written.
#include "variants/catalogue.h"

game_t *variant_normal() { return nullptr; }
game_t *variant_berolina() { return nullptr; }
game_t *variant_pocket_knight() { return nullptr; }
game_t *variant_xiangqi() { return nullptr; }
game_t *variant_amazon() { return nullptr; }
game_t *variant_capablanca() { return nullptr; }
game_t *variant_gothic() { return nullptr; }
game_t *variant_janus() { return nullptr; }
game_t *variant_grand() { return nullptr; }
game_t *variant_indian_grand() { return nullptr; }
game_t *variant_shatranj() { return nullptr; }
game_t *variant_makruk() { return nullptr; }
game_t *variant_burmese() { return nullptr; }
game_t *variant_spartan() { return nullptr; }
game_t *variant_maharaja() { return nullptr; }
game_t *variant_knightmate() { return nullptr; }
game_t *variant_courier() { return nullptr; }
