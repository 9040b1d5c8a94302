// Transposition table and evaluation cache: probe, store in place, the victim rules, the spare
// entries at the end of the table and the generation.
#include <gtest/gtest.h>

#include "eval/eval_cache.h"
#include "search/tt.h"

namespace {

constexpr int SIZE = 16;

// Keys sharing index i: the high word tells them apart.
uint64_t key_at(int index, uint32_t tag) { return uint64_t(tag) << 32 | static_cast<uint32_t>(index); }

struct tt_fixture : testing::Test {
    hash_table_t *table = tt_create(SIZE);
    void TearDown() override { tt_destroy(table); }
    int slot_of(uint64_t key) { return tt_slot_of(table, key); }
    bool has(uint64_t key) {
        tt_data_t e;
        return tt_probe(table, key, e);
    }
};

TEST_F(tt_fixture, EmptyProbeAndExactStore) {
    tt_new_search(table);
    for (uint32_t k = 0; k < 40; k++) EXPECT_FALSE(has(key_at(k % SIZE, k + 1)));
    tt_store(table, key_at(5, 9), 7, -123, BOUND_LOWER, 0xABCDEF);
    tt_data_t e;
    ASSERT_TRUE(tt_probe(table, key_at(5, 9), e));
    EXPECT_EQ(e.depth, 7);
    EXPECT_EQ(e.score, -123);
    EXPECT_EQ(e.bound, BOUND_LOWER);
    EXPECT_EQ(e.move, 0xABCDEFu);
    EXPECT_EQ(e.generation, table->generation);
    // A negative depth and the extreme scores survive the packing.
    tt_store(table, key_at(6, 9), -3, -16100, BOUND_UPPER, ~move_t(0));
    ASSERT_TRUE(tt_probe(table, key_at(6, 9), e));
    EXPECT_EQ(e.depth, -3);
    EXPECT_EQ(e.score, -16100);
    EXPECT_EQ(e.move, ~move_t(0));
}

TEST_F(tt_fixture, SecondStoreOfAKeyOverwritesInPlace) {
    tt_new_search(table);
    tt_store(table, key_at(3, 1), 5, 0, BOUND_EXACT, 1);
    tt_store(table, key_at(3, 2), 9, 0, BOUND_EXACT, 2);
    tt_store(table, key_at(3, 3), 9, 0, BOUND_EXACT, 3);
    const int where = slot_of(key_at(3, 2));
    tt_store(table, key_at(3, 2), 1, 50, BOUND_UPPER, 0);
    EXPECT_EQ(slot_of(key_at(3, 2)), where);
    tt_data_t e;
    ASSERT_TRUE(tt_probe(table, key_at(3, 2), e));
    EXPECT_EQ(e.move, 0u); // a store without a move erases it
    EXPECT_TRUE(has(key_at(3, 1)));
}

TEST_F(tt_fixture, VictimChoice) {
    struct {
        int depths[3];
        int stale;  // index of an entry written one search earlier, or -1
        int victim; // bucket entry the new key replaces
    } cases[] = {
        {{5, 3, 4}, -1, 1}, // shallowest
        {{5, 3, 3}, -1, 1}, // the earlier of two equally shallow
        {{2, 9, 9}, -1, 0}, // the first entry can be the victim
        {{2, 9, 9}, 2, 2},  // a stale entry beats a shallower current one
        {{5, 9, 9}, 0, 0},  // the first entry's age is never looked at: it stays by depth
    };
    for (const auto &c : cases) {
        hash_table_t *t = tt_create(SIZE);
        tt_new_search(t);
        // Fill the bucket at index 4 in place order, the stale one first and in the older search.
        tt_entry_t *bucket = t->entries + 4;
        for (int i = 0; i < 3; i++) {
            bucket[i] = tt_entry_t{key_at(4, uint32_t(100 + i)), 0,
                                   tt_pack(0, c.depths[i], BOUND_EXACT, i == c.stale ? 1 : 2)};
        }
        tt_new_search(t); // generation 2 is current
        tt_store(t, key_at(4, 7), 1, 0, BOUND_EXACT, 0);
        EXPECT_EQ(bucket[c.victim].key, key_at(4, 7)) << c.depths[0] << c.depths[1] << c.depths[2] << c.stale;
        tt_destroy(t);
    }
}

TEST_F(tt_fixture, NeverWrittenEntryIsTakenAndLastBucketUsesTheSpares) {
    tt_new_search(table);
    const int last = SIZE - 1;
    tt_store(table, key_at(last, 1), 9, 0, BOUND_EXACT, 0);
    tt_store(table, key_at(last, 2), 9, 0, BOUND_EXACT, 0);
    tt_store(table, key_at(last, 3), 9, 0, BOUND_EXACT, 0);
    // A never-written entry is preferred, so an empty bucket fills from its end.
    EXPECT_EQ(slot_of(key_at(last, 1)), SIZE + 1);
    EXPECT_EQ(slot_of(key_at(last, 2)), SIZE);
    EXPECT_EQ(slot_of(key_at(last, 3)), SIZE - 1);
    EXPECT_EQ(table->entries[0].data, 0u); // nothing wrapped to the start
}

TEST_F(tt_fixture, GenerationWrapsAfter256Searches) {
    const uint8_t start = table->generation;
    for (int i = 0; i < 256; i++) tt_new_search(table);
    EXPECT_EQ(table->generation, start);
}

TEST(EvalCache, StoresAndReplacesByAgeOnly) {
    eval_cache_t *cache = cache_create(SIZE);
    cache_new_search(cache);
    cache_store(cache, key_at(2, 1), 11);
    cache_store(cache, key_at(2, 2), 22);
    cache_store(cache, key_at(2, 3), 33);
    ASSERT_NE(cache_probe(cache, key_at(2, 2)), nullptr);
    EXPECT_EQ(cache_probe(cache, key_at(2, 2))->value, 22);
    // The bucket filled from its end; full of current entries, its first entry is the victim.
    cache_store(cache, key_at(2, 4), 44);
    EXPECT_EQ(cache_probe(cache, key_at(2, 3)), nullptr);
    EXPECT_EQ(cache_probe(cache, key_at(2, 1))->value, 11);
    EXPECT_EQ(cache_probe(cache, key_at(2, 4))->value, 44);
    cache_destroy(cache);
    cache_destroy(nullptr);
    tt_destroy(nullptr);
    tt_data_t e;
    EXPECT_FALSE(tt_probe(nullptr, 1, e));
}

// "memory N": the largest power of two of entries that fits beside the evaluation cache (1 MiB
// and 3 spare entries), the 3 spare entries of the table counted too.
TEST(TableMemory, LargestPowerOfTwoBesideTheEvaluationCache) {
    struct {
        uint64_t megabytes;
        int entries;
    } cases[] = {
        {0, TT_MIN_ENTRIES}, // nothing fits: the smallest table
        {1, TT_MIN_ENTRIES}, // the cache alone takes the megabyte
        {2, 1 << 15},        // 768 KiB beside the cache
        {25, 1 << 19},       // 24 MiB of entries plus the spares and the cache is over 25
        {26, TT_DEFAULT_ENTRIES},
        {64, 1 << 21},
        {97, 1 << 21}, // 96 MiB of entries leave no room for the cache
        {98, 1 << 22},
        {uint64_t(1) << 20, TT_MAX_ENTRIES}, // a TiB: the largest table
        {~uint64_t(0), TT_MAX_ENTRIES},      // no overflow on the way to bytes
    };
    for (const auto &c : cases)
        EXPECT_EQ(tt_entries_for_memory(c.megabytes), c.entries) << c.megabytes << " MB";
}

} // namespace
