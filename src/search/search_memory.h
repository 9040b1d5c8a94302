// What the search remembers between nodes and between searches: principal lines per ply, the
// best move of each slot, killers, mate and capture killers, threat moves, countermoves and the
// history counters. Owned by the game; a slot is the ply argument of the node that uses it.
#pragma once

#include <cstdint>

#include "board/game.h"

constexpr int MAX_PLY = 80;

struct search_memory_t {
    move_t pv[MAX_PLY][MAX_PLY];
    int pv_length[MAX_PLY + 1];
    int pv_qdepth[MAX_PLY + 1];
    uint8_t pv_from_hash[MAX_PLY + 1];
    move_t best_at_ply[MAX_PLY + 1];

    move_t killer1[MAX_PLY + 1];
    move_t killer2[MAX_PLY + 1];
    move_t mate_killer[MAX_PLY + 2];
    move_t capture_killer1[MAX_PLY + 1];
    move_t capture_killer2[MAX_PLY + 1];
    move_t threat_move[MAX_PLY + 2];
    move_t countermove[2][MAX_SQUARES][MAX_SQUARES];
    int history[MAX_PIECE_TYPES][2][MAX_SQUARES];
    // Quiet moves by side, origin and destination: raised by the depth squared when the move cut
    // off, lowered for the quiet moves searched before it; halved when a search starts. Read for
    // the order only where the play asks for it.
    int16_t quiet_history[2][MAX_SQUARES][MAX_SQUARES];
    // The move a node of the slot leaves out while it asks whether its hash move is singular; 0
    // for none.
    move_t excluded[MAX_PLY + 1];
    // The evaluation of the node of each slot, where the play evaluates every node; NO_EVAL in
    // check.
    int node_eval[MAX_PLY + 1];
};

constexpr int NO_EVAL = -32000;

// Puts the line the child of ply P left (when it left one) behind position P of P's line.
inline void take_child_line(search_memory_t &m, int P) {
    if (m.pv_length[P + 1] <= P) return;
    for (int i = P + 1; i < m.pv_length[P + 1]; i++) m.pv[P][i] = m.pv[P + 1][i];
    m.pv_length[P] = m.pv_length[P + 1];
    m.pv_qdepth[P] = m.pv_qdepth[P + 1];
    m.pv_from_hash[P] = m.pv_from_hash[P + 1];
}

// Line update of ply P when move raised alpha with `depth` plies left: the line becomes move followed
// by the child's line, when the child left one. A child that never raised alpha leaves its length at
// P, so the line of P stays empty (length P) and the move is not recorded.
inline void update_line(search_memory_t &m, int P, move_t move, int depth) {
    m.pv_qdepth[P] = 1 - depth;
    m.pv_length[P] = P;
    if (m.pv_length[P + 1] <= P) return;
    m.pv[P][P] = move;
    take_child_line(m, P);
}

// A zeroed memory; null when memory is short.
search_memory_t *search_memory_create();
void search_memory_destroy(search_memory_t *memory);
