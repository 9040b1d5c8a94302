// Static exchange on both board forms: early returns, defended victims, batteries, promotions,
// and pieces of every movement kind recapturing (cannons over a screen, two-stage horses).
#include <gtest/gtest.h>

#include <random>

#include "board/position.h"
#include "rules/attacks.h"
#include "rules/movegen.h"
#include "rules/test_variants.h"
#include "search/exchange.h"
#include "search/search_fixture.h"

namespace {

// Piece values behind the expected results of the eight-file cases; the wide-board and xiangqi
// cases write their own numbers out.
constexpr int PAWN = 100, KNIGHT = 320, ROOK = 500, QUEEN = 950;

struct exchange_case {
    const char *what;
    variant_constructor_t variant;
    const char *fen;
    const char *from, *to;
    int expected;
    const char *promotion = nullptr; // letter of the promotion type
};

// Prepares a new game for each case, so no position carries over to the next, and compares the
// exchange value from the point of view of the side to move.
TEST(StaticExchange, Cases) {
    // Expected values follow the early return where it applies: a pawn worth 100 taking a knight
    // worth 320 scores the full 320, although a pawn could retake. The queen taking a defended
    // pawn gets no such return and scores 100 - 950 = -850. The promotion capture scores 500 + 950
    // - 100 = 1350.
    const exchange_case cases[] = {
        {"pawn takes a defended knight", variant_normal, "4k3/8/2p5/3n4/4P3/8/8/4K3 w - - 0 1", "e4", "d5",
         KNIGHT},
        {"queen takes a pawn defended by a pawn", variant_normal, "4k3/8/2p5/3p4/8/8/3Q4/4K3 w - - 0 1", "d2",
         "d5", PAWN - QUEEN},
        {"undefended pawn", variant_normal, "4k3/8/8/3p4/8/8/3Q4/4K3 w - - 0 1", "d2", "d5", PAWN},
        {"rook takes a defended rook with a rook behind it", variant_normal,
         "3rk3/8/8/3r4/8/8/3R4/3RK3 w - - 0 1", "d2", "d5", ROOK},
        // The attackers are found once, after the first capture: the rook behind the defender stays hidden.
        {"rook takes a rook defended by a battery", variant_normal, "3rk3/3r4/8/3r4/8/8/3R4/3RK3 w - - 0 1",
         "d2", "d5", ROOK},
        {"the cheaper of two defenders recaptures first", variant_normal,
         "3qk3/8/1n6/3p4/8/2N5/8/3RK3 w - - 0 1", "d1", "d5", PAWN - ROOK},
        {"promotion capture counts the new queen", variant_normal, "3rk3/4P3/8/8/8/8/8/4K3 w - - 0 1", "e7",
         "d8", ROOK + QUEEN - PAWN, "Q"},
        {"black to move: pawn takes a knight", variant_normal, "4k3/8/8/4p3/3N4/8/8/4K3 b - - 0 1", "e5",
         "d4", KNIGHT},
        {"wide board: rook takes a pawn defended by a knight", variant_capablanca,
         "5k4/10/4n5/10/3p6/10/10/3R1K4 w - - 0 1", "d1", "d4", PAWN - 475},
        {"wide board: undefended knight", variant_capablanca, "5k4/10/10/10/3n6/10/10/3R1K4 w - - 0 1", "d1",
         "d4", 275},
        {"a cannon recaptures over a screen", variant_xiangqi, "4k4/9/9/9/4c4/4P4/4p4/9/4R4/3K5 w - - 0 1",
         "e2", "e4", 200 - 950},
        {"a cannon without a screen does not", variant_xiangqi, "4k4/9/9/9/4c4/9/4p4/9/4R4/3K5 w - - 0 1",
         "e2", "e4", 200},
        {"a horse recaptures when its leg is free", variant_xiangqi,
         "3k5/9/9/9/3h5/9/4p4/9/4R4/3K5 w - - 0 1", "e2", "e4", 200 - 950},
        {"a blocked horse leg stops the recapture", variant_xiangqi,
         "3k5/9/9/9/3h5/3p5/4p4/9/4R4/3K5 w - - 0 1", "e2", "e4", 200},
    };
    for (const auto &c : cases) {
        prepared_game_t game = prepare(c.variant, c.fen);
        ASSERT_TRUE(game) << c.what;
        // Stays -1 when the case names no promotion; otherwise the first type whose symbol
        // contains the letter is used.
        int promotion = -1;
        if (c.promotion)
            for (int t = 0; t < game->pieces.piece_count; t++)
                if (game->pieces.piece_symbol[t].find(c.promotion[0]) != std::string::npos) {
                    promotion = t;
                    break;
                }
        const move_t move = capture_move(*game, c.from, c.to, promotion);
        // Taken before the call so that the second expectation can show that evaluating the
        // exchange left the position as it was.
        const uint64_t key = game->board.position_hash;
        EXPECT_EQ(static_exchange(*game, move), c.expected) << c.what;
        EXPECT_EQ(game->board.position_hash, key) << c.what << ": the game's position changed";
    }
}

// The exchange as the rules put it, slowly: the move played on a copy of the board, each piece
// near the square tested by its whole capture targets there, then the recaptures in value order.
template <class B> int exchange_by_the_rules(const game_t &game, move_t move) {
    const piece_table_t &pt = game.pieces;
    const int stm = game.board.side_to_move;
    int white_gain = 0;
    const int pickups = pickup_count(move), fields = pickups + drop_count(move);
    for (int i = 0; i < fields; i++) {
        const int value = pt.piece_value[field_type(move, i)];
        // Picking up a white piece or dropping a black one costs White, and the reverse gains. A
        // white pawn taking a knight sums to -100 + 320 + 100 = 320.
        white_gain += (i < pickups) == (field_side(move, i) == WHITE) ? -value : value;
    }
    const int gain0 = stm == WHITE ? white_gain : -white_gain;
    // If the moving piece is worth less than the gain, losing it still leaves a profit, so the
    // recaptures are not played out.
    if (pt.piece_value[move_piece(move)] < gain0) return gain0;
    board_t copy = game.board;
    apply_move<B>(copy, move);
    const int to = move_to(move);
    // Read from the copy after the move, so a piece that stood behind the mover on its line now
    // counts as an attacker.
    const B colour[2] = {bb_load<B>(copy.colour_bb[WHITE]), bb_load<B>(copy.colour_bb[BLACK])};
    const B occupied = colour[WHITE] | colour[BLACK];
    B attackers = 0;
    // The attackers are gathered once with this occupancy and are just removed afterwards, so a
    // piece uncovered by a later recapture does not join in. The capturing piece on the target
    // square is left out.
    bb_for_each(occupied & ~bb_square<B>(to), [&](int q) {
        const int side = bb_test(colour[WHITE], q) ? WHITE : BLACK;
        if (bb_test(attack_detail::capture_set(copy, side, bb_square<B>(q), occupied), to))
            attackers |= bb_square<B>(q);
    });
    // After a move flagged MOVE_KEEP_SIDE the same side goes on, so the first recapture is looked
    // for on that side.
    int side = (move & MOVE_KEEP_SIDE) ? stm : 1 - stm;
    if (!(attackers & colour[side])) return gain0;
    // gain[d] is the balance for the side about to capture if it takes the piece now on the
    // square. For the queen taking a pawn defended by a pawn it starts as 100 and 950 - 100 = 850.
    // The array has room for one recapture per square and the two starting entries.
    int gain[MAX_SQUARES + 2] = {gain0, pt.piece_value[copy.piece_on[to]] - gain0};
    int d = 1;
    for (;;) {
        int mover = -1;
        // Walks the types in value_order and uses up one attacker of the first type that has any;
        // among equals the lowest square goes first.
        for (int i = 0; i < pt.piece_count && mover < 0; i++) {
            const B these = attackers & colour[side] & bb_load<B>(copy.piece_bb[pt.value_order[i]]);
            if (!these) continue;
            mover = pt.value_order[i];
            attackers &= ~bb_square<B>(bb_lowest(these));
        }
        if (mover < 0) break;
        side = 1 - side;
        d++;
        // Counts on the piece that has just recaptured being taken in turn. In the queen example
        // this gives 100 - 850 = -750.
        gain[d] = pt.piece_value[mover] - gain[d - 1];
    }
    // Starting at d - 1 leaves out the last entry, which assumed a capture that no piece was left
    // to make. Going back, each side takes the better of stopping and capturing: the queen example
    // ends with -max(-100, 850) = -850.
    for (int i = d - 1; i >= 1; i--) gain[i - 1] = -std::max(-gain[i - 1], gain[i]);
    return gain[0];
}

// Every capture of random playouts in every variant: the exchange finds the same attackers as
// testing each piece's capture targets (lines looked up from the square, steppers reversed).
TEST(StaticExchange, AgreesWithTheRulesInRandomPlayouts) {
    // A fixed seed makes every run play the same games, so a failure can be repeated.
    std::mt19937 rng(5);
    for (const std::string &name : test_variant_names()) {
        game_ptr game = build_test_variant(name);
        ASSERT_TRUE(game) << name;
        for (int playout = 0; playout < 6; playout++) {
            // The empty text puts the start position back, so one game object serves all six
            // playouts.
            ASSERT_TRUE(set_position(*game, ""));
            for (int ply = 0; ply < 120; ply++) {
                ensure_history_room(*game, 1);
                move_list_t list;
                // Captures are compared over the generated list before the legality filter, so the
                // exchange is also tested on moves that would leave the mover in check.
                generate_moves(list, game->board, game->board.side_to_move);
                for (int i = 0; i < list.count; i++) {
                    const move_t move = list.moves[i];
                    if (!is_capture(move)) continue;
                    // The template needs the board word that matches the game: 128 bits for wide
                    // boards, 64 for the others.
                    const int expected = game->board.wide ? exchange_by_the_rules<u128>(*game, move)
                                                          : exchange_by_the_rules<uint64_t>(*game, move);
                    ASSERT_EQ(static_exchange(*game, move), expected) << name << ": " << position_text(*game);
                }
                // Reuses the same list, so it has to come after the comparisons. The move played
                // is drawn from legal moves alone, and a position without any ends the playout.
                generate_legal_moves(*game, list);
                if (list.count == 0) break;
                make_move(*game, list.moves[rng() % list.count]);
            }
        }
    }
}

} // namespace
