// Static evaluation: one score for any variant and either board form, built from the per-type data
// of the piece analysis, the position and single-square attack maps, with an evaluation cache and
// a lazy exit on the material balance.
#pragma once

#include <cstdint>

#include "board/game.h"
#include "board/play.h"

// The eight parts of a full evaluation, each from White's view, and the result from White's view
// (side-to-move bonus and fifty-move scaling included).
struct eval_parts_t {
    int material = 0;
    int development = 0;
    int pawns = 0;
    int mobility = 0;
    int lines = 0;
    int king_placement = 0;
    int safety = 0;
    int threats = 0;
    // How the total is made of them, White's view: material, development, pawns, lines, safety,
    // threats and placement, then endgame, side_to_move and fifty_moves add up to the total,
    // except in a lone-king ending, whose total is that ending's own score.
    int piece_squares = 0; // the position's piece-square sum
    int placement = 0;     // a quarter of piece squares, king placement and mobility together
    int endgame = 0;       // few pieces or pawns left, and a side that cannot win
    int side_to_move = 0;  // the bonus of the side to move
    int fifty_moves = 0;   // the scaling towards the fifty-move draw
    bool lone_king = false;
    int total = 0;
};

// The key of a position in the evaluation cache, which a game keeps from one search to the next:
// the mop-up or the piece values of a play that has them are part of the cached score, so that such
// a play keeps its scores under other keys than a play without them, chosen for the same game
// later. The search
// fetches the cache's bucket ahead under the same key.
inline uint64_t eval_cache_key(const board_t &board) {
    constexpr uint64_t MOP_UP_KEY = 0x6A09E667F3BCC909ull;
    const bool own_terms = play_params.mop_up_lead || play_params.value_letters;
    return board.position_hash ^ (own_terms ? MOP_UP_KEY : 0);
}

// Largest static score in either direction, well inside the range of ordinary scores (mates lie
// beyond 15000).
constexpr int EVAL_LIMIT = 14000;

// Score of the position for `side` (the side to move) within the window alpha..beta of that
// side's view, at most EVAL_LIMIT in size. Uses the game's evaluation cache when it has one.
int16_t evaluate(game_t *game, int side, int alpha, int beta);
template <class B> int16_t evaluate(game_t *game, int side, int alpha, int beta);

// The same evaluation without the cache and the lazy exit, with its parts; the side to move of
// the position is taken. Returns parts.total.
int evaluate_parts(game_t *game, eval_parts_t &parts);

extern template int16_t evaluate<uint64_t>(game_t *, int, int, int);
extern template int16_t evaluate<u128>(game_t *, int, int, int);
