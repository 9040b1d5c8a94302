// Fuzz target: the movement language. The first byte picks a board size; every line is parsed by
// each parser. A descriptor names only leapers and steppers that exist, the tables never run
// past their ends, and no table holds a destination off the board.
#include "board/geometry.h"
#include "fuzz_support.h"
#include "pieces/builder.h"
#include "pieces/move_tables.h"
#include "pieces/movement.h"

namespace {

// The first input byte modulo 8 is the index: byte 11 gives 3, the 9 by 10 board. Reordering the
// entries changes the board a saved input runs on.
const int sizes[][2] = {{8, 8}, {10, 8}, {10, 10}, {9, 10}, {12, 10}, {16, 8}, {8, 16}, {11, 11}};

void check_descriptor(move_flags_t flags, const std::string &text) {
    // The counts are tested before the early return, so text that a parser refuses must leave them
    // in range too.
    fuzz_require(movement.leaper_count >= 0 && movement.leaper_count <= MAX_LEAPERS, "leaper count", text);
    fuzz_require(movement.stepper_count >= 1 && movement.stepper_count <= MAX_STEPPERS + 1, "stepper count",
                 text);
    if (flags == MOVE_FLAGS_FAILED) return;
    fuzz_require(stepper_number(flags) < movement.stepper_count, "descriptor names a missing stepper", text);
    if (flags & MF_LEAPER) {
        fuzz_require(first_leaper(flags) < movement.leaper_count, "descriptor names a missing leaper", text);
        if (flags & MF_TWO_STAGE)
            fuzz_require(second_leaper(flags) < movement.leaper_count, "missing second-stage leaper", text);
        if (flags & MF_MASKED)
            fuzz_require(mask_leaper(flags) < movement.leaper_count, "missing mask leaper", text);
    }
}

void check_tables(const std::string &text) {
    const u128 off_board = ~bb_load<u128>(geometry.board_mask);
    for (int n = 0; n < movement.leaper_count; n++)
        for (int s = 0; s < MAX_SQUARES; s++) {
            // Joining the tables of both colours lets one test cover them; a stray bit in either
            // fails it.
            const u128 targets = movement.leaper_table[n][s] | movement.leaper_table_black[n][s];
            if (s >= geometry.square_count)
                fuzz_require(targets == 0, "leaper table filled off the board", text);
            else
                fuzz_require((targets & off_board) == 0, "leap lands off the board", text);
        }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size == 0) return 0;
    const int *board = sizes[data[0] % (sizeof sizes / sizeof sizes[0])];
    // One game serves every input of the process, so the board size and the movement tables are
    // set anew before the first line is parsed.
    static game_t *game = create_game();
    fuzz_require(set_board_size(game, board[0], board[1]), "board size refused");
    reset_movement_tables();
    // Nothing resets the tables between lines, so a later line meets whatever the earlier ones
    // left in them.
    for (const std::string &text : fuzz_lines(data + 1, size - 1)) {
        check_descriptor(parse_movement(text), text);
        check_descriptor(parse_slider(text), text);
        check_descriptor(parse_stepper(text), text);
        check_descriptor(parse_leaper(text), text);
        // The tables are scanned once all four parsers have run, so a failure names the line but
        // not which parser wrote the entry.
        check_tables(text);
    }
    return 0;
}
