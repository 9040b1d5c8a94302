// Make and unmake of every kind of move on both board widths, the fifty-move and repetition
// counters, history growth, and that making and unmaking never allocates.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include "allocation_counter.h"
#include "board/geometry.h"
#include "board/position.h"

namespace {

// These values index the piece tables, so their order must match the arrays in fill_piece_table
// and the letter string "NBRQKP" in type_of. Pawns have one type per side: 'P' is found at index
// 5, WHITE_PAWN, and BLACK_PAWN follows as 6.
enum { KNIGHT, BISHOP, ROOK, QUEEN, KING, WHITE_PAWN, BLACK_PAWN };

// Orthodox-like piece types with distinct values and square-dependent piece-square entries, so
// that every sum the position keeps changes visibly with each move.
void fill_piece_table(piece_table_t &pt) {
    const char *names[] = {"Knight", "Bishop", "Rook", "Queen", "King", "Pawn", "Pawn"};
    const char *notation[] = {"N", "B", "R", "Q", "K", "P", "P"};
    const int16_t values[] = {300, 320, 500, 900, 4000, 100, 100};
    pt.piece_count = 7;
    for (int t = 0; t < 7; t++) {
        pt.piece_name[t] = names[t];
        pt.piece_notation[t] = notation[t];
        pt.piece_value[t] = values[t];
        // The entries lie between -20 and 20. A white knight gets -20 on square 0 and -13 on
        // square 1, a black one -15 on square 0, so a wrong square, type or side usually shows up
        // in psq_sum.
        for (int side = 0; side < 2; side++)
            for (int q = 0; q < MAX_SQUARES; q++)
                pt.piece_square_table[psq_index(t, side, q)] =
                    static_cast<int16_t>((q * 7 + t * 13 + side * 5) % 41 - 20);
    }
    pt.piece_flags[KING] = PF_ROYAL | PF_CASTLE;
    // Both pawn types carry the irreversible flag, which lets a pawn move reset the fifty-move
    // counter even when the move itself has no "!".
    pt.piece_flags[WHITE_PAWN] = pt.piece_flags[BLACK_PAWN] = PF_IRREVERSIBLE | PF_SET_EP | PF_TAKE_EP;
    pt.pawn_type[WHITE] = WHITE_PAWN;
    pt.pawn_type[BLACK] = BLACK_PAWN;
}

// The rank is read as a number, so two-digit ranks work. "e2" becomes file 4, rank 1. The result
// depends on the current geometry, so set_geometry must run first.
int sq(const std::string &name) { return make_square(name[0] - 'a', std::stoi(name.substr(1)) - 1); }

// Letters as in position text: upper case white, lower case black; 'p' is the black pawn type.
int type_of(char letter) {
    if (letter == 'p') return BLACK_PAWN;
    // 'P' lands here and gives 5. A letter outside the string gives -1, which is no valid type, so
    // move texts must stick to these letters.
    return static_cast<int>(std::string("NBRQKP").find(static_cast<char>(std::toupper(letter))));
}
int side_of(char letter) { return std::islower(static_cast<unsigned char>(letter)) ? BLACK : WHITE; }

// One move as tokens: "-Pe2" lifts a white pawn from e2, "+Pe4" puts one on e4, "@N" takes a white
// knight from the hand, "!" irreversible, "^" double step, "=" keep side. No tokens: the null move.
move_t parse_move(const std::string &text) {
    move_builder_t b;
    move_t flags = 0;
    // -1 means that no "@" token was seen. The letter is kept until the loop ends, so "@N" may
    // stand anywhere in the text; a second "@" would replace the first.
    int held = -1;
    std::istringstream in(text);
    for (std::string tok; in >> tok;) {
        if (tok == "!")
            flags |= MOVE_IRREVERSIBLE;
        else if (tok == "^")
            flags |= MOVE_DOUBLE_STEP;
        else if (tok == "=")
            flags |= MOVE_KEEP_SIDE;
        else if (tok[0] == '@')
            held = tok[1];
        else if (tok[0] == '-')
            b.pickup(type_of(tok[1]), side_of(tok[1]), sq(tok.substr(2)));
        else
            b.drop(type_of(tok[1]), side_of(tok[1]), sq(tok.substr(2)));
    }
    if (held >= 0) b.holding(type_of(static_cast<char>(held)), side_of(static_cast<char>(held)), -1);
    return b.flags(flags).done();
}

std::vector<move_t> parse_moves(const std::string &text) {
    std::vector<move_t> moves;
    size_t start = 0;
    for (size_t end; (end = text.find(';', start)) != std::string::npos; start = end + 1)
        moves.push_back(parse_move(text.substr(start, end - start)));
    // The part after the last semicolon is always added, so n semicolons give n + 1 moves and an
    // empty text gives one null move rather than an empty list.
    moves.push_back(parse_move(text.substr(start)));
    return moves;
}

// Each test gets a fresh game but must call set_up itself, since the board size is an argument.
class PositionTest : public testing::Test {
  protected:
    game_t game;

