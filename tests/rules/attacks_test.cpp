// Check with one or several royal pieces, hoppers, two-stage and one-way leapers and the taboo rule
// on both board forms; capture targets for castling paths and the evaluation's attack maps.
#include <gtest/gtest.h>

#include <cctype>
#include <sstream>
#include <string>

#include "board/position.h"
#include "pieces/move_tables.h"
#include "pieces/movement.h"
#include "pieces/pieces_fixture.h"
#include "rules/attacks.h"

namespace {

// Squares of files fa..fb (letters) on ranks ra..rb (1-based).
u128 box(char fa, char fb, int ra, int rb) {
    u128 set = 0;
    for (int r = ra; r <= rb; r++)
        for (char f = fa; f <= fb; f++) set |= u128(1) << make_square(f - 'a', r - 1);
    return set;
}

u128 every_other_file(int ra, int rb) {
    u128 set = 0;
    for (char f : {'a', 'c', 'e', 'g', 'i'}) set |= box(f, f, ra, rb);
    return set;
}

// Xiangqi's horse, rook, cannon, king and pawns as the catalogue builds them.
game_ptr build_xiangqi(bool taboo) {
    game_ptr owner = fresh_board(9, 10);
    game_t *g = owner.get();
    const move_flags_t horse = parse_movement("leap ((0,1)+(1,1))&(2,1)"),
                       rook = parse_movement("slide (H,V)"), king = parse_movement("leap (0,1)"),
                       pawn = parse_movement("aleap (0,1)|(-1,0)|(1,0)"),
                       black_pawn = parse_movement("aleap (0,1)|(-1,0)|(1,0)");
    add_piece(g, horse, horse, 0, 0, "", "Horse", "H,h", "H");
    add_piece(g, rook, rook, 0, 0, "", "Rook", "R,r", "R");
    add_piece(g, parse_movement("slide (H,V)"), parse_movement("hop (H,V)"), 0, 0, "", "Cannon", "C,c", "C");
    add_piece(g, king, king, PF_ROYAL, 0, "", "King", "K,k", "K");
    add_piece(g, pawn, pawn, 0, 0, "", "Pawn", "P", " ");
    add_piece(g, black_pawn, black_pawn, 0, 0, "", "Pawn", ",p", " ");
    restrict_leaper(g, "K", box('d', 'f', 1, 3) | box('d', 'f', 8, 10));
    restrict_leaper(g, "P", every_other_file(1, 5) | box('a', 'i', 6, 10));
    restrict_leaper(g, "p", box('a', 'i', 1, 5) | every_other_file(6, 10));
    sort_pieces_by_value(g);
    build_super_mask();
    if (taboo) set_rule_flags(g, RULE_TABOO);
    return owner;
}

// King, cannon, a guard as screen and a piece that moves like a guard but captures like a knight,
// on a board of either form, with the taboo rule.
game_ptr build_cannon_board(int files, int ranks) {
    game_ptr owner = fresh_board(files, ranks);
    game_t *g = owner.get();
    const move_flags_t king = parse_movement("leap (0,1)|(1,1)"), guard = parse_movement("leap (1,1)");
    add_piece(g, king, king, PF_ROYAL, 0, "", "King", "K,k", "K");
    add_piece(g, parse_movement("slide (H,V)"), parse_movement("hop (H,V)"), 0, 0, "", "Cannon", "C,c", "C");
    add_piece(g, guard, guard, 0, 0, "", "Guard", "A,a", "A");
    add_piece(g, guard, parse_movement("leap (2,1)"), 0, 0, "", "Striker", "X,x", "X");
    sort_pieces_by_value(g);
    build_super_mask();
    set_rule_flags(g, RULE_TABOO);
    return owner;
}

// Pieces as letter and square ("Ke1 re8"): upper case White, lower case Black.
void set_position(game_t *g, const char *text) {
    clear_board(g->board);
    std::istringstream in(text);
    for (std::string tok; in >> tok;) {
        const int type = find_piece(g, tok.substr(0, 1).c_str());
        ASSERT_GE(type, 0) << tok;
        place_piece(g->board, type, std::isupper(static_cast<unsigned char>(tok[0])) ? WHITE : BLACK,
                    sq(tok.c_str() + 1));
    }
    ASSERT_TRUE(position_consistent(*g)) << text;
}

u128 attacks_by_any(const board_t &b, int side, u128 mask, u128 extra) {
    if (b.wide) return attacks_by<u128>(b, side, mask, extra);
    return attacks_by<uint64_t>(b, side, static_cast<uint64_t>(mask), static_cast<uint64_t>(extra));
}

u128 attack_map_any(const board_t &b, u128 mask, int side) {
    if (b.wide) return attack_map<u128>(b, mask, side);
    return attack_map<uint64_t>(b, static_cast<uint64_t>(mask), side);
}

TEST(Check, TwoRoyalPiecesAreInCheckOnlyWhenAllAreAttacked) {
    auto game = build_normal_chess();
    const struct {
        const char *position;
        bool in_check;
    } cases[] = {
        {"Ke1 re8 ka8", true},
        {"Ke1 Kh4 re8 ka8", false}, // the king on h4 is safe
        {"Ke1 Kh4 re8 rh8 ka8", true},
        {"Ke1 Kh4 Ph5 re8 rh8 ka8", false},
    };
    for (const auto &c : cases) {
        set_position(game.get(), c.position);
        EXPECT_EQ(in_check_test(game->board, WHITE), c.in_check) << c.position;
    }
}

TEST(Check, WithoutRoyalPiecesNoSideIsEverInCheck) {
    auto game = build_normal_chess();
    game->pieces.piece_flags[find_piece(game.get(), "K")] &= ~PF_ROYAL;
    set_rule_flags(game.get(), RULE_TABOO);
    for (const char *position : {"Ke1 re7 ke8", "Ke1 Qd2 ke8", "Ke1 ke2"}) {
        set_position(game.get(), position);
        EXPECT_FALSE(in_check_test(game->board, WHITE)) << position;
        EXPECT_FALSE(in_check_test(game->board, BLACK)) << position;
    }
}

enum variant_t { XIANGQI, XIANGQI_NO_TABOO, CANNON_8X8, CANNON_9X10 };

game_ptr build(variant_t v) {
    switch (v) {
    case XIANGQI:
        return build_xiangqi(true);
    case XIANGQI_NO_TABOO:
        return build_xiangqi(false);
    case CANNON_8X8:
        return build_cannon_board(8, 8);
    case CANNON_9X10:
        break;
    }
    return build_cannon_board(9, 10);
}

TEST(Check, HoppersLeapersAndTaboo) {
    const struct {
        variant_t variant;
        const char *position;
        int side;
        bool in_check;
    } cases[] = {
        // A cannon checks over exactly one screen of either colour, on both board forms.
        {CANNON_8X8, "Ke1 ce8 kd8", WHITE, false},
        {CANNON_8X8, "Ke1 Ae4 ce8 kd8", WHITE, true},
        {CANNON_8X8, "Ke1 ae4 ce8 kd8", WHITE, true},
        {CANNON_8X8, "Ke1 Ae4 ae6 ce8 kd8", WHITE, false},
        {CANNON_8X8, "Ke1 Ac1 ca1 kd8", WHITE, true},
        {CANNON_9X10, "Ke1 ce9 kd10", WHITE, false},
        {CANNON_9X10, "Ke1 Ae4 ce9 kd10", WHITE, true},
        {CANNON_9X10, "Ke1 Ae4 ae6 ce9 kd10", WHITE, false},
        // Captures use the capture descriptor's own leaper.
        {CANNON_8X8, "Ke1 xd3 kh8", WHITE, true},
        {CANNON_8X8, "Ke1 xd2 kh8", WHITE, false},
        {CANNON_9X10, "Ke1 xf3 kh8", WHITE, true},
        // Facing royal pieces on an open file attack each other under the taboo rule.
        {XIANGQI, "Ke1 ke10", WHITE, true},
        {XIANGQI, "Ke1 ke10", BLACK, true},
        {XIANGQI, "Ke1 He5 ke10", WHITE, false},
        {XIANGQI, "Kd1 ke10", WHITE, false},
        {XIANGQI_NO_TABOO, "Ke1 ke10", WHITE, false},
        {CANNON_8X8, "Ke1 ke8", WHITE, true},
        {CANNON_8X8, "Ke1 Ae4 ke8", WHITE, false},
        // The horse needs its orthogonal first square empty.
        {XIANGQI, "Ke1 hf3 kd10", WHITE, true},
        {XIANGQI, "Ke1 Rf2 hf3 kd10", WHITE, false},
        {XIANGQI, "Ke1 Re3 hf3 kd10", WHITE, true}, // a blocked leg towards other squares
        // One-way pawns attack towards the opponent only.
        {XIANGQI, "Ke2 pe3 kd10", WHITE, true},
        {XIANGQI, "Ke2 pe1 kd10", WHITE, false},
        {XIANGQI, "Kd1 Pe8 ke9", BLACK, true},
        {XIANGQI, "Kd1 Pe10 ke9", BLACK, false},
    };
    for (const auto &c : cases) {
        auto game = build(c.variant);
        set_position(game.get(), c.position);
        EXPECT_EQ(in_check_test(game->board, c.side), c.in_check) << c.variant << ": " << c.position;
    }
}

// A move is illegal when the mover is in check after it.
TEST(Check, TabooForbidsMovesThatLeaveTheKingsFacing) {
    const struct {
        const char *position, *piece, *from, *to;
        bool legal;
    } cases[] = {
        {"Ke1 kd10", "K", "e1", "d1", false}, // onto the open file of the other king
        {"Ke1 kd10", "K", "e1", "e2", true},      {"Ke1 Hd5 kd10", "K", "e1", "d1", true},
        {"Ke1 Re5 ke10", "R", "e5", "a5", false}, // leaving the file between the kings
        {"Ke1 Re5 ke10", "R", "e5", "e6", true},  {"Ke1 Re5 He6 ke10", "R", "e5", "a5", true},
    };
    for (const auto &c : cases) {
        auto game = build_xiangqi(true);
        prepare_history(*game, 4);
        set_position(game.get(), c.position);
        const int type = find_piece(game.get(), c.piece);
        make_move(*game, move_builder_t().pickup(type, WHITE, sq(c.from)).drop(type, WHITE, sq(c.to)).done());
        EXPECT_EQ(!in_check_test(game->board, WHITE), c.legal) << c.position << " " << c.from << c.to;
        unmake_move(*game);
    }
}

TEST(Attacks, PawnsAttackTheirCaptureSquaresOnly) {
    auto game = build_normal_chess();
    const u128 all = ~u128(0);
    set_position(game.get(), "Pe4 pe6");
    EXPECT_EQ(names_of(attacks_by_any(game->board, WHITE, all, 0)), "d5 f5");
    EXPECT_EQ(names_of(attacks_by_any(game->board, BLACK, all, 0)), "d5 f5");
    EXPECT_EQ(names_of(attack_map_any(game->board, all, WHITE)), "d5 f5");
    set_position(game.get(), "Ke1 Pe4 ke5");
    EXPECT_FALSE(in_check_test(game->board, BLACK));
    set_position(game.get(), "Ke1 Pe4 kd5");
    EXPECT_TRUE(in_check_test(game->board, BLACK));
}

// Castling passes its king path as extra occupancy: a slider reaches an empty path square.
TEST(Attacks, CastlingPathSquaresCountAsOccupied) {
    auto game = build_normal_chess();
    const u128 path = squares("e1 f1 g1");
    u128 candidates = 0;
    for (const char *s : {"e1", "f1", "g1"}) candidates |= move_tables.super_mask[sq(s)];
    const struct {
        const char *position;
        const char *with_path, *without_path;
    } cases[] = {
        {"Ke1 Rh1 rf8 ke8", "f1", ""},
        {"Ke1 Rh1 ba6 ke8", "f1", ""},
        {"Ke1 Rh1 nh3 ke8", "g1", "g1"}, // a leaper reaches empty squares anyway
        {"Ke1 Rh1 Bf4 rf8 ke8", "", ""},
        {"Ke1 Rh1 ra1 ke8", "e1", "e1"}, // the king's own square is part of the path
    };
    for (const auto &c : cases) {
        set_position(game.get(), c.position);
        EXPECT_EQ(names_of(attacks_by_any(game->board, BLACK, candidates, path) & path), c.with_path)
            << c.position;
        EXPECT_EQ(names_of(attacks_by_any(game->board, BLACK, candidates, 0) & path), c.without_path)
            << c.position;
    }
    // Pieces outside the mask are not examined.
    set_position(game.get(), "Ke1 Rh1 rf8 ke8");
    EXPECT_EQ(attacks_by_any(game->board, BLACK, squares("e8"), path) & path, 0u);
}

// The evaluation map: open lines up to and including the first piece, a hopper's run beyond its
// screen, steppers through empty squares; the quiet map keeps only empty move destinations.
TEST(Attacks, AttackAndQuietMaps) {
    const struct {
        variant_t variant;
        const char *map;
    } cannons[] = {{CANNON_8X8, "e1 e2 e3 h8"}, {CANNON_9X10, "e1 e2 e3 h8 i8"}};
    for (const auto &c : cannons) {
        auto game = build(c.variant);
        set_position(game.get(), "Ke1 Ae4 ce8 ka6 Ag8");
        EXPECT_EQ(names_of(attack_map_any(game->board, squares("e8"), BLACK)), c.map) << c.variant;
    }
    auto game = build_normal_chess();
    set_position(game.get(), "Ra1 Pa3 Nb1 pb4");
    const u128 all = ~u128(0);
    EXPECT_EQ(names_of(attack_map_any(game->board, all, WHITE)), "b1 a2 d2 a3 c3 b4");
    EXPECT_EQ(names_of(quiet_map<uint64_t>(game->board, ~uint64_t(0), WHITE)), "a2 d2 c3 a4");
    // The double step counts from the pawn's special zone only.
    set_position(game.get(), "Pe2 Pd3");
    EXPECT_EQ(names_of(quiet_map<uint64_t>(game->board, ~uint64_t(0), WHITE)), "e3 d4 e4");
}

} // namespace

