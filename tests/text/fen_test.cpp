// Position text and new games: placement on narrow and wide boards, holdings, side to move,
// castling fields, en passant and the clock; rejected texts leave the previous position and its
// history exactly as they were, whatever the text.
#include <gtest/gtest.h>

#include <cstdarg>
#include <random>
#include <string>

#include "board/position.h"
#include "board/zobrist.h"
#include "protocol/printers.h"
#include "rules/movegen.h"
#include "rules/test_variants.h"
#include "text/fen.h"
#include "text/notation.h"
#include "variants/catalogue.h"
#include "variants/variants_fixture.h"

namespace {

std::string error_text;

void capture_error(const char *format, ...) {
    char buffer[4096];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    error_text += buffer;
}

// A prepared game whose errors are collected in error_text.
game_ptr prepared(variant_constructor_t constructor) {
    game_ptr game(constructor());
    new_game(game.get());
    game->error_out = capture_error;
    error_text.clear();
    return game;
}

game_ptr sixteen_files() {
    game_ptr game = build_from_file(test_data("variants/board_sizes.txt"), "Size 16x8;");
    new_game(game.get());
    game->error_out = capture_error;
    error_text.clear();
    return game;
}

bb_slot_t rank_bits(int rank) { return geometry.rank_mask[rank]; }

TEST(Fen, NormalStartPosition) {
    game_ptr game = prepared(variant_normal);
    const board_t &b = game->board;
    EXPECT_EQ(b.side_to_move, WHITE);
    EXPECT_EQ(bb_count(b.colour_bb[WHITE]), 16);
    EXPECT_EQ(b.colour_bb[BLACK], u128(0xFFFF) << 48);
    EXPECT_EQ(b.piece_on[sq("d1")], 3);                   // Q
    EXPECT_EQ(b.piece_bb[6], u128(0xFF) << 48);           // 'p' is the black pawn type
    EXPECT_EQ(b.unmoved_bb, rank_bits(0) | rank_bits(7)); // all four castlings
    EXPECT_EQ(b.ep_square, 0);
    EXPECT_EQ(game->fifty_history[0], 0);
    EXPECT_EQ(game->history_length, 0);
    EXPECT_EQ(game->repetition_count[b.position_hash & 0xFFFF], 1);
    EXPECT_TRUE(position_sane(*game));
}

TEST(Fen, CastlingField) {
    const char *board = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w";
    const struct {
        const char *rest;
        const char *unmarked; // squares of ranks 1 and 8 without the unmoved mark
    } cases[] = {
        {" KQkq -", ""},
        {" -", "a1 e1 h1 a8 e8 h8"},
        {" 0 1", ""},              // no field: every piece at home keeps its mark
        {"", "a1 e1 h1 a8 e8 h8"}, // the text ends: no castling at all
        {" Kk 0 1", "a1 a8"},      // the rooks of castlings not named lose their marks
        {" Q", "h1 a8 e8 h8"},     // only the king and rook named by a letter are marked
        // A rook file marks only that king and rook of its colour, and clears every rook's mark.
        {" H", "a1 b1 c1 d1 f1 g1 a8 e8 h8"},
        {" Ah", "b1 c1 d1 f1 g1 h1 a8 b8 c8 d8 f8 g8"},
        {" z", "a1 e1 h1 a8 e8 h8"}, // a file off the board names nothing
    };
    for (const auto &c : cases) {
        game_ptr game = prepared(variant_normal);
        const std::string text = std::string(board) + c.rest;
        read_fen(game.get(), text.c_str());
        EXPECT_EQ(error_text, "") << text;
        EXPECT_EQ(names_of((rank_bits(0) | rank_bits(7)) & ~game->board.unmoved_bb), c.unmarked) << text;
        EXPECT_EQ(game->board.unmoved_bb & ~(rank_bits(0) | rank_bits(7)), 0u) << "pawns lose their marks";
    }
}

// The castlings a field grants, as the engine writes them with the king's landing square: only
// with a real partner on the named square, and in the shuffled-start variants KQkq names the
// outermost rook on that side of the king.
TEST(Fen, CastlingPartners) {
    const struct {
        variant_constructor_t variant;
        const char *text;
        const char *castlings;
    } cases[] = {
        {variant_normal, "4k3/8/8/8/8/8/8/4K2N w K - 0 1", ""}, // a knight is no partner
        {variant_normal, "4k3/8/8/8/8/8/8/4K2N w H - 0 1", ""},
        {variant_normal, "4k3/8/8/8/8/8/8/Q3K2R w KQ - 0 1", "O-O g1 "},
        {variant_normal, "4k3/8/8/8/8/8/8/4K2R w K - 0 1", "O-O g1 "},
        {variant_fischerandom, "4k3/8/8/8/8/8/8/4K2N w KH - 0 1", ""},
        {variant_fischerandom, "4k3/8/8/8/8/8/8/1R2K1R1 w KQ - 0 1", "O-O g1 O-O-O c1 "},
        {variant_fischerandom, "4k3/8/8/8/8/8/8/4K1RR w K - 0 1", ""}, // h1's way is blocked by g1
        {variant_fischerandom, "4k3/8/8/8/8/8/8/4K1RR w G - 0 1", "O-O g1 "},
        {variant_fischerandom, "4k3/8/8/8/8/8/4K3/6RR w GH - 0 1", ""}, // the king off its rank
        {variant_caparandom, "rk7r/pppppppppp/10/10/10/10/PPPPPPPPPP/RK7R w KQkq - 0 1", "O-O i1 O-O-O c1 "},
        {variant_caparandom, "rk7r/pppppppppp/10/10/10/10/PPPPPPPPPP/RK7R w J - 0 1", "O-O i1 "},
    };
    for (const auto &c : cases) {
        game_ptr game = prepared(c.variant);
        read_fen(game.get(), c.text);
        EXPECT_EQ(error_text, "") << c.text;
        move_list_t list;
        generate_legal_moves(*game, list);
        std::string castlings;
        char buffer[MOVE_TEXT_SIZE];
        for (int i = 0; i < list.count; i++)
            if (is_castling(list.moves[i]))
                castlings += std::string(move_to_text(list.moves[i], buffer)) + " " +
                             geometry.square_name[move_to(list.moves[i])] + " ";
        EXPECT_EQ(castlings, c.castlings) << c.text;
    }
}

TEST(Fen, HoldingsSideClockAndEnPassant) {
    game_ptr game = prepared(variant_normal);
    read_fen(game.get(), "4k3/8/8/8/8/8/8/4K3 w - - 0 1");
    const uint64_t white_hash = game->board.position_hash;

    read_fen(game.get(), "4k3/8/8/8/8/8/8/4K3[NxNp] b - - 99 40");
    const board_t &b = game->board;
    EXPECT_EQ(b.holdings[0][WHITE], 2);
    EXPECT_EQ(b.holdings[6][BLACK], 1);
    EXPECT_EQ(b.holdings[0][BLACK] + b.holdings[5][WHITE], 0);
    EXPECT_EQ(b.side_to_move, BLACK);
    EXPECT_EQ(b.position_hash, white_hash ^ side_key) << "holdings leave the key alone";
    EXPECT_EQ(game->fifty_history[0], 99);
    EXPECT_EQ(error_text, "");

    const struct {
        const char *text;
        const char *ep, *victim;
    } cases[] = {
        {"4k3/8/8/8/4P3/8/8/4K3 b - e3 0 1", "e3", "e4"},
        {"4k3/8/8/8/4P3/8/8/4K3 b - e3e4 0 1", "e3", "e4"},
        {"4k3/8/8/3pP3/8/8/8/4K3 w - d6", "d6", "d5"},
        {"4k3/8/8/8/4P3/8/8/4K3 b - - 0 1", nullptr, nullptr},
        {"4k3/8/8/8/8/8/8/4K3 b - e3 0 1", nullptr, nullptr}, // no pawn that could be taken
    };
    for (const auto &c : cases) {
        read_fen(game.get(), c.text);
        EXPECT_EQ(game->board.ep_square, c.ep ? sq(c.ep) : 0) << c.text;
        if (c.victim) { EXPECT_EQ(game->board.ep_victim, sq(c.victim)) << c.text; }
    }
    read_fen(game.get(), "4k3/8/8/8/8/8/8/4K3 w - - 300 1");
    EXPECT_EQ(game->fifty_history[0], 255) << "the clock saturates";
}

TEST(Fen, RanksOfEveryWidth) {
    const struct {
        variant_constructor_t constructor;
        const char *text;
        const char *square;
        char letter;
    } cases[] = {
        {variant_capablanca, "rnabqkbcnr/pppppppppp/10/10/10/10/PPPPPPPPPP/RNABQKBCNR w - -", "j1", 'R'},
        {variant_capablanca, "10/10/10/10/10/10/10/9K w", "j1", 'K'},
        {variant_grand, "r8r/10/10/10/10/10/10/10/10/10 w", "j10", 'r'},
        {variant_grand, "k9/10/10/10/10/10/10/10/10/1K8 w", "b1", 'K'},
        {variant_normal, "8/8/8/8/8/8/8/7K w", "h1", 'K'},
        {variant_normal, "8/8/8/8/8/8/8/4K3/ w", "e1", 'K'}, // a trailing '/' moves below the board
        {variant_normal, "8/8/8/8/8/8/8/K w", "a1", 'K'},    // short ranks are allowed
    };
    for (const auto &c : cases) {
        game_ptr game = prepared(c.constructor);
        read_fen(game.get(), c.text);
        EXPECT_EQ(error_text, "") << c.text;
        const board_t &b = game->board;
        ASSERT_EQ(bb_count(b.colour_bb[WHITE] | b.colour_bb[BLACK]) > 0, true) << c.text;
        const int s = sq(c.square);
        const int type = b.piece_on[s];
        EXPECT_TRUE(b.piece_bb[type] >> s & 1) << c.text;
        EXPECT_NE(game->pieces.piece_symbol[type].find(c.letter), std::string::npos) << c.text;
        EXPECT_TRUE(position_sane(*game)) << c.text;
    }
    game_ptr wide = sixteen_files();
    read_fen(wide.get(), "k15/16/16/16/16/16/16/15K w");
    EXPECT_EQ(error_text, "");
    EXPECT_EQ(wide->board.royal_bb, bb_slot_t(1) << 112 | bb_slot_t(1) << 15);
}

// A previous position with history, a clock and en passant, that every rejected text must keep.
void set_previous(game_t &game, const char *text) {
    read_fen(&game, text);
    ASSERT_EQ(error_text, "") << text;
    ensure_history_room(game, 1);
    const int king = find_piece(&game, "K"), from = sq("e1");
    ASSERT_TRUE(game.board.royal_bb >> from & 1) << "the previous texts have their white king on e1";
    make_move(game, move_builder_t{}.pickup(king, WHITE, from).drop(king, WHITE, from + 1).done());
}

TEST(Fen, RejectedTextsKeepThePreviousPosition) {
    const struct {
        variant_constructor_t constructor;
        const char *text;
        const char *error; // the whole message, or null for any message
    } cases[] = {
        {variant_normal, "8/8/8/8/8/8/8/K6x w",
         "Error: unknown piece type 'x' (bad FEN 8/8/8/8/8/8/8/K6x w)\n"},
        {variant_normal, "8/8/8/8/8/8/8/,7 w",
         "Error: unknown piece type ',' (bad FEN 8/8/8/8/8/8/8/,7 w)\n"},
        {variant_normal, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNRR w", nullptr},
        {variant_normal, "8/8/8/8/8/8/8/8/K7 w", nullptr},
        {variant_normal, "8/8/8/8/8/8/8/9K w", nullptr},
        {variant_normal, "8/8/8/8/8/8/8/199K w", nullptr},
        {variant_normal, "k7/8/8/8/8/8/8/K7 w - e9", nullptr},
        {variant_normal, "k7/8/8/8/8/8/8/K7 w - i3", nullptr},
        {variant_normal, "k7/8/8/8/8/8/8/K7 b - e3e9", nullptr},
        {variant_capablanca, "rnabqkbcnrr/10/10/10/10/10/10/K9 w", nullptr},
        {variant_capablanca, "k9/10/10/10/10/10/10/11K w", nullptr},
        {variant_grand, "k9/10/10/10/10/10/10/10/10/10/K9 w", nullptr},
        {variant_grand, "k9/10/10/10/10/10/10/10/10/K9 w KQ k9", nullptr},
    };
    for (const auto &c : cases) {
        game_ptr game = prepared(c.constructor);
        const char *previous = c.constructor == variant_normal ? "4k3/8/8/3pP3/8/8/8/4K3 w Kk d6 7 30"
                               : c.constructor == variant_capablanca
                                   ? "k9/10/10/10/10/10/10/4K5 w Kk - 7 30"
                                   : "k9/10/10/10/10/10/10/10/10/4K5 w - - 7 30";
        set_previous(*game, previous);
        const position_snapshot_t before = snapshot(*game);
        read_fen(game.get(), c.text);
        if (c.error)
            EXPECT_EQ(error_text, c.error);
        else
            EXPECT_NE(error_text, "") << c.text;
        EXPECT_TRUE(snapshot(*game) == before) << c.text;
    }
}

// The interface's letters give the position of the catalogue's; a knightmate text in the
// catalogue's letters keeps them (its K is a commoner beside the royal N), one without any royal
// knight is read as the interface's (K the royal knight).
TEST(Fen, InterfaceLettersGiveTheCataloguePosition) {
    const struct {
        variant_constructor_t constructor;
        const char *interface_text, *catalogue_text;
    } cases[] = {
        {variant_shatranj, "rnbkqbnr/pppppppp/8/8/8/4P3/PPPP1PPP/RNBKQBNR b 0 1",
         "rnekfenr/pppppppp/8/8/8/4P3/PPPP1PPP/RNEKFENR b 0 1"},
        {variant_shatranj, "4k3/8/8/8/8/8/q7/B3K3 w - - 0 1", "4k3/8/8/8/8/8/f7/E3K3 w - - 0 1"},
        {variant_xiangqi, "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w - - 0 1",
         "rheakaehr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RHEAKAEHR w - - 0 1"},
        {variant_knightmate, "rmbqkbmr/pppppppp/8/8/8/8/PPPPPPPP/RMBQKBMR b KQkq - 0 1",
         "rkbqnbkr/pppppppp/8/8/8/8/PPPPPPPP/RKBQNBKR b KQkq - 0 1"},
        {variant_knightmate, "4k3/8/8/8/8/8/8/4K3 w - - 0 1", "4n3/8/8/8/8/8/8/4N3 w - - 0 1"},
        {variant_knightmate, "4n3/8/8/8/8/8/8/3KN3 w - - 0 1", "4n3/8/8/8/8/8/8/3KN3 w - - 0 1"},
        {variant_grand, "r8r/1nbqkcabn1/pppppppppp/10/10/10/10/PPPPPPPPPP/1NBQKCABN1/R8R[-] b - 0 1",
         "r8r/1nbqkcabn1/pppppppppp/10/10/10/10/PPPPPPPPPP/1NBQKCABN1/R8R b - - 0 1"},
    };
    for (const auto &c : cases) {
        game_ptr by_interface = prepared(c.constructor);
        EXPECT_EQ(read_position(by_interface.get(), c.interface_text, true), fen_result_t::ok)
            << c.interface_text;
        game_ptr by_catalogue = prepared(c.constructor);
        EXPECT_EQ(read_position(by_catalogue.get(), c.catalogue_text, true), fen_result_t::ok)
            << c.catalogue_text;
        EXPECT_EQ(error_text, "") << c.interface_text;
        EXPECT_EQ(position_text(*by_interface), position_text(*by_catalogue));
        EXPECT_EQ(by_interface->board.position_hash, by_catalogue->board.position_hash) << c.interface_text;
        EXPECT_EQ(by_interface->board.unmoved_bb, by_catalogue->board.unmoved_bb) << c.interface_text;
    }
}

// Refused only where asked (setboard): each refusal keeps the previous position and history.
TEST(Fen, UnreachablePositionsAreRefused) {
    const struct {
        variant_constructor_t constructor;
        const char *text;
    } cases[] = {
        {variant_normal, "K/k w - - 0 1"},
        {variant_normal, "8/8/8/8/8/8/8/4K3 w - - 0 1"},
        {variant_normal, "KK6/8/8/8/8/8/8/k7 b - - 0 1"},
        {variant_normal, "4k3/8/8/8/8/8/8/4RK2 w - - 0 1"},
        {variant_normal, "4k3/8/8/8/8/8/8/4K3 x - - 0 1"},
        {variant_xiangqi, "4k4/9/9/9/9/9/9/9/9/4K4 b - - 0 1"},
        {variant_spartan, "1kkk4/8/8/8/8/8/8/4K3 w - - 0 1"},
        {variant_burmese, "8/8/8/8/8/8/8/8[k] w - - 0 1"},
        {variant_maharaja, "4k3/8/8/8/8/8/8/4M3 w - - 0 1"},
    };
    for (const auto &c : cases) {
        game_ptr game = prepared(c.constructor);
        const position_snapshot_t before = snapshot(*game);
        EXPECT_EQ(read_position(game.get(), c.text, true), fen_result_t::illegal) << c.text;
        EXPECT_TRUE(snapshot(*game) == before) << c.text;
        EXPECT_TRUE(read_fen(game.get(), c.text)) << c.text;
    }
    for (const char *legal : {"2k1k3/8/8/8/8/8/8/4K3 w - - 0 1", "2k1k3/8/8/8/8/8/8/4K3 b - - 0 1"}) {
        game_ptr spartan = prepared(variant_spartan);
        EXPECT_EQ(read_position(spartan.get(), legal, true), fen_result_t::ok) << legal;
    }
    game_ptr burmese = prepared(variant_burmese);
    EXPECT_EQ(read_position(burmese.get(), "8/8/8/8/8/8/8/8[Kk] w - - 0 1", true), fen_result_t::ok);
}

TEST(Fen, NullTextAndNewGame) {
    game_ptr game = prepared(variant_normal);
    read_fen(game.get(), "4k3/8/8/8/8/8/8/4K3 b - - 5 9");
    const position_snapshot_t before = snapshot(*game);
    read_fen(game.get(), nullptr);
    EXPECT_TRUE(snapshot(*game) == before);

    // new_game on a game in use replaces its history, keeps its printers and sets the start
    // position again.
    game->error_out = capture_error;
    game->thinking_out = nullptr;
    game->analysing = game->pondering = true;
    game->ponder_move = 1;
    new_game(game.get());
    EXPECT_EQ(game->history_capacity, 1000);
    for (size_t size : {game->move_history.size(), game->fifty_history.size(), game->unmoved_history.size(),
                        game->ep_victim_history.size(), game->check_history.size()})
        EXPECT_EQ(size, 1000u);
    EXPECT_EQ(game->repetition_count.size(), 65536u);
    EXPECT_EQ(game->error_out, capture_error);
    EXPECT_EQ(game->thinking_out, nullptr);
    EXPECT_FALSE(game->analysing || game->pondering || game->ponder_move);
    EXPECT_EQ(game->board.side_to_move, WHITE);
    EXPECT_EQ(bb_count(game->board.colour_bb[BLACK]), 16);
    EXPECT_EQ(game->fifty_history[0], 0);
}

// Random texts and random damage to good texts on boards of every form: no text places a piece
// off the board or upsets the sums, and every rejected one leaves position and history unchanged.
TEST(Fen, RandomAndMutatedTexts) {
    const struct {
        variant_constructor_t constructor;
        const char *good;
    } boards[] = {
        {variant_normal, "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1"},
        {variant_capablanca, "rnabqkbcnr/pppppppppp/10/10/10/10/PPPPPPPPPP/RNABQKBCNR w KQkq - 0 1"},
        {variant_grand, "r8r/1nbqkcabn1/pppppppppp/10/10/10/10/PPPPPPPPPP/1NBQKCABN1/R8R w - - 0 1"},
        {variant_pocket_knight, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR[Nn] w KQkq -"},
        {nullptr, "k15/16/16/16/16/16/16/15K w - - 0 1"},
    };
    const std::string alphabet = "pnbrqkPNBRQKacmhx0123456789/ []-wbKQkqAHah,e3910";
    std::mt19937 rng(99);
    int rejected = 0;
    for (const auto &board : boards) {
        game_ptr game = board.constructor ? prepared(board.constructor) : sixteen_files();
        for (int round = 0; round < 800; round++) {
            std::string text = board.good;
            if (round % 4 == 0) {
                text.clear();
                for (size_t n = rng() % 80; n > 0; n--) text += alphabet[rng() % alphabet.size()];
            } else {
                for (int e = 1 + static_cast<int>(rng() % 4); e > 0; e--) {
                    const size_t at = rng() % (text.size() + 1);
                    switch (rng() % 3) {
                    case 0:
                        text.insert(at, 1, alphabet[rng() % alphabet.size()]);
                        break;
                    case 1:
                        text.erase(at, 1 + rng() % 3);
                        break;
                    default:
                        if (at < text.size()) text[at] = static_cast<char>(1 + rng() % 255);
                    }
                }
            }
            error_text.clear();
            const position_snapshot_t before = snapshot(*game);
            read_fen(game.get(), text.c_str());
            if (!error_text.empty()) {
                rejected++;
                ASSERT_TRUE(snapshot(*game) == before) << text;
            } else {
                ASSERT_TRUE(position_sane(*game)) << text;
                ASSERT_EQ(game->history_length, 0) << text;
            }
        }
    }
    EXPECT_GT(rejected, 500) << "the inputs should reach the rejections";
}

} // namespace
