// The built-in variants by name for the rules tests, prepared with history and start position.
#pragma once

#include <string>
#include <vector>

#include "board/game.h"
#include "pieces/pieces_fixture.h"
#include "variants/catalogue.h"

// Names as the interface sends them (and "indiangrand", which the interface reaches through an
// option): normal, fischerandom, caparandom, berolina, pocketknight, xiangqi, amazon, capablanca, gothic,
// janus, grand, indiangrand, shatranj, makruk, burmese, spartan, maharaja, knightmate, courier.
const std::vector<std::string> &test_variant_names();

// The named variant's constructor; null for an unknown name.
variant_constructor_t test_variant_constructor(const std::string &name);

// The named variant, prepared with its start position; null for an unknown name.
game_ptr build_test_variant(const std::string &name);

// Sets a position text on the game (the start position when text is empty); false when the text
// was refused.
bool set_position(game_t &game, const std::string &text);

// The position as text in the reader's dialect (for failure messages and generated test data).
std::string position_text(const game_t &game);