namespace {

// One-way and unmasked two-stage leapers reach squares that no single leaper table shows; the
// check test must still find them as attackers once the variant's super mask is complete.
TEST(Attacks, OneWayAndTwoStageLeapersGiveCheck) {
    struct {
        const char *movement;
        const char *attacker, *king;
    } cases[] = {
        {"aleap (1,2)", "a1", "b3"},
        {"leap ((0,1)+(1,1))", "d4", "e6"},
    };
    for (const auto &c : cases) {
        game_ptr owner = fresh_board(8, 8);
        game_t *g = owner.get();
        const move_flags_t king = parse_movement("leap (0,1)|(1,1)"), piece = parse_movement(c.movement);
        add_piece(g, king, king, PF_ROYAL, 0, "", "King", "K,k", "K");
        add_piece(g, piece, piece, 0, 0, "", "Odd", "O,o", "O");
        sort_pieces_by_value(g);
        build_super_mask(g->pieces);
        place_piece(g->board, 0, BLACK, sq(c.king));
        place_piece(g->board, 0, WHITE, sq("h1"));
        place_piece(g->board, 1, WHITE, sq(c.attacker));
        EXPECT_TRUE(in_check_test(g->board, BLACK)) << c.movement;
        EXPECT_FALSE(in_check_test(g->board, WHITE)) << c.movement;
    }
}

} // namespace

