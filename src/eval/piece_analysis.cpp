// Placeholder finalisation steps until the piece analysis is written.
#include "eval/piece_analysis.h"

#include "pieces/builder.h"

square_tables_t square_tables;
int king_safety_curve[65];

void derive_piece_properties(game_t *) {}
void init_piece_eval(game_t *) {}
bool set_piece_eval_terms(game_t *game, const char *letter, int, int, int) { return find_piece(game, letter) >= 0; }
void init_piece_square_tables(game_t *) {}
