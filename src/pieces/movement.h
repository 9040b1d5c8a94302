// The movement description language: texts such as "leap (2,1)", "slide (H,V)" or "step 2N" are
// parsed into 32-bit movement descriptors, and the leaper and stepper tables they name are filled.
#pragma once

#include <cstdint>
#include <string_view>

#include "board/game.h"

// Line bits, used both in the slider field (bits 0-3) and, shifted by 4, in the hopper field.
constexpr unsigned LINE_H = 1; // along ranks
constexpr unsigned LINE_V = 2; // along files
constexpr unsigned LINE_D = 4; // along a1-h8 diagonals
constexpr unsigned LINE_A = 8; // along a8-h1 diagonals
constexpr unsigned LINE_ALL = 15;

// Fields of a movement descriptor.
constexpr move_flags_t MF_SLIDER_LINES = 0x0000000Fu;
constexpr move_flags_t MF_HOPPER_LINES = 0x000000F0u;
constexpr move_flags_t MF_STEPPER = 0x00000F00u;
constexpr move_flags_t MF_LEAP_PART = 0xFFFF0000u;
constexpr move_flags_t MF_LEAPER = 1u << 28;
constexpr move_flags_t MF_TWO_STAGE = 1u << 29;
constexpr move_flags_t MF_MASKED = 1u << 30;
constexpr move_flags_t MF_ASYMMETRIC = 1u << 31;

constexpr unsigned slider_lines(move_flags_t f) { return f & 15; }
constexpr unsigned hopper_lines(move_flags_t f) { return f >> 4 & 15; }
constexpr int stepper_number(move_flags_t f) { return f >> 8 & 15; }
constexpr int first_leaper(move_flags_t f) { return f >> 16 & 15; }
constexpr int second_leaper(move_flags_t f) { return f >> 20 & 15; }
constexpr int mask_leaper(move_flags_t f) { return f >> 24 & 15; }

constexpr int MAX_LEAPERS = 16;
constexpr int MAX_STEPPERS = 15; // numbers 1..15; 0 means no stepper
constexpr uint8_t NO_DEFINITION = 255;

// Count of single steps in direction d (DIR_N .. DIR_NW) of a step word.
constexpr int step_count(uint32_t step_word, int d) { return step_word >> (3 * d) & 7; }

// Leaper and stepper tables of the variant being built. Written only by the parsers below,
// reset_movement_tables and restrict_leaper_flags; read everywhere else. A table entry is a
// 16-byte slot: on the 8x8 board only its low 64 bits are used.
struct movement_tables_t {
    uint32_t stepper_steps[MAX_STEPPERS + 1] = {}; // 3-bit counts, N at bits 0-2 ... NW at 21-23
    int stepper_count = 1;                         // next stepper number
    int leaper_count = 0;
    // x | y << 4 for a leaper made from one pair, NO_DEFINITION otherwise.
    uint8_t leaper_definition[MAX_LEAPERS] = {};
    // Bit n: leaper n was made by "aleap". Its tables go one way only, so a symmetric "leap" of
    // the same pair never reuses it.
    uint16_t one_way_leapers = 0;
    bb_slot_t leaper_table[MAX_LEAPERS][MAX_SQUARES] = {};
    bb_slot_t leaper_table_black[MAX_LEAPERS][MAX_SQUARES] = {};
};

extern movement_tables_t movement;

// Starts a new variant's numbering: no leapers, stepper numbers from 1.
void reset_movement_tables();

// Any movement text; 0 for "none", an empty or an unrecognised text.
[[nodiscard]] move_flags_t parse_movement(std::string_view text);
// "slide (...)" / "hop (...)": slider and hopper line bits.
[[nodiscard]] move_flags_t parse_slider(std::string_view text);
// "step ...": stepper number << 8, or 0 when the text is not a step list or 15 steppers exist.
[[nodiscard]] move_flags_t parse_stepper(std::string_view text);
// "leap ..." / "aleap ...": the leap part, MOVE_FLAGS_FAILED when the leaper table is full, 0 when
// the text holds no readable pair.
[[nodiscard]] move_flags_t parse_leaper(std::string_view text);
