// The transposition table: per position key the best move, score, depth and bound of an earlier
// search, in three-entry buckets with an 8-bit generation that marks entries of older searches.
#pragma once

#include <cstdint>

#include "board/key_buckets.h"
#include "board/move.h"

constexpr uint8_t BOUND_EXACT = 1;
constexpr uint8_t BOUND_UPPER = 2; // the true score is at most the stored one
constexpr uint8_t BOUND_LOWER = 4; // the true score is at least the stored one

// An entry is three words, each written and read whole, so that the threads that share the table
// never see half a word. A writer clears the key before it writes the other words and sets it last;
// a reader copies the words and accepts the copy only when the key is still the one it looked for.
struct tt_entry_t {
    uint64_t key;
    uint64_t move;
    uint64_t data; // score (low 32 bits), depth (16), bound (8), generation (8, 0 = never written)
};
static_assert(sizeof(tt_entry_t) == 24);

// A copy of an entry's contents.
struct tt_data_t {
    move_t move = 0;
    int score = 0;
    int depth = 0;
    uint8_t bound = 0;
    uint8_t generation = 0;
};

inline uint64_t tt_pack(int score, int depth, int bound, int generation) {
    return uint64_t(static_cast<uint32_t>(score)) | uint64_t(static_cast<uint16_t>(depth)) << 32 |
           uint64_t(static_cast<uint8_t>(bound)) << 48 | uint64_t(static_cast<uint8_t>(generation)) << 56;
}
inline tt_data_t tt_unpack(uint64_t move, uint64_t data) {
    return {move, static_cast<int32_t>(static_cast<uint32_t>(data)), static_cast<int16_t>(data >> 32),
            static_cast<uint8_t>(data >> 48), static_cast<uint8_t>(data >> 56)};
}

struct hash_table_t {
    tt_entry_t *entries;
    int size; // addressable entries, a power of two; three more follow
    uint8_t generation;
};

constexpr int TT_DEFAULT_ENTRIES = 1 << 20;
// The bounds of a table sized by a memory budget: the smallest still serves a search, the largest
// is the largest power of two an int size holds (24 GiB of entries).
constexpr int TT_MIN_ENTRIES = 1 << 12;
constexpr int TT_MAX_ENTRIES = 1 << 30;

// The largest power of two of entries whose table fits in `megabytes` MiB together with the
// evaluation caches of `workers` search workers (one each); TT_MIN_ENTRIES when nothing fits, at
// most TT_MAX_ENTRIES.
int tt_entries_for_memory(uint64_t megabytes, int workers = 1);

// A zero-filled table of `entries` (a power of two) addressable entries; null when memory is short.
hash_table_t *tt_create(int entries);
void tt_destroy(hash_table_t *table);
void tt_new_search(hash_table_t *table);
// Copies the key's entry into out and marks it as seen by the current search; false when the table
// holds none for the key.
bool tt_probe(hash_table_t *table, uint64_t key, tt_data_t &out);
// The index of the key's entry in the table, or -1.
int tt_slot_of(const hash_table_t *table, uint64_t key);
// Permille of the table written by the current search, estimated from its first entries.
int tt_hashfull(hash_table_t *table);
void tt_store(hash_table_t *table, uint64_t key, int depth, int score, int bound, move_t move);

// Asks the processor to fetch the key's bucket into its cache, so that a probe soon after does not
// wait for memory. Changes nothing in the table.
inline void tt_prefetch(const hash_table_t *table, uint64_t key) {
    if (!table) return;
    const char *bucket = reinterpret_cast<const char *>(bucket_of(table->entries, table->size, key));
    __builtin_prefetch(bucket);
    __builtin_prefetch(bucket + BUCKET_ENTRIES * sizeof(tt_entry_t) - 1);
}
