#include "platform/random.h"

#include <sys/random.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace orvane::platform {

namespace {

void fillFromSystem(void* buffer, std::size_t size) {
    auto* bytes = static_cast<unsigned char*>(buffer);
    while (size > 0) {
        const ssize_t got = getrandom(bytes, size, 0);
        if (got < 0) {
            if (errno == EINTR) continue;
            // Without the system generator there is no sound way to go on.
            std::fprintf(stderr, "orvane: system random source failed: %s\n", std::strerror(errno));
            std::abort();
        }
        bytes += got;
        size -= static_cast<std::size_t>(got);
    }
}

std::atomic<RandomSource*> gDefault{nullptr};

}  // namespace

std::uint64_t SystemRandom::next() {
    std::lock_guard lock(mutex_);
    if (used_ == kBlock) {
        fillFromSystem(block_, sizeof block_);
        used_ = 0;
    }
    const std::uint64_t word = block_[used_];
    block_[used_++] = 0;  // a word is handed out once and not kept
    return word;
}

SequenceRandom::SequenceRandom(std::vector<std::uint64_t> words) : words_(std::move(words)) {
    if (words_.empty()) words_.push_back(0);
}

std::uint64_t SequenceRandom::next() {
    std::lock_guard lock(mutex_);
    return words_[taken_++ % words_.size()];
}

std::size_t SequenceRandom::taken() const {
    std::lock_guard lock(mutex_);
    return taken_;
}

std::uint64_t uniformBelow(RandomSource& source, std::uint64_t n) {
    using U128 = unsigned __int128;
    U128 m = static_cast<U128>(source.next()) * n;
    auto low = static_cast<std::uint64_t>(m);
    if (low < n) {
        const std::uint64_t t = (0 - n) % n;  // (2^64 - n) mod n
        while (low < t) {
            m = static_cast<U128>(source.next()) * n;
            low = static_cast<std::uint64_t>(m);
        }
    }
    return static_cast<std::uint64_t>(m >> 64);
}

double realFromSteps(std::uint64_t r, double lower, double upper) {
    if (r >= kRealSteps) return upper;
    // The product is rounded before the sum: a fused multiply-add gives another last bit for
    // some r. Separate statements are not enough, as GCC contracts across them where FMA is
    // available (-mfma, aarch64); this file is built with -ffp-contract=off (src/CMakeLists.txt).
    const double unit = static_cast<double>(r) * 0x1p-53;  // exact, in [0, 1)
    const double scaled = (upper - lower) * unit;
    return scaled + lower;
}

double uniformReal(RandomSource& source, double lower, double upper) {
    return realFromSteps(uniformBelow(source, kRealSteps + 1), lower, upper);
}

RandomSource& defaultRandom() {
    if (RandomSource* source = gDefault.load(std::memory_order_acquire)) return *source;
    static SystemRandom system;
    return system;
}

void setDefaultRandom(RandomSource* source) { gDefault.store(source, std::memory_order_release); }

}  // namespace orvane::platform
