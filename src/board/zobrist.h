// MT19937 random numbers with the 1998 reference seeding, and the fixed Zobrist keys drawn from it.
#pragma once

#include <cstdint>

void random_seed(uint32_t seed);
uint32_t random_next();
uint64_t random_next64();

// Draws piece_key and side_key; called once at program start (the keys never change afterwards).
void init_hash_keys();

// Key of (square q, side s, type t) at index q | s << 7 | t << 8.
extern uint64_t piece_key[4096];
extern uint64_t side_key;

inline uint64_t key_of(int type, int side, int square) { return piece_key[square | side << 7 | type << 8]; }
