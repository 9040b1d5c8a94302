// Fuzz target: position text. The first byte picks the variant, every further line is set up in
// turn. A text that is refused (unreadable, or unreachable where that is asked) leaves the previous
// position exactly as it was; a text that is taken gives a consistent, playable position.
#include "board/zobrist.h"
#include "fuzz_support.h"
#include "pieces/builder.h"
#include "text/fen.h"

namespace {

bool refused = false;

void note_refusal(const char *, ...) { refused = true; }

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    init_hash_keys();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size == 0) return 0;
    const fuzz_variant_t &variant = fuzz_variants[data[0] % fuzz_variants.size()];
    game_t *game = variant.build();
    fuzz_require(game != nullptr, "built-in variant not built", variant.name);
    game->error_out = note_refusal;
    read_fen(game, game->start_fen.c_str());
    fuzz_require(!refused, "start position refused", variant.name);
    for (const std::string &text : fuzz_lines(data + 1, size - 1)) {
        const position_snapshot_t before = take_snapshot(*game);
        refused = false;
        // Odd-length lines are read as setboard reads them, refusing unreachable positions.
        const fen_result_t result = read_position(game, text.c_str(), text.size() % 2 == 1);
        if (refused || result != fen_result_t::ok) {
            if (const char *d = position_difference(before, take_snapshot(*game)))
                fuzz_fail("refused text changed the position", std::string(d) + ": " + text);
            else
                check_playable(*game, std::string(variant.name) + ": " + text);
        }
    }
    refused = false;
    free_game(game);
    return 0;
}
