#pragma once
// Random words and the unbiased draws built on them.

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

namespace orvane::platform {

// A source of uniformly distributed 64-bit words.
class RandomSource {
public:
    virtual ~RandomSource() = default;
    virtual std::uint64_t next() = 0;
};

// The operating system's non-deterministic generator (getrandom(2)). Never seeded.
// Words are fetched in blocks to keep the system calls few. Thread-safe.
class SystemRandom final : public RandomSource {
public:
    std::uint64_t next() override;

private:
    static constexpr std::size_t kBlock = 256;
    std::mutex mutex_;
    std::uint64_t block_[kBlock] = {};
    std::size_t used_ = kBlock;
};

// Test source: hands out the given words in order and starts over after the last.
// Thread-safe.
class SequenceRandom final : public RandomSource {
public:
    explicit SequenceRandom(std::vector<std::uint64_t> words);
    std::uint64_t next() override;
    std::size_t taken() const;  // words handed out so far

private:
    mutable std::mutex mutex_;
    std::vector<std::uint64_t> words_;
    std::size_t taken_ = 0;
};

// An integer uniformly in [0, n) for n >= 1, without bias: multiply a word by n as a
// 128-bit product and reject the few low halves that would favour some results.
std::uint64_t uniformBelow(RandomSource& source, std::uint64_t n);

// 2^53: the draws on reals take an integer r from 0 to this value inclusive.
inline constexpr std::uint64_t kRealSteps = std::uint64_t{1} << 53;

// Maps r in [0, 2^53] onto [lower, upper]: r = 2^53 gives `upper` exactly, any other r
// gives (upper - lower) * (r * 2^-53) + lower, a product and a separate sum.
double realFromSteps(std::uint64_t r, double lower, double upper);

// A real uniformly in [lower, upper] (both ends included) from one integer draw.
double uniformReal(RandomSource& source, double lower, double upper);

// The process-wide source; the system generator unless one was installed.
RandomSource& defaultRandom();
// Installs `source` as the default (nullptr restores the system generator).
void setDefaultRandom(RandomSource* source);

}  // namespace orvane::platform
