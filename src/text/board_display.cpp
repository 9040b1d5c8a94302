// Writes the "board" dump: square sets as rows of '1' and '.', top rank first.
#include "text/board_display.h"

#include <cstdio>

namespace {

// The narrow form is always 8x8; a wide board has the geometry's size.
int files_of(const board_t &board) { return board.wide ? geometry.board_files : 8; }
int ranks_of(const board_t &board) { return board.wide ? geometry.board_ranks : 8; }

// One rank of a set, file a first: squares rank*files .. rank*files + files - 1.
void print_row(bb_slot_t set, int rank, int files) {
    // The file count is also the stride between ranks, so it must be the board's own: with 10
    // files, rank 2 covers bits 20 to 29.
    for (int f = 0; f < files; f++) std::putchar((set >> (rank * files + f)) & 1 ? '1' : '.');
}

// The five sets stand side by side, so each output line holds the same rank of every set.
void print_sets(const board_t &board) {
    // Square 0 means no en-passant target, which the FEN reader also refuses as one. The cast
    // comes before the shift so that squares beyond the width of an int keep their bit.
    const bb_slot_t ep = board.ep_square ? bb_slot_t(1) << board.ep_square : 0;
    const bb_slot_t sets[5] = {board.colour_bb[WHITE], board.colour_bb[BLACK], board.unmoved_bb,
                               board.royal_bb, ep};
    // "Royal" takes two tabs because it is shorter than one eight-column tab stop; the other
    // headings already pass it.
    std::fputs("White pieces\tBlack pieces\tUnmoved pieces\tRoyal\t\tep\n", stdout);
    for (int r = ranks_of(board) - 1; r >= 0; r--) {
        for (int i = 0; i < 5; i++) {
            if (i) std::putchar('\t');
            print_row(sets[i], r, files_of(board));
        }
        std::putchar('\n');
    }
}

void print_piece_sets(const board_t &board, const piece_table_t &pieces) {
    // A column is one row of squares plus the two blanks printed after it: 8 + 2 = 10, or 12 for
    // ten files.
    const int width = board.wide ? files_of(board) + 2 : 10;
    // Blocks of seven types keep the lines short; 16 types give blocks 0-6, 7-13 and 14-15.
    for (int first = 0; first < pieces.piece_count; first += 7) {
        const int last = first + 7 < pieces.piece_count ? first + 7 : pieces.piece_count;
        std::putchar('\n');
        // The negative width pads on the right. A name longer than the column is not cut and
        // pushes the later headings along.
        for (int t = first; t < last; t++) std::printf("%*s", -width, pieces.piece_name[t].c_str());
        std::putchar('\n');
        for (int r = ranks_of(board) - 1; r >= 0; r--) {
            for (int t = first; t < last; t++) {
                print_row(board.piece_bb[t], r, files_of(board));
                std::fputs("  ", stdout);
            }
            std::putchar('\n');
        }
    }
}

void print_holdings(const board_t &board, const piece_table_t &pieces) {
    for (int side = WHITE; side <= BLACK; side++) {
        std::printf("%s holdings [ ", side == WHITE ? "White" : "Black");
        // Types with a zero count are left out, so an empty hand prints "[ ]".
        for (int t = 0; t < pieces.piece_count; t++)
            if (board.holdings[t][side])
                std::printf("%s: %02d ", pieces.piece_notation[t].c_str(), board.holdings[t][side]);
        std::fputs("]\n", stdout);
    }
}

} // namespace

// Wide boards take their size from the global geometry, which must therefore be set up for this
// game.
void show_board(const game_t &game) {
    const board_t &board = game.board;
    if (!board.wide) std::fputs(board.side_to_move == BLACK ? "Black to move\n" : "White to move\n", stdout);
    print_sets(board);
    print_piece_sets(board, game.pieces);
    if (board.has_holdings) print_holdings(board, game.pieces);
}
