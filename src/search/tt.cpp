#include "search/tt.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>

#include "board/key_buckets.h"
#include "eval/eval_cache.h"

int tt_entries_for_memory(uint64_t megabytes, int workers) {
    // A TiB is more than the largest table needs, and the budget in bytes cannot overflow.
    const uint64_t budget = std::min<uint64_t>(megabytes, uint64_t(1) << 20) << 20;
    const uint64_t cache = (uint64_t(EVAL_CACHE_DEFAULT_ENTRIES) + 3) * sizeof(eval_cache_entry_t) *
                           static_cast<uint64_t>(std::max(1, workers));
    int entries = TT_MIN_ENTRIES;
    while (entries < TT_MAX_ENTRIES && (uint64_t(entries) * 2 + 3) * sizeof(tt_entry_t) + cache <= budget)
        entries *= 2;
    return entries;
}

hash_table_t *tt_create(int entries) {
    auto *table = new (std::nothrow) hash_table_t{};
    if (!table) return nullptr;
    table->entries =
        static_cast<tt_entry_t *>(std::calloc(static_cast<size_t>(entries) + 3, sizeof(tt_entry_t)));
    if (!table->entries) {
        delete table;
        return nullptr;
    }
    table->size = entries;
    return table;
}

void tt_destroy(hash_table_t *table) {
    if (!table) return;
    std::free(table->entries);
    delete table;
}

void tt_new_search(hash_table_t *table) {
    if (!table) return;
    table->generation = static_cast<uint8_t>(table->generation + 1);
}

namespace {

using word_t = std::atomic_ref<uint64_t>;

uint64_t load(uint64_t &word, std::memory_order order = std::memory_order_relaxed) {
    return word_t(word).load(order);
}
void store(uint64_t &word, uint64_t value, std::memory_order order = std::memory_order_relaxed) {
    word_t(word).store(value, order);
}

uint8_t generation_of(uint64_t data) { return static_cast<uint8_t>(data >> 56); }
int depth_of(uint64_t data) { return static_cast<int16_t>(data >> 32); }

tt_entry_t *bucket_at(const hash_table_t *table, uint64_t key) {
    return bucket_of(table->entries, table->size, key);
}

// The bucket's first entry holding the key, or null.
tt_entry_t *find_entry(const hash_table_t *table, uint64_t key) {
    tt_entry_t *bucket = bucket_at(table, key);
    for (int i = 0; i < BUCKET_ENTRIES; i++)
        if (load(bucket[i].key, std::memory_order_acquire) == key) return bucket + i;
    return nullptr;
}

} // namespace

bool tt_probe(hash_table_t *table, uint64_t key, tt_data_t &out) {
    if (!table) return false;
    tt_entry_t *e = find_entry(table, key);
    if (!e) return false;
    // Acquire loads keep the key's second reading after the two words (a fence would do the same,
    // but ThreadSanitizer does not follow fences).
    const uint64_t move = load(e->move, std::memory_order_acquire);
    uint64_t data = load(e->data, std::memory_order_acquire);
    if (load(e->key) != key) return false; // rewritten meanwhile by another thread
    if (generation_of(data) != table->generation) {
        // Seen by this search, so that a store does not take it for a stale entry. A word that
        // another thread changed meanwhile is left as that thread wrote it.
        const uint64_t refreshed = (data & ~(uint64_t(0xFF) << 56)) | uint64_t(table->generation) << 56;
        if (word_t(e->data).compare_exchange_strong(data, refreshed, std::memory_order_relaxed))
            data = refreshed;
    }
    out = tt_unpack(move, data);
    return true;
}

int tt_slot_of(const hash_table_t *table, uint64_t key) {
    const tt_entry_t *e = table ? find_entry(table, key) : nullptr;
    return e ? static_cast<int>(e - table->entries) : -1;
}

int tt_hashfull(hash_table_t *table) {
    if (!table) return 0;
    const int sample = std::min(1000, table->size);
    int used = 0;
    for (int i = 0; i < sample; i++) used += generation_of(load(table->entries[i].data)) == table->generation;
    return used * 1000 / sample;
}

void tt_store(hash_table_t *table, uint64_t key, int depth, int score, int bound, move_t move) {
    if (!table) return;
    // The key's own entry, else a victim: the second and third entries replace the candidate
    // when they are shallower, stale or never written; the first entry's age is not looked at.
    tt_entry_t *e = find_entry(table, key);
    if (!e) {
        tt_entry_t *bucket = bucket_at(table, key);
        e = bucket;
        for (int i = 1; i < BUCKET_ENTRIES; i++) {
            const uint64_t data = load(bucket[i].data);
            const uint8_t g = generation_of(data);
            if (depth_of(data) < depth_of(load(e->data)) || g < table->generation || g == 0) e = bucket + i;
        }
    }
    // Release stores: no thread sees a new word while the old key still stands.
    store(e->key, 0);
    store(e->move, move, std::memory_order_release);
    store(e->data, tt_pack(score, depth, bound, table->generation), std::memory_order_release);
    store(e->key, key, std::memory_order_release);
}
