#include "search/tt.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#include "board/key_buckets.h"
#include "eval/eval_cache.h"

int tt_entries_for_memory(uint64_t megabytes) {
    // A TiB is more than the largest table needs, and the budget in bytes cannot overflow.
    const uint64_t budget = std::min<uint64_t>(megabytes, uint64_t(1) << 20) << 20;
    const uint64_t cache = (uint64_t(EVAL_CACHE_DEFAULT_ENTRIES) + 3) * sizeof(eval_cache_entry_t);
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
    table->stores = 0;
}

tt_entry_t *tt_probe(hash_table_t *table, uint64_t key) {
    if (!table) return nullptr;
    tt_entry_t *e = bucket_find(bucket_of(table->entries, table->size, key), key);
    if (e) e->generation = table->generation;
    return e;
}

void tt_store(hash_table_t *table, uint64_t key, int depth, int score, int bound, move_t move) {
    if (!table) return;
    tt_entry_t *e = bucket_slot(bucket_of(table->entries, table->size, key), key, table->generation,
                                [](const tt_entry_t &a, const tt_entry_t &b) { return a.depth < b.depth; });
    e->key_low = key_low_of(key);
    e->key_high = key_high_of(key);
    e->move = move;
    e->score = score;
    e->depth = static_cast<int16_t>(depth);
    e->bound = static_cast<uint8_t>(bound);
    e->generation = table->generation;
    table->stores++;
}
