// SPDX-License-Identifier: MIT
// page_random.cpp -- rand and srand drawing what the desktop's C library
// draws from the same seed, in place of the page's own C library's, so a
// seed deals the same game in both and replays play alike in either.
//
// The desktop's generator is an additive feedback one: each word of its
// sequence the sum of the words 3 and 31 before it, a draw that sum without
// its lowest bit.
#include <cstdint>
#include <cstdlib>

namespace {

constexpr int kLongLag = 31;
constexpr int kShortLag = 3;
constexpr int kDiscarded = 310;

// The last kLongLag words, a ring: next is where the oldest is.
uint32_t words[kLongLag];
int next;
bool seeded;

uint32_t step() {
    const uint32_t word = words[(next + kLongLag - kShortLag) % kLongLag] + words[next];
    words[next] = word;
    next = (next + 1) % kLongLag;
    return word;
}

}  // namespace

extern "C" void srand(unsigned int seed) {
    // The sequence from its start: 31 words of a multiplicative congruential
    // sequence from the seed (taken as a signed word; 0 would stay 0), the
    // first three again, then sums; the draws begin after kDiscarded sums.
    constexpr int kSeeded = kLongLag + kShortLag;
    uint32_t sequence[kSeeded + kDiscarded];
    int32_t word = static_cast<int32_t>(seed == 0 ? 1 : seed);
    sequence[0] = static_cast<uint32_t>(word);
    for (int i = 1; i < kLongLag; i++) {
        // 16807 * word modulo 2^31 - 1, without overflowing 32 bits.
        const int32_t high = word / 127773;
        const int32_t low = word % 127773;
        word = 16807 * low - 2836 * high;
        if (word < 0) {
            word += 2147483647;
        }
        sequence[i] = static_cast<uint32_t>(word);
    }
    for (int i = kLongLag; i < kSeeded + kDiscarded; i++) {
        sequence[i] = i < kSeeded ? sequence[i - kLongLag] : sequence[i - kLongLag] + sequence[i - kShortLag];
    }
    for (int i = 0; i < kLongLag; i++) {
        words[i] = sequence[kSeeded + kDiscarded - kLongLag + i];
    }
    next = 0;
    seeded = true;
}

extern "C" int rand(void) {
    if (!seeded) {
        srand(1);
    }
    return static_cast<int>(step() >> 1);
}