// Stepper reach walks each direction square by square with bb_step, from every piece alone, on
// boards of both forms and of the extreme widths: the same set as the whole-set form.
template <class B> B stepper_reach_by_squares(B from, uint32_t step_word, B stop) {
    B result = 0;
    bb_for_each(from, [&](int q) {
        for (int d = 0; d < 8; d++) {
            B x = bb_square<B>(q);
            for (int k = step_count(step_word, d); k > 0; k--) {
                x = bb_step(x, d) & board_mask<B>();
                result |= x;
                if (!x || (x & stop)) break;
            }
        }
    });
    return result;
}

template <class B> void expect_stepper_reach_agrees(uint64_t &seed) {
    auto next = [&seed] {
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        return seed >> 16;
    };
    for (int trial = 0; trial < 400; trial++) {
        B from = 0, stop = 0;
        for (int s = 0; s < geometry.square_count; s++) {
            if (next() % 8 == 0) from |= bb_square<B>(s);
            if (next() % 3 == 0) stop |= bb_square<B>(s);
        }
        const uint32_t step_word = static_cast<uint32_t>(next()) & 0xFFFFFF;
        EXPECT_EQ(attack_detail::stepper_reach(from, step_word, stop),
                  stepper_reach_by_squares(from, step_word, stop))
            << geometry.board_files << "x" << geometry.board_ranks << " step word " << step_word;
    }
}

TEST(Attacks, StepperReachAgreesWithSteppingSquareBySquare) {
    uint64_t seed = 1;
    for (const auto &[files, ranks] :
         {std::pair{8, 8}, {10, 8}, {16, 8}, {9, 10}, {1, 16}, {16, 1}, {2, 7}}) {
        auto game = fresh_board(files, ranks);
        if (game->board.wide)
            expect_stepper_reach_agrees<u128>(seed);
        else
            expect_stepper_reach_agrees<uint64_t>(seed);
    }
}
