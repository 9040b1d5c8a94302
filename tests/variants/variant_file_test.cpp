// The variant file reader: finding a variant by name, zones and their square numbering, rules and
// piece keywords, accepted and refused boards, lines that cannot be used, the sample file shipped
// with the engine, and mutated files.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <sys/stat.h>

#include "board/position.h"
#include "pieces/movement.h"
#include "rules/perft.h"
#include "text/fen.h"
#include "variants/betza.h"
#include "variants/variant_file.h"
#include "variants/variants_fixture.h"

namespace {

std::string read_file(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(VariantFile, NameIsFoundAsSubstring) {
    const struct {
        const char *asked;
        const char *first_piece;
        int files;
    } cases[] = {{"Shogi", "Gold", 8}, {"Mini", "Gold", 8}, {"", "Gold", 8}, {"i Sh", "Gold", 8}};
    for (const auto &c : cases) {
        game_ptr game = build_from_file(test_data("variants/names.txt"), c.asked);
        ASSERT_TRUE(game) << c.asked;
        EXPECT_EQ(game->pieces.piece_name[0], c.first_piece) << c.asked;
        EXPECT_EQ(geometry.board_files, c.files) << c.asked;
        EXPECT_EQ(game->variant_name, c.asked);
    }
    // The next "Variant:" line ends the variant: Mini Shogi does not get Shogi's king.
    EXPECT_EQ(build_from_file(test_data("variants/names.txt"), "Mini")->pieces.piece_count, 1);

    std::string messages;
    EXPECT_FALSE(build_from_file(test_data("variants/names.txt"), "Chess", &messages));
    EXPECT_NE(messages.find("no variant named 'Chess'"), std::string::npos) << messages;
    EXPECT_FALSE(build_from_file(test_data("variants/missing.txt"), "Shogi", &messages));
    EXPECT_NE(messages.find("cannot open"), std::string::npos) << messages;
}

TEST(VariantFile, ScanListsNamesAndKeepsThemForAnUnreadableFile) {
    scan_variant_names(test_data("variants/names.txt"));
    EXPECT_EQ(variant_file_state.names, (std::vector<std::string>{"Mini Shogi", "Shogi"}));
    scan_variant_names(test_data("variants/missing.txt"));
    EXPECT_EQ(variant_file_state.names.size(), 2u);
    testing::internal::CaptureStderr();
    scan_variant_names(test_data("variants/faults.txt"));
    const std::string messages = testing::internal::GetCapturedStderr();
    EXPECT_EQ(variant_file_state.names, (std::vector<std::string>{"Faults", "Late board", "Many zones"}));
    EXPECT_NE(messages.find("faults.txt:4: line longer than 4095 characters, line skipped"),
              std::string::npos);
}

TEST(VariantFile, ZoneReferenceIsTheFirstZoneThatPrefixesIt) {
    game_ptr game = build_from_file(test_data("variants/zones.txt"), "Prefix");
    ASSERT_TRUE(game);
    EXPECT_EQ(names_of(game->pieces.promotion_zone[0]), "a1"); // "rank" captures "rank8"
}

// Ranks count from 1 on the 8x8 board and from 0 on larger boards; squares off the board are dropped.
// Square names below are the geometry's, which count ranks from 1 on every board.
TEST(VariantFile, ZoneSquareNumberingFollowsTheBoard) {
    const struct {
        const char *variant;
        const char *eighth, *seventh;
    } cases[] = {{"Numbering 8x8", "a8 b8", "a7"}, {"Numbering 10x8", "", "a8"}};
    for (const auto &c : cases) {
        game_ptr game = build_from_file(test_data("variants/zones.txt"), c.variant);
        ASSERT_TRUE(game) << c.variant;
        const piece_table_t &p = game->pieces;
        EXPECT_EQ(names_of(p.promotion_zone[0]), c.eighth) << c.variant;
        EXPECT_EQ(names_of(p.special_zone[0]), c.seventh) << c.variant;
        EXPECT_EQ(names_of(p.promotion_zone[1]), "") << c.variant;
    }
}

TEST(VariantFile, RulesFlagsValuesAndCaptureDefaults) {
    std::string messages;
    game_ptr game = build_from_file(test_data("variants/rules.txt"), "Rules", &messages);
    ASSERT_TRUE(game);
    EXPECT_EQ(game->checkmate_score, 16000);
    EXPECT_EQ(game->stalemate_score, -16000);
    EXPECT_EQ(game->repetition_score, 16000) << "words are tested in the order loss, win, draw, illegal";
    EXPECT_EQ(game->loneking_score, -16001);
    EXPECT_EQ(game->board.rule_flags, RULE_TABOO);

    const piece_table_t &p = game->pieces;
    ASSERT_EQ(p.piece_count, 4);
    EXPECT_EQ(p.capture_flags[0], p.move_flags[0]) << "no Capture line: captures as it moves";
    EXPECT_NE(p.move_flags[0], 0u);
    EXPECT_EQ(p.move_flags[1], 0u) << "Capture but no Move: no quiet moves";
    EXPECT_EQ(p.capture_flags[1], parse_movement("leap (2,1)"));
    EXPECT_EQ(p.piece_flags[2], PF_ROYAL | PF_CASTLE | PF_SET_EP | PF_TAKE_EP);
    EXPECT_EQ(p.piece_value[0], 300);
    EXPECT_EQ(p.piece_value[1], -MAX_PIECE_VALUE) << "bounded";
    EXPECT_EQ(p.piece_value[3], 77) << "a Black-only piece is found by its Black letter";
    EXPECT_EQ(p.piece_notation[0], "M");
    EXPECT_EQ(p.piece_symbol[3], ",h");
    EXPECT_EQ(game->start_fen, "k7/8/8/8/8/8/8/7K w - -");
    EXPECT_EQ(game->xboard_pieces, "(PNBRQFEACWMOHIJGDVLSUKpnbrqfeacwmohijgdvlsuk)");
    EXPECT_NE(messages.find("rules.txt:18: value -40000 outside -4000..4000, bounded"), std::string::npos)
        << messages;
    EXPECT_NE(messages.find("rules.txt:23: unknown flag 'unknown' ignored"), std::string::npos) << messages;

    game = build_from_file(test_data("variants/rules.txt"), "Pieces");
    ASSERT_TRUE(game);
    EXPECT_EQ(game->xboard_pieces, "(PNBRQKpnbrqk)") << "the explicit string replaces the FEN default";
}

TEST(VariantFile, BoardSizesAcceptedAndRefused) {
    const struct {
        const char *size;
        bool accepted;
    } cases[] = {{"16x8", true},
                 {"8x16", true},
                 // One rank leaves the evaluation no rank before the last.
                 {"8x1", false},
                 {"16x1", false},
                 {"8x2", true},
                 {"1x8", true},
                 {"7x7", false},
                 {"17x8", false},
                 {"12x12", false},
                 {"8x17", false},
                 {"0x8", false},
                 {"-8x-8", false},
                 {"8x-1", false},
                 {"tenxten", false},
                 // Read whole or not at all: a wrapped number or a third size is no 8x8 board.
                 {"4294967304x8", false},
                 {"8x8x8", false},
                 {"8x8 board", false},
                 {"08x0008", false}};
    for (const auto &c : cases) {
        const std::string name = std::string("Size ") + c.size + ";";
        std::string messages;
        game_ptr game = build_from_file(test_data("variants/board_sizes.txt"), name.c_str(), &messages);
        EXPECT_EQ(game != nullptr, c.accepted) << c.size << "\n" << messages;
        if (!c.accepted) { EXPECT_NE(messages.find("board_sizes.txt:"), std::string::npos) << c.size; }
    }
    // Without a Board line the variant takes the board of the variant built before it, in its form.
    game_ptr wide = build_from_file(test_data("variants/board_sizes.txt"), "Size 16x8;");
    game_ptr inherited = build_from_file(test_data("variants/board_sizes.txt"), "Size none;");
    ASSERT_TRUE(inherited);
    EXPECT_EQ(geometry.board_files, 16);
    EXPECT_TRUE(inherited->board.wide);
}

bool has_line(const std::string &messages, const std::string &line) {
    return messages.find(line + "\n") != std::string::npos;
}

TEST(VariantFile, UnusableLinesAreSkippedAndReported) {
    std::string m;
    game_ptr game = build_from_file(test_data("variants/faults.txt"), "Faults", &m);
    ASSERT_TRUE(game) << m;
    const std::string f = test_data("variants/faults.txt") + ":";
    const char *expected[] = {
        "4: line longer than 4095 characters, line skipped",
        "5: Zone line without '=', line skipped",
        "6: cannot read square 'xx' in zone 'good', square ignored",
        "7: Move line outside a piece definition, line skipped",
        "8: unknown line 'Bogus: line', line skipped",
        "12: unknown zone 'nowhere' in Promotion line, line skipped",
        "13: promotion letter 'Q' of piece 'Pawn' names no piece defined before it, ignored",
        "13: promotion letter 'Z' of piece 'Pawn' names no piece defined before it, ignored",
        "14: Special line without ',', line skipped",
        "15: unknown zone 'nowhere' in Special line, line skipped",
        "16: cannot read value 'lots', line skipped",
        "18: a second leap or step text cannot be combined with the first; list all pairs or steps in one "
        "text, Move line skipped",
        "82: more than 16 piece types, piece 'Sixteenth leaper' not added",
        "88: no room for another leaper (at most 16 per variant), Move line skipped",
        "87: more than 16 piece types, piece 'Seventeenth leaper' not added",
    };
    for (const char *line : expected) EXPECT_TRUE(has_line(m, f + line)) << line << "\n" << m;

    const piece_table_t &p = game->pieces;
    ASSERT_EQ(p.piece_count, 16);
    EXPECT_EQ(p.promotion_zone[0], squares("a1 b2"));
    EXPECT_EQ(p.promotion_choices[0], 0) << "the queen comes later";
    EXPECT_EQ(p.special_flags[0], 0u);
    EXPECT_EQ(p.piece_flags[0], PF_ROYAL);
    EXPECT_EQ(p.piece_value[1], 950) << "the values of pieces not added go nowhere";
    // Step and leap combine; the refused second leap left no leaper behind.
    EXPECT_NE(p.move_flags[0] & MF_STEPPER, 0u);
    EXPECT_NE(p.move_flags[0] & MF_LEAPER, 0u);
    EXPECT_EQ(movement.leaper_count, 16);
}

// The piece string goes into the interface's "setup" line between parentheses: anything but
// letters and dots, an odd length, too short or too long a string, or one without letters is
// refused, and the string before it stays.
TEST(VariantFile, PieceStringsAreChecked) {
    std::string m;
    game_ptr game = build_from_file(test_data("variants/xboard_pieces.txt"), "Piece strings", &m);
    ASSERT_TRUE(game) << m;
    const std::string f = test_data("variants/xboard_pieces.txt") + ":";
    const std::string length = "refused: an even number from 12 to 46, White's half and then Black's, with "
                               "letters, line skipped";
    for (const std::string &line :
         {std::string("6: piece string 'PNBRQ) 10x8+0_fairy (Kpnbrqk' refused: letters and dots only, line "
                      "skipped"),
          "7: piece string of 0 characters " + length, "8: piece string of 12 characters " + length,
          "9: piece string of 55 characters " + length, "10: piece string of 11 characters " + length})
        EXPECT_TRUE(has_line(m, f + line)) << line << "\n" << m;
    EXPECT_EQ(game->xboard_pieces, "(PNBRQKpnbrqk)");
}

TEST(VariantFile, BoardAfterPiecesAndZoneOverflow) {
    std::string m;
    EXPECT_FALSE(build_from_file(test_data("variants/faults.txt"), "Late board", &m));
    EXPECT_TRUE(has_line(m, test_data("variants/faults.txt") +
                                ":97: Board line after the first piece; the board "
                                "must come first"))
        << m;

    game_ptr game = build_from_file(test_data("variants/faults.txt"), "Many zones", &m);
    ASSERT_TRUE(game);
    const std::string f = test_data("variants/faults.txt") + ":";
    EXPECT_TRUE(has_line(m, f + "357: more than 256 zones, line skipped")) << m; // z256
    EXPECT_TRUE(has_line(m, f + "405: unknown zone 'z256' in Special line, line skipped")) << m;
    EXPECT_EQ(game->pieces.promotion_zone[0], squares("a8")) << "z255 is the 256th zone";
}

// Pieces whose letters the position text or move text would read as something else are not added;
// a castle flag is kept only by royal pieces; values are bounded so that material stays far from
// the mate scores.
TEST(VariantFile, LettersCastleFlagsAndValuesAreCheckedPerPiece) {
    const std::string f = test_data("variants/hostile.txt") + ":";
    std::string m;
    game_ptr game = build_from_file(test_data("variants/hostile.txt"), "Odd letters", &m);
    ASSERT_TRUE(game) << m;
    const struct {
        int line;
        const char *piece, *notation, *symbol;
    } refused[] = {{113, "One", "1", "1,1"},   {117, "Two", "A", "2,a"},
                   {121, "Slash", "/", "/,/"}, {125, "Open", "[", "[,["},
                   {129, "Close", "C", "C,]"}, {133, "At", "@", "@,@"},
                   {137, "Empty", "", ""},     {141, "Long", "R", "RRRR"},
                   {143, "Unnamed", "", ""},   {148, "Digit notation", "7", "D,d"}};
    for (const auto &c : refused) {
        const std::string line = f + std::to_string(c.line) + ": piece '" + c.piece +
                                 "' needs letters for its symbol (as in \"N,n\") and notation, not \"" +
                                 c.notation + "\", \"" + c.symbol + "\"; piece not added";
        EXPECT_TRUE(has_line(m, line)) << line << "\n" << m;
    }
    ASSERT_EQ(game->pieces.piece_count, 1);
    EXPECT_EQ(game->pieces.piece_name[0], "King");

    game = build_from_file(test_data("variants/hostile.txt"), "Castle flags", &m);
    ASSERT_TRUE(game);
    for (const auto &[line, name] : {std::pair{88, "Knight"}, {94, "Bishop"}, {100, "Rook"}})
        EXPECT_TRUE(has_line(m, f + std::to_string(line) + ": castle flag of piece '" + name +
                                    "' ignored: only a royal piece castles"))
            << m;
    const piece_table_t &p = game->pieces;
    for (int t = 0; t < p.piece_count; t++)
        EXPECT_EQ((p.piece_flags[t] & PF_CASTLE) != 0, p.piece_name[t] == "King") << p.piece_name[t];

    game = build_from_file(test_data("variants/hostile.txt"), "Heavy values", &m);
    ASSERT_TRUE(game);
    EXPECT_TRUE(has_line(m, f + "15: value 20000 outside -4000..4000, bounded")) << m;
    EXPECT_TRUE(has_line(m, f + "20: value -32767 outside -4000..4000, bounded")) << m;
    EXPECT_EQ(game->pieces.piece_value[1], MAX_PIECE_VALUE);
    EXPECT_EQ(game->pieces.piece_value[2], -MAX_PIECE_VALUE);
}

// Only regular files are read: a FIFO would block in the open and a device never ends. Nothing of
// the names already read is lost.
TEST(VariantFile, OnlyRegularFilesAreRead) {
    const std::string fifo = testing::TempDir() + "quarn_variant_fifo";
    std::remove(fifo.c_str());
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    scan_variant_names(test_data("variants/names.txt"));
    for (const std::string &path :
         {fifo, std::string("/dev/zero"), std::string("/dev/urandom"), testing::TempDir()}) {
        testing::internal::CaptureStderr();
        EXPECT_FALSE(scan_variant_names(path)) << path;
        std::string m = testing::internal::GetCapturedStderr();
        EXPECT_NE(m.find(path + ": "), std::string::npos) << m;
        EXPECT_EQ(variant_file_state.names.size(), 2u) << path;
        EXPECT_FALSE(build_from_file(path, "Shogi", &m)) << path;
        EXPECT_NE(m.find("cannot open the variant file: "), std::string::npos) << m;
    }
    EXPECT_EQ(variant_file_problem("/dev/zero"), "not a regular file");
    std::remove(fifo.c_str());
}

// The names offered in the interface's combo: each one a choice of its own, and the whole option
// line short enough for xboard (it drops the engine at a line of 8192 bytes with its line feed).
TEST(VariantFile, ComboNamesAreSkippedWhereTheOptionLineCannotCarryThem) {
    const std::string path = testing::TempDir() + "quarn_combo_names.txt";
    std::string text =
        "Variant: Plain\nVariant: Quote \" inside\nVariant: Slash /// combo breaker\nVariant:\n"
        "Variant:    \nVariant: Plain\nVariant: Normal (8x8)\nVariant: Tab\there\nVariant: Nul";
    text += '\0';
    text += "byte\nVariant: Escape \x1b[31m\nVariant: Delete \x7f\nVariant: Normal but with rooks\n";
    for (int i = 0; i < 10000; i++) text += "Variant: Generated variant " + std::to_string(i) + "\n";
    std::ofstream(path, std::ios::binary) << text;
    testing::internal::CaptureStderr();
    ASSERT_TRUE(scan_variant_names(path));
    const std::string m = testing::internal::GetCapturedStderr();
    const std::vector<std::string> &names = variant_file_state.names;
    ASSERT_GE(names.size(), 300u);
    EXPECT_EQ(names[0], "Plain");
    EXPECT_EQ(names[1], "Normal but with rooks");
    EXPECT_EQ(names[2], "Generated variant 0");
    const struct {
        int line;
        const char *why;
    } skipped[] = {{2, "a double quote"},       {3, "\"///\""},
                   {4, "an empty name"},        {5, "an empty name"},
                   {6, "a name given before"},  {7, "a name given before"},
                   {8, "a control character"},  {9, "a control character"},
                   {10, "a control character"}, {11, "a control character"}};
    for (const auto &c : skipped)
        EXPECT_TRUE(has_line(m, path + ":" + std::to_string(c.line) + ": variant name with " + c.why +
                                    " left out of the choices"))
            << c.line << "\n"
            << m.substr(0, 2000);
    EXPECT_TRUE(has_line(m, path + ": " + std::to_string(10002 - names.size()) +
                                " further variants left out: the interface takes option lines of 8191 bytes"))
        << m.substr(m.size() > 2000 ? m.size() - 2000 : 0);
    size_t length = std::strlen(FAIRY_COMBO_START) + 1 - 4;
    for (const char *choice : BUILT_IN_FAIRY_CHOICES) length += std::strlen(choice) + 5;
    for (const std::string &name : names) length += name.size() + 5;
    EXPECT_LE(length, MAX_OPTION_LINE);
    EXPECT_GT(length + 5 + std::strlen("Generated variant 9999"), MAX_OPTION_LINE) << "the line is filled";
    std::remove(path.c_str());
}

// The sample file: every variant loads without a message and starts with pieces of both sides,
// each with a royal piece, in a consistent position.
TEST(VariantFile, SampleVariantsLoadWithSaneStartPositions) {
    scan_variant_names(sample_variant_file());
    const std::vector<std::string> names = variant_file_state.names;
    ASSERT_GE(names.size(), 8u);
    // Peasants' Revolt plays uneven armies (promotions to pieces not on the board); the makruk
    // family, shatar and pawn-one-square chess have no double step.
    const auto uneven = [](const std::string &name) { return name.starts_with("Peasants"); };
    const auto single_step = [](const std::string &name) {
        for (const char *prefix : {"ASEAN", "Ai-wok", "Shatar", "Pawn-one-square"})
            if (name.starts_with(prefix)) return true;
        return false;
    };
    for (const std::string &name : names) {
        std::string messages;
        game_ptr game = build_from_file(sample_variant_file(), name.c_str(), &messages);
        ASSERT_TRUE(game) << name;
        EXPECT_EQ(messages, "") << name;
        new_game(game.get());
        const board_t &b = game->board;
        EXPECT_TRUE(position_sane(*game)) << name;
        EXPECT_FALSE(game->start_fen.empty()) << name;
        for (int side : {WHITE, BLACK}) {
            EXPECT_GE(bb_count(b.colour_bb[side]), uneven(name) ? 5 : 16) << name << " side " << side;
            EXPECT_EQ(bb_count(b.colour_bb[side] & b.royal_bb), 1) << name << " side " << side;
        }
        // Every type is in play, the pawns promote, and they step twice where their rules say.
        const piece_table_t &p = game->pieces;
        for (int t = 0; t < p.piece_count && !uneven(name); t++)
            EXPECT_NE(b.piece_bb[t], 0u) << name << " " << p.piece_name[t];
        for (int t : {p.piece_count - 2, p.piece_count - 1}) { // the two pawns come last
            EXPECT_NE(p.promotion_choices[t], 0) << name;
            EXPECT_EQ(p.special_flags[t] != 0, !single_step(name)) << name;
        }
    }
}

// Castling lines: three squares on one rank of White's half, the destination on the partner's
// side, the king two squares or more; Black's castling mirrors White's. Only the good line
// castles (towards the j-file only).
TEST(VariantFile, CastlingLines) {
    std::string m;
    game_ptr game = build_from_file(test_data("variants/castling.txt"), "Castling lines", &m);
    ASSERT_TRUE(game) << m;
    const std::string f = test_data("variants/castling.txt") + ":";
    const char *needs =
        "Castling line needs the king's square, its destination and the partner's square on the "
        "board, line skipped";
    const char *rank =
        "Castling squares must lie on one rank of White's half, the destination on the partner's "
        "side, line skipped";
    const char *step = "Castling must move the king two squares or more, or it reads as the king's step, "
                       "line skipped";
    for (const std::string &line :
         {"5: " + std::string(needs), "6: " + std::string(rank), "7: " + std::string(rank),
          "8: " + std::string(rank), "9: " + std::string(rank), "11: " + std::string(step),
          "12: " + std::string(step)})
        EXPECT_TRUE(has_line(m, f + line)) << line << "\n" << m;
    new_game(game.get());
    // Square names here are the notation's (ranks from 1 on eight ranks).
    EXPECT_EQ(perft(*game, 1), 27u) << "21 rook moves, 5 king steps and the one castling e1-h1";
    EXPECT_EQ(geometry.castle_origin[1][WHITE], squares("e1 j1"));
    EXPECT_EQ(geometry.castle_origin[1][BLACK], squares("e8 j8"));
    EXPECT_EQ(geometry.castle_king_to[BLACK + 2], sq("h8"));
    EXPECT_EQ(geometry.castle_origin[0][WHITE], 0u) << "no castling towards the a-file";
}

// Castling lines on 8x8 boards castle wherever their king and partner stand, for both sides:
// 21 rook moves (19 with the b-rook), 5 king steps and the two castlings.
TEST(VariantFile, CastlingLinesOnEightByEight) {
    const struct {
        const char *name, *fen;
        uint64_t depth1;
    } cases[] = {
        {"King on d", "r2k3r/8/8/8/8/8/8/R2K3R w KQkq - 0 1", 26},
        {"King on d", "r2k3r/8/8/8/8/8/8/R2K3R b KQkq - 0 1", 26},
        {"King on d", "r2k3r/8/8/8/8/8/8/R2K3R w Kk - 0 1", 25},
        {"Rook on b", "1r2k2r/8/8/8/8/8/8/1R2K2R w KQkq - 0 1", 26},
        {"Rook on b", "1r2k2r/8/8/8/8/8/8/1R2K2R b KQkq - 0 1", 26},
        {"Rook on b", "1r2k2r/8/8/8/8/8/8/1R2K2R b KQk - 0 1", 25},
    };
    for (const auto &c : cases) {
        std::string m;
        game_ptr game = build_from_file(test_data("variants/castling_8x8.txt"), c.name, &m);
        ASSERT_TRUE(game) << c.name;
        EXPECT_EQ(m, "") << c.name;
        new_game(game.get());
        ASSERT_TRUE(read_fen(game.get(), c.fen)) << c.fen;
        EXPECT_EQ(perft(*game, 1), c.depth1) << c.name << " " << c.fen;
    }
}

// The sample variants castle as their rules say ("Castling:" lines off 8x8): perft counts of
// their start positions and of open back ranks from Fairy-Stockfish (UCI_Variant embassy,
// centaur, shako, modern, chancellor, almost; the same letters in both programs).
TEST(VariantFile, SampleVariantsCastleByTheirRules) {
    const struct {
        const char *name, *fen;
        std::vector<uint64_t> counts; // depth 1, 2, 3
    } cases[] = {
        {"Embassy chess (10x8)",
         "rnbqkcabnr/pppppppppp/10/10/10/10/PPPPPPPPPP/RNBQKCABNR w KQkq - 0 1",
         {28, 784, 25281}},
        {"Embassy chess (10x8)",
         "r3k4r/pppppppppp/10/10/10/10/PPPPPPPPPP/R3K4R w KQkq - 0 1",
         {31, 961, 29210}},
        {"Embassy chess (10x8)",
         "r3k4r/pppp1ppppp/10/10/10/10/PPPPP1PPPP/R3K4R w KQkq - 0 1",
         {30, 900, 26824}},
        {"Centaur chess (10x8)",
         "rcnbqkbncr/pppppppppp/10/10/10/10/PPPPPPPPPP/RCNBQKBNCR w KQkq - 0 1",
         {28, 784, 24490}},
        {"Centaur chess (10x8)",
         "r4k3r/pppppppppp/10/10/10/10/PPPPPPPPPP/R4K3R w KQkq - 0 1",
         {31, 961, 29210}},
        {"Shako (10x10)",
         "c8c/ernbqkbnre/pppppppppp/10/10/10/10/PPPPPPPPPP/ERNBQKBNRE/C8C w KQkq - 0 1",
         {58, 3364, 185938}},
        {"Shako (10x10)",
         "c8c/er3k2re/pppppppppp/10/10/10/10/PPPPPPPPPP/ER3K2RE/C8C w KQkq - 0 1",
         {54, 2916, 151262}},
        {"Modern chess (9x9)",
         "rnbqkmbnr/ppppppppp/9/9/9/9/9/PPPPPPPPP/RNBMKQBNR w KQkq - 0 1",
         {24, 576, 15831}},
        {"Modern chess (9x9)", "r3k3r/ppppppppp/9/9/9/9/9/PPPPPPPPP/R3K3R w KQkq - 0 1", {28, 784, 21392}},
        {"Chancellor chess (9x9)",
         "rnbqkcnbr/ppppppppp/9/9/9/9/9/PPPPPPPPP/RNBQKCNBR w KQkq - 0 1",
         {24, 576, 15896}},
        {"Chancellor chess (9x9)", "r3k3r/ppppppppp/9/9/9/9/9/PPPPPPPPP/R3K3R w Kq - 0 1", {27, 729, 19332}},
        {"Almost chess (8x8)", "rnbckbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBCKBNR w KQkq - 0 1", {22, 484, 11895}},
        {"Almost chess (8x8)", "r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R w KQkq - 0 1", {25, 625, 15206}},
    };
    for (const auto &c : cases) {
        game_ptr game = build_from_file(sample_variant_file(), c.name);
        ASSERT_TRUE(game) << c.name;
        new_game(game.get());
        read_fen(game.get(), c.fen);
        for (size_t d = 0; d < c.counts.size(); d++)
            EXPECT_EQ(perft(*game, static_cast<int>(d) + 1), c.counts[d])
                << c.name << " " << c.fen << " depth " << d + 1;
    }
}

// A two-square step that lands in the promotion zone promotes (Torpedo chess: from the sixth rank
// to the eighth): one move for each piece it may become, and no pawn left on the last rank.
TEST(VariantFile, DoubleStepIntoThePromotionZonePromotes) {
    const struct {
        const char *fen;
        uint64_t depth1, depth2;
    } cases[] = {
        {"4k3/8/P7/8/8/8/8/4K3 w - - 0 1", 10, 46}, // 5 king moves, a7, a8 as Q, R, B or N
        {"4k3/8/8/8/8/p7/8/4K3 b - - 0 1", 10, 46}, // the same for Black
    };
    game_ptr game = build_from_file(sample_variant_file(), "Torpedo chess (8x8)");
    ASSERT_TRUE(game);
    new_game(game.get());
    for (const auto &c : cases) {
        ASSERT_TRUE(read_fen(game.get(), c.fen)) << c.fen;
        EXPECT_EQ(perft(*game, 1), c.depth1) << c.fen;
        EXPECT_EQ(perft(*game, 2), c.depth2) << c.fen;
    }
}

// The interface's description of a pawn: the double step from the start rank is a first move
// ("i"); one allowed from several ranks is not, or the interface refuses Torpedo chess's h6-h4.
TEST(VariantFile, SpecialStepsFromSeveralRanksAreNoFirstMoves) {
    const struct {
        const char *name, *pawn;
    } cases[] = {
        {"No-castling chess (8x8)", "fmWfceFifmnD"},
        {"Torpedo chess (8x8)", "fmWfmnDfceF"},
        {"Semi-torpedo chess (8x8)", "fmWfmnDfceF"},
    };
    for (const auto &c : cases) {
        game_ptr game = build_from_file(sample_variant_file(), c.name);
        ASSERT_TRUE(game) << c.name;
        for (int side : {WHITE, BLACK})
            EXPECT_EQ(betza_of_type(*game, game->pieces.pawn_type[side], side), c.pawn) << c.name;
    }
}

// Every sample variant that Fairy-Stockfish also plays counts as it does, from the start and from
// random play (variants/sample_perft.txt, made by tools/sample_variant_perft.py), and perft
// leaves the position as it found it.
TEST(VariantFile, SampleVariantsCountAsTheReference) {
    std::ifstream in(test_data("variants/sample_perft.txt"));
    ASSERT_TRUE(in);
    game_ptr game;
    std::string line, name;
    int variants = 0;
    for (int number = 1; std::getline(in, line); number++) {
        if (line.empty() || line[0] == '#') continue;
        if (line.starts_with("Variant: ")) {
            name = line.substr(9, line.find(" (UCI_Variant") - 9);
            game = build_from_file(sample_variant_file(), name.c_str());
            ASSERT_TRUE(game) << name;
            new_game(game.get());
            variants++;
            continue;
        }
        ASSERT_TRUE(game) << "line " << number << " before any Variant line";
        const std::string fen = line.substr(0, line.find(" ;"));
        ASSERT_TRUE(read_fen(game.get(), fen.c_str())) << name << ": " << fen;
        const uint64_t key = game->board.position_hash;
        for (size_t at = line.find(";D"); at != std::string::npos; at = line.find(";D", at + 1)) {
            int depth = 0;
            unsigned long long expected = 0;
            ASSERT_EQ(std::sscanf(line.c_str() + at, ";D%d %llu", &depth, &expected), 2) << line;
            EXPECT_EQ(perft(*game, depth), expected)
                << name << " line " << number << " depth " << depth << ": " << fen;
        }
        EXPECT_EQ(game->board.position_hash, key) << name << ": " << fen;
    }
    EXPECT_GT(variants, 0) << "no Variant line";
}

// Random damage to real files: the reader may refuse a variant, but never crashes, never writes
// outside its tables (the sanitizer build watches), and every variant it builds starts consistently.
TEST(VariantFile, MutatedFilesNeverBreakTheReader) {
    const std::string sources[] = {read_file(sample_variant_file()),
                                   read_file(test_data("variants/zones.txt")),
                                   read_file(test_data("variants/rules.txt"))};
    const char *fragments[] = {
        "Board: ",  "Zone: ",  "Piece: ", "Move: ",    "Capture: ", "Special: ", "Promotion: ",
        "Symbol: ", "Flags: ", "Value: ", "FEN: \"",   "leap (",    "aleap (",   "step ",
        "slide (",  "hop (",   "\"",      ",",         "=",         "\n",        "99999999999",
        "-",        "16x8",    "x",       "Castling: "};
    std::mt19937 rng(1234);
    const std::string path = testing::TempDir() + "quarn_mutated_variants.txt";
    for (int round = 0; round < 150; round++) {
        std::string text = sources[round % 3];
        const int edits = 1 + static_cast<int>(rng() % 8);
        for (int e = 0; e < edits; e++) {
            const size_t at = rng() % (text.size() + 1);
            switch (rng() % 4) {
            case 0:
                text.insert(at, fragments[rng() % std::size(fragments)]);
                break;
            case 1:
                text.erase(at, rng() % 12);
                break;
            case 2:
                if (at < text.size()) text[at] = static_cast<char>(rng() % 256);
                break;
            default:
                text.insert(at, std::string(rng() % 5000, static_cast<char>('a' + rng() % 26)));
                break;
            }
        }
        std::ofstream(path, std::ios::binary) << text;
        testing::internal::CaptureStderr();
        scan_variant_names(path);
        testing::internal::GetCapturedStderr();
        for (const std::string &name : std::vector<std::string>(variant_file_state.names)) {
            game_ptr game = build_from_file(path, name.c_str());
            if (!game) continue;
            new_game(game.get());
            EXPECT_TRUE(position_sane(*game)) << "round " << round << " variant " << name;
        }
    }
    std::remove(path.c_str());
}

} // namespace
