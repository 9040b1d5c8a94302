/*
 * Prepares games for the search tests and builds move words from square names. The move helpers
 * read piece types and sides off the current board, so the mover must still stand on its from
 * square when they are called.
 */
#include "search/search_fixture.h"

#include <cstdlib>
#include <string>

#include "board/position.h"
#include "board/zobrist.h"
#include "pieces/builder.h"
#include "text/fen.h"

void prepared_game_deleter_t::operator()(game_t *game) const { free_game(game); }

prepared_game_t prepare(variant_constructor_t variant, const char *fen) {
    init_hash_keys();
    game_t *game = variant();
    if (!game) return nullptr;
    new_game(game);
    game->thinking_out = game->error_out = nullptr;
    // A null fen keeps the position that new_game set up.
    if (fen) read_fen(game, fen);
    return prepared_game_t(game);
}

// The rank may have two digits: "j10" becomes file 9, rank 9.
int square_of(const char *name) { return make_square(name[0] - 'a', std::atoi(name + 1) - 1); }

namespace {
// An empty square counts as White, since only Black's set is tested.
int side_on(const game_t &game, int square) {
    return (game.board.colour_bb[BLACK] >> square) & 1 ? BLACK : WHITE;
}
} // namespace

move_t capture_move(const game_t &game, const char *from, const char *to, int promotion_type) {
    const int f = square_of(from), t = square_of(to);
    const int mover = game.board.piece_on[f], side = side_on(game, f);
    // The victim is lifted from the target square itself, so this does not describe en passant.
    // Type 0 is a valid promotion; a negative type keeps the mover's.
    return move_builder_t{}
        .pickup(mover, side, f)
        .pickup(game.board.piece_on[t], 1 - side, t)
        .drop(promotion_type >= 0 ? promotion_type : mover, side, t)
        .done();
}

move_t quiet_move(const game_t &game, const char *from, const char *to) {
    const int f = square_of(from), t = square_of(to);
    const int mover = game.board.piece_on[f], side = side_on(game, f);
    return move_builder_t{}.pickup(mover, side, f).drop(mover, side, t).done();
}

test_worker_t::test_worker_t(const game_t &game) : worker(std::make_unique<search_worker_t>()) {
    shared.table = game.transposition_table;
    // The worker keeps the address of this object's own member, so the object must stay in place
    // while the worker is used.
    worker->shared = &shared;
    worker_take_game(*worker, game);
    ensure_history_room(worker->game, 2 * MAX_PLY + 8);
}
