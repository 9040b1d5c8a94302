/*
 * Picks the bitboard width at run time for the check test.
 */
#include "rules/attacks.h"

bool in_check_test(const board_t &board, int side) {
    return board.wide ? in_check_test<u128>(board, side) : in_check_test<uint64_t>(board, side);
}
