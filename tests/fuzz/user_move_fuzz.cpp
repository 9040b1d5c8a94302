// Fuzz target: move text as a user or interface types it. The first byte picks the variant and
// a starting position with castling, promotion, en passant or drops close at hand; every line is
// then offered as a move. A refused text changes nothing; an accepted one plays exactly one
// legal move, and taking it back restores the position. Every legal move's own text is read back
// as that move.
#include <cstring>

#include "board/position.h"
#include "board/zobrist.h"
#include "fuzz_support.h"
#include "pieces/builder.h"
#include "rules/game_end.h"
#include "rules/movegen.h"
#include "text/fen.h"
#include "text/notation.h"

namespace {

struct setup_t {
    variant_constructor_t build;
    const char *fen; // null: the start position
};

const setup_t setups[] = {
    {variant_normal, nullptr},
    {variant_normal, "r3k2r/pPpp1ppp/8/3Pp3/8/8/P1PP1PpP/R3K2R w KQkq e6 0 1"},
    {variant_normal, "4k3/1P6/8/8/8/8/6p1/4K3 b - - 0 1"},
    {variant_pocket_knight, nullptr},
    {variant_capablanca, "r3k4r/pPppppppp1/10/10/10/10/PPPPPPPPp1/R3K4R w KQkq - 0 1"},
    {variant_grand, nullptr},
    {variant_xiangqi, nullptr},
    {variant_shatranj, nullptr},
    {variant_makruk, nullptr},
    {variant_berolina, nullptr},
    {variant_spartan, nullptr},
    {variant_knightmate, nullptr},
    {variant_burmese, "8/8/4pppp/pppp4/4PPPP/PPPP4/8/8[KFRREENNkfrreenn] b - - 0 1"},
};

bool same_legal_list(const move_list_t &list, move_t move) {
    for (int i = 0; i < list.count; i++)
        if (list.moves[i] == move) return true;
    return false;
}

// Every legal move, written as the engine sends it, must be read back as that same move: the
// interface returns the engine's moves to the other engine in exactly this form.
void check_round_trip(game_t &game) {
    move_list_t legal;
    generate_legal_moves(game, legal);
    for (int i = 0; i < legal.count; i++) {
        char text[MOVE_TEXT_SIZE];
        move_to_coordinates(&game, legal.moves[i], text);
        const int length = game.history_length;
        fuzz_require(parse_user_move(&game, text), "the engine's own move text is refused", text);
        fuzz_require(game.move_history[length] == legal.moves[i], "move text read back as another move",
                     text);
        take_back(game);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    init_hash_keys();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size == 0) return 0;
    const setup_t &setup = setups[data[0] % (sizeof setups / sizeof setups[0])];
    game_t *game = setup.build();
    fuzz_require(game != nullptr, "built-in variant not built");
    name_squares_as_interface();
    read_fen(game, setup.fen ? setup.fen : game->start_fen.c_str());
    check_round_trip(*game);
    for (const std::string &line : fuzz_lines(data + 1, size - 1)) {
        const std::string text = line.c_str(); // the protocol cuts at a zero byte
        const position_snapshot_t before = take_snapshot(*game);
        move_list_t legal;
        generate_legal_moves(*game, legal);
        if (!parse_user_move(game, text.c_str())) {
            if (const char *d = position_difference(before, take_snapshot(*game)))
                fuzz_fail("refused move changed the position", std::string(d) + ": " + text);
            continue;
        }
        fuzz_require(game->history_length == before.history_length + 1, "accepted text played no single move",
                     text);
        const move_t played = game->move_history[game->history_length - 1];
        fuzz_require(same_legal_list(legal, played), "accepted text played a move that is not legal", text);
        check_playable(*game, text);
        take_back(*game);
        if (const char *d = position_difference(before, take_snapshot(*game)))
            fuzz_fail("take-back did not restore the position", std::string(d) + ": " + text);
        ensure_history_room(*game, 1);
        make_move(*game, played); // go on from the new position
        check_round_trip(*game);
    }
    free_game(game);
    return 0;
}
