/*
 * Keeps scores in one heap array, where the key picks a bucket and both key halves identify the
 * entry. A failed creation yields null, which the other functions accept: probes then miss and
 * stores do nothing.
 */
#include "eval/eval_cache.h"

#include <cstdlib>
#include <new>

#include "board/key_buckets.h"

eval_cache_t *cache_create(int entries) {
    auto *cache = new (std::nothrow) eval_cache_t{};
    if (!cache) return nullptr;
    cache->entries = static_cast<eval_cache_entry_t *>(
        std::calloc(static_cast<size_t>(entries) + 3, sizeof(eval_cache_entry_t)));
    if (!cache->entries) {
        delete cache;
        return nullptr;
    }
    cache->size = entries;
    return cache;
}

void cache_destroy(eval_cache_t *cache) {
    if (!cache) return;
    std::free(cache->entries);
    delete cache;
}

void cache_new_search(eval_cache_t *cache) {
    if (!cache) return;
    // Wraps from 255 to 0; the entries keep their scores and their old generation.
    cache->generation = static_cast<uint8_t>(cache->generation + 1);
    cache->stores = 0;
}

eval_cache_entry_t *cache_probe(eval_cache_t *cache, uint64_t key) {
    if (!cache) return nullptr;
    eval_cache_entry_t *e = bucket_find(bucket_of(cache->entries, cache->size, key), key);
    // A hit takes on the current generation, as if it had just been stored.
    if (e) e->generation = cache->generation;
    return e;
}

void cache_store(eval_cache_t *cache, uint64_t key, int value) {
    if (!cache) return;
    eval_cache_entry_t *e =
        bucket_slot(bucket_of(cache->entries, cache->size, key), key, cache->generation,
                    [](const eval_cache_entry_t &, const eval_cache_entry_t &) { return false; });
    e->key_low = key_low_of(key);
    e->key_high = key_high_of(key);
    e->value = value;
    e->generation = cache->generation;
    cache->stores++;
}
