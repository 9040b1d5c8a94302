// The transposition table: per position key the best move, score, depth and bound of an earlier
// search, in three-entry buckets with an 8-bit generation that marks entries of older searches.
#pragma once

#include <cstdint>

#include "board/move.h"

constexpr uint8_t BOUND_EXACT = 1;
constexpr uint8_t BOUND_UPPER = 2; // the true score is at most the stored one
constexpr uint8_t BOUND_LOWER = 4; // the true score is at least the stored one

struct tt_entry_t {
    uint32_t key_low;
    uint32_t key_high;
    move_t move;
    int32_t score;
    int16_t depth;
    uint8_t bound;
    uint8_t generation; // 0 = never written
};
static_assert(sizeof(tt_entry_t) == 24);

struct hash_table_t {
    tt_entry_t *entries;
    int size; // addressable entries, a power of two; three more follow
    int stores;
    uint8_t generation;
};

constexpr int TT_DEFAULT_ENTRIES = 1 << 20;
// The bounds of a table sized by a memory budget: the smallest still serves a search, the largest
// is the largest power of two an int size holds (24 GiB of entries).
constexpr int TT_MIN_ENTRIES = 1 << 12;
constexpr int TT_MAX_ENTRIES = 1 << 30;

// The largest power of two of entries whose table fits in `megabytes` MiB together with the
// evaluation cache of a game; TT_MIN_ENTRIES when nothing fits, at most TT_MAX_ENTRIES.
int tt_entries_for_memory(uint64_t megabytes);

// A zero-filled table of `entries` (a power of two) addressable entries; null when memory is short.
hash_table_t *tt_create(int entries);
void tt_destroy(hash_table_t *table);
void tt_new_search(hash_table_t *table);
tt_entry_t *tt_probe(hash_table_t *table, uint64_t key);
void tt_store(hash_table_t *table, uint64_t key, int depth, int score, int bound, move_t move);
