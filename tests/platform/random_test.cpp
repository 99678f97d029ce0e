/*
 * Tests the helpers that turn random words into bounded integers and reals, plus the system source
 * and the swappable default. SequenceRandom replays fixed words and counts how many were taken, so
 * rejection steps can be checked exactly.
 */
#include "platform/random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <thread>
#include <vector>

namespace orvane::platform {
namespace {

constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();

TEST(UniformBelow, TakesTheHighHalfOfTheProductAndRejectsTheBiasedLowHalves) {
    struct Case {
        const char* what;
        std::vector<std::uint64_t> words;
        std::uint64_t bound;
        std::uint64_t expected;
        std::size_t wordsTaken;
    };
    // For example, bound 10001 with word 2^64-1 has a product whose high half is 10000. The word
    // 2^63 gives the high half of 2^63*10001, which is 5000.
    const Case cases[] = {
        {"bound 1, zero word", {0}, 1, 0, 1},
        {"bound 1, largest word", {kMax}, 1, 0, 1},
        {"bound 1, any word", {0x0123456789abcdefULL}, 1, 0, 1},
        {"largest word gives the top value", {kMax}, 10001, 10000, 1},
        {"half-way word", {std::uint64_t{1} << 63}, 10001, 5000, 1},
        // 3 * 0 has low half 0 < (2^64 - 3) mod 3 = 1: rejected, the next word decides.
        {"bound 3 rejects zero", {0, 0x5555555555555556ULL}, 3, 1, 2},
        // For 2^53 + 1 the zero word is rejected too; word 1 is the smallest accepted.
        {"real steps: zero rejected, one gives 0", {0, 1}, kRealSteps + 1, 0, 2},
        {"real steps: largest word gives 2^53", {kMax}, kRealSteps + 1, kRealSteps, 1},
        {"real steps: half-way word gives 2^52", {std::uint64_t{1} << 63}, kRealSteps + 1, kRealSteps / 2, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SequenceRandom source(c.words);
        EXPECT_EQ(uniformBelow(source, c.bound), c.expected);
        EXPECT_EQ(source.taken(), c.wordsTaken);
    }
}

TEST(UniformBelow, SpreadsSystemWordsEvenlyOverEveryValue) {
    // 10001 buckets, 100 draws each on average; chi-square has 10000 degrees of freedom
    // (mean 10000, deviation ~141). A bound at mean + 7 deviations fails by chance
    // essentially never, yet catches any grossly uneven mapping.
    constexpr std::uint64_t kBound = 10001;
    // That gives 1,000,100 draws, about 100 per bucket.
    constexpr std::size_t kDraws = kBound * 100;
    SystemRandom source;
    std::vector<std::uint32_t> counts(kBound, 0);
    for (std::size_t i = 0; i < kDraws; ++i) {
        const std::uint64_t v = uniformBelow(source, kBound);
        ASSERT_LT(v, kBound);
        ++counts[v];
    }
    const double expected = static_cast<double>(kDraws) / kBound;
    double chi2 = 0;
    // This sums the Pearson chi-square terms, (observed - expected)^2 / expected.
    for (const auto c : counts) chi2 += (c - expected) * (c - expected) / expected;
    EXPECT_LT(chi2, 10000 + 7 * 141.4);
    EXPECT_GT(chi2, 10000 - 7 * 141.4);
}

TEST(RealFromSteps, MapsTheEndsExactlyAndScalesInBetween) {
    struct Case {
        std::uint64_t r;
        double lower, upper, expected;
    };
    // Here r is divided by kRealSteps (2^53): r = 2^52 gives 3.5 + 0.5*1.5 = 4.25, and 2^51 over a
    // 2,592,000 span gives 648,000.
    const Case cases[] = {
        {0, 3.5, 5.0, 3.5},
        {kRealSteps, 3.5, 5.0, 5.0},
        {kRealSteps / 2, 3.5, 5.0, 4.25},
        {kRealSteps - 1, 3.5, 5.0, (1.0 - 0x1p-53) * 1.5 + 3.5},
        {0, 0.0, 2'592'000.0, 0.0},
        {kRealSteps, 0.0, 2'592'000.0, 2'592'000.0},
        {kRealSteps / 4, 0.0, 2'592'000.0, 648'000.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.r);
        EXPECT_EQ(realFromSteps(c.r, c.lower, c.upper), c.expected);
    }
}

TEST(RealFromSteps, RoundsTheProductBeforeTheSum) {
    // For these r a fused multiply-add lands one last bit away from the two-step result.
    struct Case {
        std::uint64_t r;
        double twoSteps, fused;
    };
    const Case cases[] = {
        {7112552631243555, 0x1.2bce7c9f18396p+2, 0x1.2bce7c9f18397p+2},
        {4773250941335805, 0x1.12dfbd4458abp+2, 0x1.12dfbd4458aafp+2},
        {8207923478963954, 0x1.377b3051ebf4ep+2, 0x1.377b3051ebf4dp+2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.r);
        // The ASSERT proves these r really differ under fma on this platform, so the EXPECT truly
        // tests the rounding order.
        ASSERT_EQ(std::fma(1.5, static_cast<double>(c.r) * 0x1p-53, 3.5), c.fused);
        EXPECT_EQ(realFromSteps(c.r, 3.5, 5.0), c.twoSteps);
    }
}

TEST(UniformReal, DrawsTheWholeClosedRange) {
    SequenceRandom top({kMax});
    // The largest word maps to kRealSteps and so to exactly the upper end.
    EXPECT_EQ(uniformReal(top, 3.5, 5.0), 5.0);
    // Word 0 is rejected and word 1 gives step 0, the exact lower end.
    SequenceRandom bottom({0, 1});
    EXPECT_EQ(uniformReal(bottom, 3.5, 5.0), 3.5);
}

TEST(SystemRandom, GivesVaryingWordsFromManyThreads) {
    SystemRandom source;
    std::vector<std::vector<std::uint64_t>> seen(4);
    std::vector<std::thread> threads;
    for (auto& words : seen) {
        threads.emplace_back([&source, &words] {
            for (int i = 0; i < 1000; ++i) words.push_back(source.next());
        });
    }
    for (auto& t : threads) t.join();
    std::uint64_t anyBits = 0, allBits = kMax;
    std::vector<std::uint64_t> all;
    for (const auto& words : seen) {
        for (const auto w : words) {
            anyBits |= w;
            allBits &= w;
            all.push_back(w);
        }
    }
    // Over 4000 words every bit must have been seen both set and clear.
    EXPECT_EQ(anyBits, kMax);
    EXPECT_EQ(allBits, 0u);
    std::sort(all.begin(), all.end());
    // A repeat among 4000 random 64-bit words is vanishingly unlikely, so any repeat points to
    // shared or reused state.
    EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end()) << "a word came twice";
}

TEST(DefaultRandom, IsTheSystemSourceUnlessOneIsInstalled) {
    RandomSource& system = defaultRandom();
    EXPECT_NE(dynamic_cast<SystemRandom*>(&system), nullptr);
    SequenceRandom injected({42});
    setDefaultRandom(&injected);
    EXPECT_EQ(&defaultRandom(), &injected);
    EXPECT_EQ(defaultRandom().next(), 42u);
    // Passing nullptr brings back the same system object that was returned before.
    setDefaultRandom(nullptr);
    EXPECT_EQ(&defaultRandom(), &system);
}

}  // namespace
}  // namespace orvane::platform
