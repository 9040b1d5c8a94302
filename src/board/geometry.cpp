// Builds the geometry tables for one board size.
#include "board/geometry.h"

#include <algorithm>
#include <cstdio>

// Fills the one process-wide table that the inline helpers of the header read for square names,
// masks, steps and castling squares. set_geometry rewrites it for each board size: the file masks
// come first because the direction masks are derived from them, then the per-square numbers and
// the castling squares follow. A static object runs it once for 8x8 at start-up. Since the table
// is shared, a rebuild changes the answers for every board in the process.
geometry_t geometry;

namespace {

// The masks are indexed [wing][colour], the king's targets by colour + 2 * wing. The wide form
// leaves all three masks at zero and sets only the targets.
void set_castling_defaults(int files, int ranks, bool wide) {
    for (auto &per_wing : {&geometry.castle_king_path, &geometry.castle_empty, &geometry.castle_origin})
        for (auto &w : *per_wing) w[0] = w[1] = 0;
    if (!wide) {
        const uint8_t king_to[4] = {2, 58, 6, 62};
        std::copy(king_to, king_to + 4, geometry.castle_king_to);
        // Bits are files of the first rank: 0x1C is c1 to e1, 0x0E is b1 to d1, and 0x11 is a1
        // with e1.
        geometry.castle_king_path[0][0] = 0x1C;
        geometry.castle_empty[0][0] = 0x0E;
        geometry.castle_origin[0][0] = 0x11;
        geometry.castle_king_path[1][0] = 0x70;
        geometry.castle_empty[1][0] = 0x60;
        geometry.castle_origin[1][0] = 0x90;
        for (int k = 0; k < 2; k++) {
            // Seven ranks of eight squares make 56, so e1 (bit 4) becomes e8 (bit 60).
            geometry.castle_king_path[k][1] = geometry.castle_king_path[k][0] << 56;
            geometry.castle_empty[k][1] = geometry.castle_empty[k][0] << 56;
            geometry.castle_origin[k][1] = geometry.castle_origin[k][0] << 56;
        }
    } else {
        // First square of the last rank. On 10x8 it is 70, which gives the targets 2, 72, 5 and
        // 75.
        int top = files * (ranks - 1);
        geometry.castle_king_to[0] = static_cast<uint8_t>(files / 4);
        geometry.castle_king_to[1] = static_cast<uint8_t>(top + files / 4);
        geometry.castle_king_to[2] = static_cast<uint8_t>(files / 2);
        geometry.castle_king_to[3] = static_cast<uint8_t>(top + files / 2);
    }
}

} // namespace

void set_geometry(int files, int ranks) {
    const bool wide = board_is_wide(files, ranks);
    geometry_t &g = geometry;
    g.board_files = files;
    g.board_ranks = ranks;
    g.wide = wide;
    g.square_count = files * ranks;

    for (auto &m : g.rank_mask) m = 0;
    for (auto &m : g.file_mask) m = 0;
    for (auto &m : g.diagonal_mask) m = 0;
    for (auto &m : g.anti_diagonal_mask) m = 0;
    g.first_file_mask = g.last_file_mask = g.dark_squares = g.light_squares = g.edge_mask = 0;
    // Runs over all 128 bits whatever the board size, so file masks also cover squares past the
    // board. With few files the rank can pass 15, hence the bound on rank_mask.
    for (int s = 0; s < MAX_SQUARES; s++) {
        const u128 bit = u128(1) << s;
        g.square_bb[s] = bit;
        const int r = s / files, f = s % files;
        if (r < MAX_RANKS) g.rank_mask[r] |= bit;
        g.file_mask[f] |= bit;
        ((r ^ f) & 1 ? g.light_squares : g.dark_squares) |= bit;
        if (f == 0) g.first_file_mask |= bit;
        if (f == files - 1) g.last_file_mask |= bit;
        if (f == 0 || f == files - 1 || r == 0 || r == ranks - 1) g.edge_mask |= bit;
    }
    const int n = files * ranks;
    // Shifting a 128-bit value by 128 is undefined, so a full board takes the other branch.
    g.board_mask = n >= 128 ? ~u128(0) : (u128(1) << n) - 1;
    g.row_mask = (1u << files) - 1;

    const int F = files;
    // In the order of direction_t, N to NW clockwise; for 8 files 8, 9, 1, -7, -8, -9, -1, 7.
    const int offsets[8] = {F, F + 1, 1, 1 - F, -F, -F - 1, -1, F - 1};
    const u128 all = wide ? g.board_mask : u128(~uint64_t(0));
    const u128 not_last = ~g.last_file_mask & (wide ? ~u128(0) : u128(~uint64_t(0)));
    const u128 not_first = ~g.first_file_mask & (wide ? ~u128(0) : u128(~uint64_t(0)));
    const u128 sources[8] = {all, not_last, not_last, not_last, all, not_first, not_first, not_first};
    for (int d = 0; d < 8; d++) {
        g.direction_offset[d] = offsets[d];
        g.direction_source_mask[d] = sources[d];
    }

    // Clears what a larger earlier board left behind: squares off the new board get an empty name
    // and zero numbers.
    for (int s = 0; s < MAX_SQUARES; s++) {
        g.square_name[s][0] = 0;
        g.square_info[s] = 0;
        g.diagonal_number[s] = g.anti_diagonal_number[s] = 0;
    }
    const int longest = std::max(files, ranks);
    for (int r = 0; r < ranks; r++)
        for (int f = 0; f < files; f++) {
            const int s = f + r * files;
            std::snprintf(g.square_name[s], sizeof g.square_name[s], "%c%d", 'a' + f, r + 1);
            g.square_info[s] = static_cast<uint8_t>(f | r << 4);
            // The longer side keeps this from going negative: on 8x8, h1 gives 0 and a8 gives 14.
            // With sides up to 16 it stays at most 30, inside the 32 masks.
            g.diagonal_number[s] = static_cast<uint8_t>(longest - 1 + r - f);
            g.anti_diagonal_number[s] = static_cast<uint8_t>(r + f);
            g.diagonal_mask[g.diagonal_number[s]] |= u128(1) << s;
            g.anti_diagonal_mask[g.anti_diagonal_number[s]] |= u128(1) << s;
        }

    set_castling_defaults(files, ranks, wide);
    g.castle_short_text = "O-O";
    g.castle_long_text = "O-O-O";
}

namespace {
// The process starts on the 8x8 board, so lookups before any game see sane tables.
struct geometry_init_t {
    // Defined after geometry in the same source, so the table is already constructed when this
    // runs.
    geometry_init_t() { set_geometry(8, 8); }
} geometry_init;
} // namespace
