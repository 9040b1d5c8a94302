// The built-in variants by name for the rules tests, and a position writer for their messages.
#include "rules/test_variants.h"

#include <string>

#include "board/geometry.h"
#include "board/zobrist.h"
#include "pieces/builder.h"
#include "text/fen.h"
#include "variants/catalogue.h"

namespace {

// Pairs each variant name with its builder, and lookups walk the table in order for an exact
// match. build_test_variant runs the builder, readies the game with new_game and returns it in an
// owning pointer; set_position then loads a text into such a game, and position_text writes a
// board back out as text. Refusals travel through one file-wide flag, which set_position clears
// before reading, so its answer covers that read alone.
struct entry_t {
    const char *name;
    game_t *(*build)();
};

const entry_t entries[] = {
    {"normal", variant_normal},
    {"fischerandom", variant_fischerandom},
    {"caparandom", variant_caparandom},
    {"berolina", variant_berolina},
    {"pocketknight", variant_pocket_knight},
    {"xiangqi", variant_xiangqi},
    {"amazon", variant_amazon},
    {"capablanca", variant_capablanca},
    {"gothic", variant_gothic},
    {"janus", variant_janus},
    {"grand", variant_grand},
    {"indiangrand", variant_indian_grand},
    {"shatranj", variant_shatranj},
    {"makruk", variant_makruk},
    {"burmese", variant_burmese},
    {"spartan", variant_spartan},
    {"maharaja", variant_maharaja},
    {"knightmate", variant_knightmate},
    {"courier", variant_courier},
};

bool refused = false;
// Stands in for the game's error output: the message is dropped and only the fact of a refusal is
// kept.
void note_refusal(const char *, ...) { refused = true; }

} // namespace

const std::vector<std::string> &test_variant_names() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> v;
        for (const entry_t &e : entries) v.push_back(e.name);
        return v;
    }();
    return names;
}

variant_constructor_t test_variant_constructor(const std::string &name) {
    for (const entry_t &e : entries)
        if (name == e.name) return e.build;
    return nullptr;
}

game_ptr build_test_variant(const std::string &name) {
    // The static initialiser runs once per process, before the first builder is called; later
    // calls reuse the same hash keys.
    static const bool keys_ready = (init_hash_keys(), true);
    (void)keys_ready;
    for (const entry_t &e : entries) {
        if (name != e.name) continue;
        game_t *g = e.build();
        if (!g) return nullptr;
        new_game(g);
        g->error_out = note_refusal;
        return game_ptr(g);
    }
    return nullptr;
}

bool set_position(game_t &game, const std::string &text) {
    refused = false;
    game.error_out = note_refusal;
    read_fen(&game, text.empty() ? game.start_fen.c_str() : text.c_str());
    return !refused;
}

std::string position_text(const game_t &game) {
    const board_t &b = game.board;
    const piece_table_t &p = game.pieces;
    auto letter = [&](int type, int side) {
        const std::string &symbol = p.piece_symbol[type];
        // White's letter comes first and Black's follows the comma: "N,n" gives N and n. Without a
        // comma, npos + 1 wraps to 0 and both sides share the first letter.
        return side == WHITE ? symbol[0] : symbol[symbol.find(',') + 1];
    };
    std::string text;
    for (int r = geometry.board_ranks - 1; r >= 0; r--) {
        // Counts empty squares until a piece or the rank's end writes them out, so a lone king on
        // e1 of an 8-file board gives "4K3".
        int run = 0;
        for (int f = 0; f < geometry.board_files; f++) {
            const int q = make_square(f, r);
            const int side = (b.colour_bb[WHITE] >> q & 1)   ? WHITE
                             : (b.colour_bb[BLACK] >> q & 1) ? BLACK
                                                             : -1;
            if (side < 0) {
                run++;
                continue;
            }
            if (run) text += std::to_string(run);
            run = 0;
            text += letter(b.piece_on[q], side);
        }
        if (run) text += std::to_string(run);
        if (r) text += '/';
    }
    if (b.has_holdings) {
        text += '[';
        // White's hand precedes Black's, each piece repeated as often as it is held; two empty
        // hands still give "[]".
        for (int side = 0; side < 2; side++)
            for (int t = 0; t < p.piece_count; t++) text.append(b.holdings[t][side], letter(t, side));
        text += ']';
    }
    text += b.side_to_move == WHITE ? " w " : " b ";
    std::string castling;
    // With k counting down, the index 2 * side + k visits 1, 0, 3, 2, which yields the order KQkq.
    for (int side = 0; side < 2; side++)
        for (int k = 1; k >= 0; k--) {
            const u128 origin = geometry.castle_origin[k][side];
            // Every origin square must still be unmoved, and one of them must hold a royal piece
            // of this side.
            if (origin && (origin & b.unmoved_bb) == origin && (origin & b.royal_bb & b.colour_bb[side]))
                castling += "QKqk"[2 * side + k];
        }
    text += castling.empty() ? "-" : castling;
    text += ' ';
    // Square 0 means no en passant square; on 8 files, square 43 is written as d6.
    if (b.ep_square) {
        text += static_cast<char>('a' + square_file(b.ep_square));
        text += std::to_string(square_rank(b.ep_square) + 1);
    } else {
        text += '-';
    }
    return text + " 0 1";
}
