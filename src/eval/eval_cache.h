// Evaluation cache: static scores by position key, in the transposition table's bucket scheme
// without the depth test.
#pragma once

#include <cstdint>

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
