// Evaluation cache: static scores by position key, in the transposition table's bucket scheme
// without the depth test.
#pragma once

#include <cstdint>

#include "board/key_buckets.h"

struct eval_cache_entry_t {
    uint32_t key_low;
    uint32_t key_high;
    int32_t value;
    uint32_t generation;
};
static_assert(sizeof(eval_cache_entry_t) == 16);

struct eval_cache_t {
    eval_cache_entry_t *entries;
    int size;
    int stores;
    uint8_t generation;
};

constexpr int EVAL_CACHE_DEFAULT_ENTRIES = 1 << 16;

eval_cache_t *cache_create(int entries);
void cache_destroy(eval_cache_t *cache);
void cache_new_search(eval_cache_t *cache);
eval_cache_entry_t *cache_probe(eval_cache_t *cache, uint64_t key);
void cache_store(eval_cache_t *cache, uint64_t key, int value);

// Asks the processor to fetch the key's bucket into its cache ahead of a probe.
inline void cache_prefetch(const eval_cache_t *cache, uint64_t key) {
    if (!cache) return;
    const char *bucket = reinterpret_cast<const char *>(bucket_of(cache->entries, cache->size, key));
    __builtin_prefetch(bucket);
    __builtin_prefetch(bucket + BUCKET_ENTRIES * sizeof(eval_cache_entry_t) - 1);
}
