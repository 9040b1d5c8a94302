// Mersenne Twister state and the hashing keys.
#include "board/zobrist.h"

namespace {
uint32_t mt_state[624];
int mt_index = 625; // 625: never seeded
} // namespace

uint64_t piece_key[4096];
uint64_t side_key;

void random_seed(uint32_t seed) {
    mt_state[0] = seed;
    // The seed must not be 0: every word would then be 0, and so would every later draw.
    for (int i = 1; i < 624; i++) mt_state[i] = mt_state[i - 1] * 69069u;
    mt_index = 624;
}

uint32_t random_next() {
    if (mt_index == 625) random_seed(4357);
    if (mt_index >= 624) {
        // The refill works in place, so from i = 227 on, (i + 397) % 624 wraps round to words
        // already renewed in this pass.
        for (int i = 0; i < 624; i++) {
            uint32_t y = (mt_state[i] & 0x80000000u) | (mt_state[(i + 1) % 624] & 0x7FFFFFFFu);
            mt_state[i] = mt_state[(i + 397) % 624] ^ (y >> 1) ^ ((y & 1) ? 0x9908B0DFu : 0u);
        }
        mt_index = 0;
    }
    uint32_t y = mt_state[mt_index++];
    y ^= y >> 11;
    y ^= (y << 7) & 0x9D2C5680u;
    y ^= (y << 15) & 0xEFC60000u;
    y ^= y >> 18;
    return y;
}

uint64_t random_next64() {
    // Separate statements fix the order of the draws, high half first.
    uint64_t a = random_next();
    uint64_t b = random_next();
    return a << 32 | b;
}

void init_hash_keys() {
    random_seed(337825365u);
    for (auto &key : piece_key) key = random_next64();
    // These discarded draws keep side_key at its place in the sequence; changing their number
    // changes side_key.
    for (int i = 0; i < 144; i++) (void)random_next64();
    side_key = random_next64();
}
