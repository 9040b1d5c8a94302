// Board geometry of the most recently built variant: square names and coordinates, rank, file and
// diagonal masks, direction shifts and castling geometry. Rebuilt by set_geometry for every board.
#pragma once

#include "board/bitboard.h"

constexpr int MAX_SQUARES = 128;
constexpr int MAX_FILES = 16;
constexpr int MAX_RANKS = 16;

enum direction_t { DIR_N, DIR_NE, DIR_E, DIR_SE, DIR_S, DIR_SW, DIR_W, DIR_NW };

// Process-wide geometry. Masks are 16-byte slots; the narrow (8x8) form reads their low 64 bits,
// which for 8 files are exactly the fixed 8x8 constants.
struct geometry_t {
    int board_files = 8;
    int board_ranks = 8;
    bool wide = false;
    int square_count = 64;

    char square_name[MAX_SQUARES][12] = {};
    uint8_t square_info[MAX_SQUARES] = {}; // file in bits 0-3, rank in bits 4-7
    uint8_t diagonal_number[MAX_SQUARES] = {};
    uint8_t anti_diagonal_number[MAX_SQUARES] = {};

    bb_slot_t square_bb[MAX_SQUARES] = {};
    bb_slot_t rank_mask[MAX_RANKS] = {};
    bb_slot_t file_mask[MAX_FILES] = {};
    bb_slot_t diagonal_mask[32] = {};
    bb_slot_t anti_diagonal_mask[32] = {};
    bb_slot_t board_mask = 0;
    bb_slot_t first_file_mask = 0;
    bb_slot_t last_file_mask = 0;
    bb_slot_t dark_squares = 0;
    bb_slot_t light_squares = 0;
    bb_slot_t edge_mask = 0;
    uint32_t row_mask = 0;

    int direction_offset[8] = {};
    bb_slot_t direction_source_mask[8] = {};

    // Castling: colour c, wing k (0 towards file a, 1 towards the last file).
    uint8_t castle_king_to[4] = {};
    bb_slot_t castle_king_path[2][2] = {};
    bb_slot_t castle_empty[2][2] = {};
    bb_slot_t castle_origin[2][2] = {};
    const char *castle_short_text = "O-O";
    const char *castle_long_text = "O-O-O";
};

extern geometry_t geometry;

// Rebuilds every geometry table for a board of `files` x `ranks` (at most 16 x 16, 128 squares).
// Exactly 8x8 uses the narrow form; every other size the wide one.
void set_geometry(int files, int ranks);

constexpr bool board_is_wide(int files, int ranks) { return files != 8 || ranks != 8; }

inline int square_file(int s) { return geometry.square_info[s] & 15; }
inline int square_rank(int s) { return geometry.square_info[s] >> 4; }

// The squares of line l through s: 0 its rank, 1 its file, 2 its diagonal, 3 its anti-diagonal
// (the order of the line bits H, V, D, A).
inline bb_slot_t line_through(int l, int s) {
    switch (l) {
    case 0:
        return geometry.rank_mask[square_rank(s)];
    case 1:
        return geometry.file_mask[square_file(s)];
    case 2:
        return geometry.diagonal_mask[geometry.diagonal_number[s]];
    default:
        return geometry.anti_diagonal_mask[geometry.anti_diagonal_number[s]];
    }
}

inline int make_square(int file, int rank) { return file + rank * geometry.board_files; }

// (b AND the direction's source mask) shifted by the direction's offset: no wrap across edges.
template <class B> inline B bb_step(B b, int d) {
    return bb_shift(b & bb_load<B>(geometry.direction_source_mask[d]), geometry.direction_offset[d]);
}

// Copies every square of b to all higher ranks of its file.
template <class B> inline B bb_fill_north(B b) {
    for (int e = 1; e < geometry.board_ranks; e *= 2) b |= bb_shift(b, e * geometry.board_files);
    return b;
}

// Occupancy of rank r as an F-bit integer (bit f = file f).
template <class B> inline uint32_t bb_row(B b, int r) {
    return static_cast<uint32_t>(bb_shift(b, -r * geometry.board_files)) & geometry.row_mask;
}

template <class B> inline B board_mask() { return bb_load<B>(geometry.board_mask); }
