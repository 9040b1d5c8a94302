// A prepared game of a built-in variant set to a position text, and hand-made moves on it.
#pragma once

#include <memory>

#include "board/game.h"
#include "search/worker.h"
#include "variants/catalogue.h"

struct prepared_game_deleter_t {
    void operator()(game_t *game) const;
};
using prepared_game_t = std::unique_ptr<game_t, prepared_game_deleter_t>;

// The variant's game after new_game, with the position text read (null: the start position).
prepared_game_t prepare(variant_constructor_t variant, const char *fen = nullptr);

// Square index of a name ("e4", "j10") on the current board.
int square_of(const char *name);

// A capture of the piece on `to` by the piece on `from`, as the generator writes it; with a
// promotion type the mover arrives as that type.
move_t capture_move(const game_t &game, const char *from, const char *to, int promotion_type = -1);
// A quiet move of the piece on `from`.
move_t quiet_move(const game_t &game, const char *from, const char *to);

// Worker 0 of a search of the game's position on the test's thread, with the game's tables.
struct test_worker_t {
    explicit test_worker_t(const game_t &game);
    search_worker_t *operator->() { return worker.get(); }
    operator search_worker_t &() { return *worker; }
    search_shared_t shared;
    std::unique_ptr<search_worker_t> worker;
};
