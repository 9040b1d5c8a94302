// The bucket scheme shared by the transposition table and the evaluation cache: a key's bucket is
// the three entries from key_low AND (size - 1) on, and the table holds three spare entries at its
// end so that the last bucket never wraps. Entries carry key_low, key_high and generation fields.
#pragma once

#include <cstdint>

constexpr int BUCKET_ENTRIES = 3;

inline uint32_t key_low_of(uint64_t key) { return static_cast<uint32_t>(key); }
inline uint32_t key_high_of(uint64_t key) { return static_cast<uint32_t>(key >> 32); }

// First entry of the key's bucket; size is a power of two.
template <class E> inline E *bucket_of(E *entries, int size, uint64_t key) {
    return entries + (key_low_of(key) & static_cast<uint32_t>(size - 1));
}

// The bucket's first entry holding the key, or null.
template <class E> inline E *bucket_find(E *bucket, uint64_t key) {
    const uint32_t low = key_low_of(key), high = key_high_of(key);
    for (int i = 0; i < BUCKET_ENTRIES; i++)
        if (bucket[i].key_low == low && bucket[i].key_high == high) return bucket + i;
    return nullptr;
}

// The entry a store of the key writes: its own entry if present, else a victim. The second and
// third entries replace the candidate when `preferred(entry, candidate)` holds, when they are stale
// or when they were never written (generation 0); the first entry's generation is not looked at.
template <class E, class Preferred>
inline E *bucket_slot(E *bucket, uint64_t key, unsigned generation, Preferred preferred) {
    if (E *own = bucket_find(bucket, key)) return own;
    E *candidate = bucket;
    for (int i = 1; i < BUCKET_ENTRIES; i++) {
        E *e = bucket + i;
        if (preferred(*e, *candidate) || e->generation < generation || e->generation == 0) candidate = e;
    }
    return candidate;
}