    // White: Ke1 Ra1 Rh1 Nb1 Pe2 Pd5 Pb7, a knight and a king in hand. Black: Ke8 Rh8 Ng8 Pe5,
    // which has just stepped from e7, so e6 is the en-passant square. Fifty-move counter 7.
    void set_up(int files, int ranks) {
        // The geometry comes first because sq() and geometry.wide, both used below, depend on it.
        set_geometry(files, ranks);
        init_hash_keys();
        fill_piece_table(game.pieces);
        game.board.pieces = &game.pieces;
        game.board.wide = geometry.wide;
        game.board.has_holdings = true;
        // Sixteen entries are ample for the move table, whose longest case makes two moves, so
        // those tests need no ensure_history_room.
        prepare_history(game, 16);
        // The board is cleared before the pieces go on. The piece table pointer, the width and
        // has_holdings set above survive the clearing, as ClearBoardKeepsRulesAndZones checks.
        clear_board(game);
        std::istringstream in("Ke1 Ra1 Rh1 Nb1 Pe2 Pd5 Pb7 ke8 rh8 ng8 pe5");
        for (std::string tok; in >> tok;)
            place_piece(game.board, type_of(tok[0]), side_of(tok[0]), sq(tok.substr(1)));
        // The pawns on b7, d5 and e5 are left out because they have already advanced; the pawn on
        // e2 still counts as unmoved.
        for (const char *name : {"e1", "a1", "h1", "b1", "e2", "e8", "h8", "g8"})
            game.board.unmoved_bb |= bb_slot_t(1) << sq(name);
        game.board.ep_square = static_cast<uint8_t>(sq("e6"));
        game.board.ep_victim = static_cast<uint8_t>(sq("e5"));
        game.board.holdings[KNIGHT][WHITE] = 1;
        game.board.holdings[KING][WHITE] = 1;
        // Counters are indexed by the low 16 bits of the hash, so this has to follow the placing
        // of the pieces. The starting position counts as having occurred once.
        game.repetition_count[game.board.position_hash & 0xFFFF] = 1;
        game.fifty_history[0] = 7;
        ASSERT_TRUE(position_consistent(game));
    }
};

bool occupied(const board_t &b, int q) { return ((b.colour_bb[0] | b.colour_bb[1]) >> q) & 1; }

// Every field of the position, except piece_on of empty squares and in_check.
void expect_same_board(const board_t &want, const board_t &got) {
    for (int s = 0; s < 2; s++) {
        EXPECT_TRUE(want.colour_bb[s] == got.colour_bb[s]) << "colour " << s;
        EXPECT_TRUE(want.drop_zone[s] == got.drop_zone[s]) << "drop zone " << s;
        EXPECT_EQ(want.material[s], got.material[s]) << "material " << s;
        EXPECT_EQ(want.castled[s], got.castled[s]) << "castled " << s;
    }
    EXPECT_TRUE(want.royal_bb == got.royal_bb);
    EXPECT_TRUE(want.unmoved_bb == got.unmoved_bb);
    for (int t = 0; t < MAX_PIECE_TYPES; t++)
        EXPECT_TRUE(want.piece_bb[t] == got.piece_bb[t]) << "type " << t;
    for (int q = 0; q < MAX_SQUARES; q++) {
        // piece_on has a meaning only together with the colour sets. These were compared above, so
        // looking at the occupancy of one board is enough.
        if (!occupied(want, q)) continue;
        EXPECT_EQ(want.piece_on[q], got.piece_on[q]) << "square " << q;
    }
    EXPECT_EQ(0, std::memcmp(want.holdings, got.holdings, sizeof want.holdings));
    EXPECT_EQ(want.wide, got.wide);
    EXPECT_EQ(want.ep_square, got.ep_square);
    EXPECT_EQ(want.ep_victim, got.ep_victim);
    EXPECT_EQ(want.has_holdings, got.has_holdings);
    EXPECT_EQ(want.pieces, got.pieces);
    EXPECT_EQ(want.psq_sum, got.psq_sum);
    EXPECT_EQ(want.position_hash, got.position_hash);
    EXPECT_EQ(want.pawn_hash, got.pawn_hash);
    EXPECT_EQ(want.side_to_move, got.side_to_move);
    EXPECT_EQ(want.rule_flags, got.rule_flags);
}

// The name is turned into a square at the time of the call, so the same check works on both board
// widths.
bool has(bb_slot_t set, const char *name) { return (set >> sq(name)) & 1; }

struct make_case {
    const char *name;
    const char *moves; // moves separated by ';', made in order
    int fifty;         // fifty-move counter after the last move (7 before the first)
    // Checks the position after the last move against the set-up position.
    void (*check)(const board_t &start, const board_t &now);
};

// Counters start from 7: a reversible move gives 8, while a capture, a pawn move or the
// irreversible flag gives 0. The lambdas capture nothing and so convert to plain function
// pointers.
const make_case make_cases[] = {
    {"quiet", "-Nb1 +Nc3", 8,
     [](const board_t &, const board_t &b) {
         EXPECT_FALSE(has(b.unmoved_bb, "b1"));
         EXPECT_EQ(b.piece_on[sq("c3")], KNIGHT);
         EXPECT_EQ(b.ep_square, 0);
         EXPECT_EQ(b.side_to_move, BLACK);
     }},
    {"capture", "-Rh1 -rh8 +Rh8", 0,
     [](const board_t &start, const board_t &b) {
         // The bit on h8 belonged to the captured rook. If it stayed set, the white rook that
         // arrives there would pass for an unmoved piece.
         EXPECT_FALSE(has(b.unmoved_bb, "h8"));
         EXPECT_FALSE(has(b.unmoved_bb, "h1"));
         EXPECT_FALSE(has(b.colour_bb[BLACK], "h8"));
         EXPECT_EQ(b.material[BLACK], start.material[BLACK] - 500);
         EXPECT_EQ(b.material[WHITE], start.material[WHITE]);
     }},
    {"promotion (resets the counter without the flag)", "-Pb7 +Qb8", 0,
     [](const board_t &start, const board_t &b) {
         // The queen's 900 replaces the pawn's 100, a gain of 800.
         EXPECT_EQ(b.material[WHITE], start.material[WHITE] + 800);
         // The pawn's key leaves the pawn hash and the queen adds none, because that hash covers
         // pawns alone.
         EXPECT_EQ(b.pawn_hash, start.pawn_hash ^ key_of(WHITE_PAWN, WHITE, sq("b7")));
         EXPECT_TRUE(has(b.piece_bb[QUEEN], "b8"));
     }},
    {"en passant", "-Pd5 -pe5 +Pe6 !", 0,
     [](const board_t &start, const board_t &b) {
         // The victim stands on e5, not on the arrival square e6, so the move has to lift it
         // explicitly.
         EXPECT_FALSE(has(b.colour_bb[BLACK], "e5"));
         EXPECT_TRUE(has(b.piece_bb[WHITE_PAWN], "e6"));
         EXPECT_EQ(b.material[BLACK], start.material[BLACK] - 100);
         EXPECT_EQ(b.ep_square, 0);
     }},
    {"double step", "-Pe2 +Pe4 ! ^", 0,
     [](const board_t &, const board_t &b) {
         // ep_square is the square passed over and ep_victim the one where the pawn now stands.
         EXPECT_EQ(b.ep_square, sq("e3"));
         EXPECT_EQ(b.ep_victim, sq("e4"));
         if (!b.wide) {
             // On the narrow board a square is file + 8 * rank: e3 is 4 + 16 = 20 and e4 is 4 + 24
             // = 28.
             EXPECT_EQ(b.ep_square, 20);
             EXPECT_EQ(b.ep_victim, 28);
         }
     }},
    {"double step and reply", "-Pe2 +Pe4 ! ^; -ng8 +nf6", 1,
     [](const board_t &, const board_t &b) {
         // The right to capture en passant lasts for one reply. The counter goes from 7 to 0 with
         // the double step, then to 1.
         EXPECT_EQ(b.ep_square, 0);
         EXPECT_EQ(b.side_to_move, WHITE);
     }},
    {"castling", "-Ke1 -Rh1 +Kg1 +Rf1 !", 0,
     [](const board_t &, const board_t &b) {
         // No token marks castling: the king and rook moving together are enough. The reversible
         // case below shows that the irreversible flag plays no part in it.
         EXPECT_EQ(b.castled[WHITE], 1);
         EXPECT_EQ(b.castled[BLACK], 0);
         EXPECT_TRUE(has(b.royal_bb, "g1"));
         EXPECT_FALSE(has(b.royal_bb, "e1"));
         EXPECT_FALSE(has(b.unmoved_bb, "e1") || has(b.unmoved_bb, "h1"));
     }},
    {"castling, reversible", "-Ke1 -Rh1 +Kg1 +Rf1", 8,
     [](const board_t &, const board_t &b) { EXPECT_EQ(b.castled[WHITE], 1); }},
    {"drop", "+Nd4 @N", 8,
     [](const board_t &start, const board_t &b) {
         EXPECT_EQ(b.holdings[KNIGHT][WHITE], 0);
         // Pieces in hand are not part of the material, so dropping the knight adds its full 300.
         EXPECT_EQ(b.material[WHITE], start.material[WHITE] + 300);
         EXPECT_FALSE(has(b.unmoved_bb, "d4"));
         EXPECT_TRUE(b.royal_bb == start.royal_bb);
     }},
    {"royal drop", "+Kd3 @K", 8,
     [](const board_t &start, const board_t &b) {
         EXPECT_EQ(b.holdings[KING][WHITE], 0);
         // The dropped king joins the one on e1, so White now has two royal pieces.
         EXPECT_TRUE(b.royal_bb == (start.royal_bb | bb_slot_t(1) << sq("d3")));
     }},
    {"null move", "", 8,
     [](const board_t &start, const board_t &b) {
         EXPECT_EQ(b.side_to_move, BLACK);
         // Only the side key changes although the en-passant square is cleared, so that square is
         // not part of the hash.
         EXPECT_EQ(b.position_hash, start.position_hash ^ side_key);
         EXPECT_EQ(b.ep_square, 0);
         EXPECT_TRUE(b.colour_bb[WHITE] == start.colour_bb[WHITE] && b.unmoved_bb == start.unmoved_bb);
         EXPECT_EQ(b.psq_sum, start.psq_sum);
     }},
    {"keep side", "-Nb1 +Nc3 =", 8,
     [](const board_t &start, const board_t &b) {
         EXPECT_EQ(b.side_to_move, WHITE);
         // The side key is absent because White stays on move; the two knight keys are the whole
         // difference.
         EXPECT_EQ(b.position_hash,
                   start.position_hash ^ key_of(KNIGHT, WHITE, sq("b1")) ^ key_of(KNIGHT, WHITE, sq("c3")));
     }},
};

TEST_F(PositionTest, MakeAndUnmakeRestoreEveryKindOfMove) {
    const int sizes[][2] = {{8, 8}, {10, 8}};
    for (const auto &size : sizes)
        for (const make_case &c : make_cases) {
            SCOPED_TRACE(std::string(c.name) + (size[0] == 8 ? " on 8x8" : " on 10x8"));
            set_up(size[0], size[1]);
            const board_t start = game.board;
            // A copy of the whole table, so that a counter changed at a wrong index is noticed
            // too.
            const std::vector<uint8_t> counts = game.repetition_count;
            // Used as a stack: each board is saved before its move and compared in reverse order
            // as the moves are taken back.
            std::vector<board_t> before;
            for (move_t m : parse_moves(c.moves)) {
                before.push_back(game.board);
                // Set to true on purpose, so that the check after make_move proves the flag is
                // cleared and not merely left false.
                game.board.in_check = true;
                make_move(game, m);
                EXPECT_FALSE(game.board.in_check);
                // No case returns to an earlier position, so each position reached has been seen
                // exactly once.
                EXPECT_EQ(game.repetition_count[game.board.position_hash & 0xFFFF], 1);
                ASSERT_TRUE(position_consistent(game));
            }
            // The entry at history_length belongs to the current position; entry 0 holds the
            // starting value.
            EXPECT_EQ(game.fifty_history[game.history_length], c.fifty);
            c.check(start, game.board);
            while (!before.empty()) {
                unmake_move(game);
                ASSERT_TRUE(position_consistent(game));
                expect_same_board(before.back(), game.board);
                before.pop_back();
            }
            EXPECT_EQ(game.history_length, 0);
            EXPECT_TRUE(game.repetition_count == counts);
        }
}

TEST_F(PositionTest, HoldingFieldIgnoredWithoutHoldings) {
    set_up(8, 8);
    game.board.has_holdings = false;
    make_move(game, parse_move("+Nd4 @N"));
    // The move names a knight from the hand, but with has_holdings off it is neither taken out
    // here nor given back by unmake_move, so the count stays 1.
    EXPECT_EQ(game.board.holdings[KNIGHT][WHITE], 1);
    unmake_move(game);
    EXPECT_EQ(game.board.holdings[KNIGHT][WHITE], 1);
}

TEST_F(PositionTest, ClearBoardKeepsRulesAndZones) {
    set_up(10, 8);
    game.board.rule_flags = RULE_TABOO;
    game.board.drop_zone[BLACK] = 0xF0;
    game.board.castled[WHITE] = 1;
    game.board.side_to_move = BLACK;
    clear_board(game);
    const board_t &b = game.board;
    EXPECT_TRUE(b.colour_bb[WHITE] == 0 && b.piece_bb[KING] == 0 && b.royal_bb == 0 && b.unmoved_bb == 0);
    // An empty board with White to move hashes to 0, since the side key is mixed in when Black is
    // to move.
    EXPECT_TRUE(b.position_hash == 0 && b.material[WHITE] == 0 && b.psq_sum == 0 &&
                b.holdings[KNIGHT][WHITE] == 0);
    EXPECT_TRUE(b.ep_square == 0 && b.castled[WHITE] == 0 && b.side_to_move == WHITE);
    EXPECT_TRUE(b.pieces == &game.pieces && b.rule_flags == RULE_TABOO && b.wide && b.has_holdings);
    EXPECT_TRUE(b.drop_zone[BLACK] == 0xF0);
}

TEST_F(PositionTest, ConsistencyCheckCatchesBrokenPositions) {
    set_up(8, 8);
    const board_t good = game.board;
    // Each entry damages one field and leaves the rest intact. Among them are a square held by
    // both colours, one held by two piece types, and bit 100, which lies outside an 8x8 board.
    void (*breakages[])(board_t &) = {
        [](board_t &b) { b.material[BLACK] += 1; },
        [](board_t &b) { b.psq_sum -= 1; },
        [](board_t &b) { b.position_hash ^= side_key; },
        [](board_t &b) { b.pawn_hash ^= 1; },
        [](board_t &b) { b.royal_bb ^= 1; },
        [](board_t &b) { b.piece_on[sq("b1")] = BISHOP; },
        [](board_t &b) { b.colour_bb[BLACK] |= bb_slot_t(1) << sq("e1"); },
        [](board_t &b) { b.piece_bb[QUEEN] |= bb_slot_t(1) << sq("e1"); },
        [](board_t &b) { b.piece_bb[ROOK] ^= bb_slot_t(1) << sq("a1"); },
        [](board_t &b) { b.colour_bb[WHITE] |= bb_slot_t(1) << 100; },
    };
    for (auto breakage : breakages) {
        // Restoring the good board first keeps the damage from adding up, so each failure is due
        // to one breakage.
        game.board = good;
        breakage(game.board);
        EXPECT_FALSE(position_consistent(game));
    }
}

TEST_F(PositionTest, FiftyCounterSaturates) {
    set_up(8, 8);
    // The first move reaches 255 and the second must stay there; a byte that went on counting
    // would wrap to 0 and lose the fifty-move draw.
    game.fifty_history[0] = 254;
    make_move(game, parse_move("-Nb1 +Nc3"));
    make_move(game, parse_move("-ng8 +nf6"));
    EXPECT_EQ(game.fifty_history[1], 255);
    EXPECT_EQ(game.fifty_history[2], 255);
}

TEST_F(PositionTest, RepetitionCountersNeverWrap) {
    set_up(8, 8);
    const move_t move = parse_move("-Nb1 +Nc3");
    // The hash after the move is worked out in advance, so that its counter can be preset before
    // the move is made.
    const uint64_t after = game.board.position_hash ^ side_key ^ key_of(KNIGHT, WHITE, sq("b1")) ^
                           key_of(KNIGHT, WHITE, sq("c3"));
    // A reference into the table, so the checks below see what make_move and unmake_move write to
    // it.
    uint8_t &counter = game.repetition_count[after & 0xFFFF];

    // Exact below 255.
    counter = 253;
    make_move(game, move);
    EXPECT_EQ(counter, 254);
    unmake_move(game);
    EXPECT_EQ(counter, 253);

    // Once saturated a counter stays at 255: it may over-count but never hides a repetition.
    counter = 254;
    make_move(game, move);
    EXPECT_EQ(counter, 255);
    make_move(game, parse_move("-ng8 +nf6"));
    unmake_move(game);
    // This takes back the knight move itself. At 255 the true count is no longer known, so the
    // counter is not lowered.
    unmake_move(game);
    EXPECT_EQ(counter, 255);
    make_move(game, move);
    EXPECT_EQ(counter, 255);

    // An emptied counter does not wrap on unmake.
    counter = 0;
    // Takes back the last move made above. Subtracting from 0 would give 255 in a byte and report
    // repetitions that never happened.
    unmake_move(game);
    EXPECT_EQ(counter, 0);
}

TEST_F(PositionTest, HistoryGrowsAndKeepsContents) {
    set_up(8, 8);
    prepare_history(game, 3);
    game.repetition_count[game.board.position_hash & 0xFFFF] = 1;
    game.fifty_history[0] = 7;
    // Three entries leave room for two moves, because the first one belongs to the current
    // position.
    EXPECT_EQ(history_room(game), 2);
    make_move(game, parse_move("-Nb1 +Nc3"));
    make_move(game, parse_move("-ng8 +nf6"));
    EXPECT_EQ(history_room(game), 0);
    const board_t after_two = game.board;
    const std::vector<uint8_t> counts = game.repetition_count;

    // An unchanged data pointer shows that the vector was not reallocated.
    const move_t *data = game.move_history.data();
    ensure_history_room(game, 0);
    EXPECT_EQ(game.move_history.data(), data) << "no growth when the room suffices";

    ensure_history_room(game, 10);
    EXPECT_GE(history_room(game), 10);
    for (const size_t size :
         {game.move_history.size(), game.hash_history.size(), game.unmoved_history.size(),
          game.ep_history.size(), game.ep_victim_history.size(), game.castled_history.size(),
          game.fifty_history.size(), game.check_history.size()})
        EXPECT_EQ(size, static_cast<size_t>(game.history_capacity));
    // The start value 7 plus two reversible moves gives 9, so the old entries were carried over
    // into the larger arrays.
    EXPECT_EQ(game.fifty_history[2], 9);
    EXPECT_TRUE(game.repetition_count == counts);

    const std::vector<move_t> cycle = parse_moves("-Nc3 +Nb1; -nf6 +ng8; -Nb1 +Nc3; -ng8 +nf6");
    // Four moves bring both knights back to where they began, so ten moves are two full rounds and
    // a half, ending with both at home. They use all the room asked for above.
    for (int i = 0; i < 10; i++) make_move(game, cycle[i % 4]);
    for (int i = 0; i < 10; i++) unmake_move(game);
    expect_same_board(after_two, game.board);
    // These two moves were made before the growth, so the en-passant square and the unmoved bits
    // come back from entries copied out of the old arrays.
    unmake_move(game);
    unmake_move(game);
    EXPECT_EQ(game.board.ep_square, sq("e6"));
    EXPECT_TRUE(has(game.board.unmoved_bb, "b1") && has(game.board.unmoved_bb, "g8"));
}

TEST_F(PositionTest, MakeAndUnmakeDoNotAllocate) {
    for (const bool wide : {false, true}) {
        set_up(wide ? 10 : 8, 8);
        std::vector<move_t> moves;
        for (const make_case &c : make_cases)
            for (move_t m : parse_moves(c.moves)) moves.push_back(m);
        // Taken after set_up and after the move list is filled, since both may allocate; from here
        // on the count must not change.
        const long allocations = allocation_count();
        for (int round = 0; round < 100; round++)
            for (move_t m : moves) {
                // Each move is taken back at once, so all of them start from the set-up position,
                // even Black's reply from the two-move case. That does no harm, as the allocation
                // count is all that is compared.
                make_move(game, m);
                unmake_move(game);
            }
        EXPECT_EQ(allocation_count(), allocations) << (wide ? "wide" : "narrow");
    }
}

} // namespace
