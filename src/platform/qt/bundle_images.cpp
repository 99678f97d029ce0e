/*
 * Serves bundle JPEGs decoded at the size a cell will draw them, cached by name and target size in
 * a byte-bounded least-recently-used list. image either decodes on the calling thread or, with
 * decodeInBackground, queues a job for worker threads and returns an empty image until a later
 * call finds it cached. Workers post one coalesced notifyReady through context_, queued to the
 * thread that created it. Natural sizes, including failed reads, and failed decodes are remembered
 * so neither is retried. All shared state is under mutex_, and known and store expect it held.
 */
#include "platform/qt/bundle_images.h"

#include <QMetaObject>

#include <cstdlib>
#include <string_view>

#include "platform/qt/jpeg_image.h"

namespace orvane::platform::qt {

namespace {
// Requests older than this many are dropped: when scrolling fast, those cells are long gone,
// and any still on screen ask again at the next paint.
constexpr std::size_t kMaxQueued = 48;
}  // namespace

std::size_t BundleImages::defaultCacheBytes() {
    // The variable must be a whole decimal number of megabytes from 1 to 999999, e.g. "128" gives
    // 128 << 20 = 134217728 bytes; "12x", "0" or "-5" fall back to 64 MiB.
    if (const char* mb = std::getenv("ORVANE_IMAGE_CACHE_MB")) {
        char* end = nullptr;
        const long value = std::strtol(mb, &end, 10);
        if (end != mb && *end == '\0' && value > 0 && value < 1'000'000) return static_cast<std::size_t>(value) << 20;
    }
    return std::size_t{64} << 20;
}

BundleImages::BundleImages(const ImageBundle& bundle) : BundleImages(bundle, Options{}) {}

BundleImages::BundleImages(const ImageBundle& bundle, Options options)
    : bundle_(bundle), options_(options), context_(new QObject()) {
    if (options_.decodeInBackground) {
        // At least one worker starts even when threads is zero or negative.
        for (int i = 0; i < std::max(1, options_.threads); ++i) workers_.emplace_back([this] { work(); });
    }
}

BundleImages::~BundleImages() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        // Pending jobs are dropped; a worker still decoding finishes that job, then sees stopping_
        // and exits.
        queue_.clear();
        queued_.clear();
    }
    wake_.notify_all();
    for (auto& t : workers_) t.join();
    delete context_;  // drops ready calls still queued
}

std::optional<Image> BundleImages::lookup(std::string_view name) const { return bundle_.imageNamed(name); }

std::optional<ui::Size> BundleImages::naturalSize(std::string_view name) const {
    {
        std::lock_guard lock(mutex_);
        if (auto it = natural_.find(name); it != natural_.end()) {
            // A cached miss: the image is absent or its header could not be read.
            if (!it->second) return std::nullopt;
            return ui::Size{static_cast<double>(it->second->width()), static_cast<double>(it->second->height())};
        }
    }
    std::optional<QSize> size;
    // The header read runs outside the lock; when two threads race, emplace keeps the first
    // result.
    if (const auto image = lookup(name)) size = jpegSize(image->file());
    std::lock_guard lock(mutex_);
    natural_.emplace(std::string(name), size);
    if (!size) return std::nullopt;
    return ui::Size{static_cast<double>(size->width()), static_cast<double>(size->height())};
}

QImage BundleImages::image(std::string_view name, QSize pixels, ui::ContentMode mode) {
    const auto natural = naturalSize(name);
    if (!natural) return {};
    const QSize target = ui::qt::scaledSizeFor(QSize(static_cast<int>(natural->width), static_cast<int>(natural->height)),
                                               pixels, mode);
    std::string key(name);
    // E.g. "logo" drawn at 200x150 is cached as "logo@200x150", so each target size is decoded and
    // cached separately.
    key += '@' + std::to_string(target.width()) + 'x' + std::to_string(target.height());
    {
        std::lock_guard lock(mutex_);
        // Also returns a null image for a known failure, so a bad file is decoded only once.
        if (auto cached = known(key)) return *cached;
        // Already on its way: no second look-up (a header read) every frame until it lands.
        if (queued_.count(key) != 0) return {};
    }
    const auto image = lookup(name);
    if (!image) return {};
    if (options_.decodeInBackground) {
        std::lock_guard lock(mutex_);
        // A worker may have finished this very picture since the look-up above.
        if (auto cached = known(key)) return *cached;
        if (queued_.insert(key).second) {
            // Newest requests go to the front, which workers take first, so cells now on screen
            // are decoded before older ones.
            queue_.push_front(Job{key, image->file(), target});
            while (queue_.size() > kMaxQueued) {
                // Forgets the dropped key so a later request may queue it again.
                queued_.erase(queue_.back().key);
                queue_.pop_back();
            }
            wake_.notify_one();
        }
        // The caller gets an empty image now and the picture on a later call, after notifyReady.
        return {};
    }
    // Decoded outside the lock so other threads can still read the cache.
    QImage decoded = decodeJpegScaled(image->file(), target);
    std::lock_guard lock(mutex_);
    ++decodes_;
    if (decoded.isNull()) {
        failed_.insert(key);
        return {};
    }
    store(key, decoded);
    return decoded;
}

std::optional<QImage> BundleImages::known(const std::string& key) {
    if (auto it = index_.find(key); it != index_.end()) {
        // Moves the hit to the front, marking it most recently used.
        lru_.splice(lru_.begin(), lru_, it->second);
        return it->second->second;
    }
    // An engaged but null image marks a failure, unlike no value, which means not yet tried.
    if (failed_.count(key) != 0) return QImage();
    return std::nullopt;
}

void BundleImages::store(const std::string& key, QImage image) {
    bytes_ += static_cast<std::size_t>(image.sizeInBytes());
    lru_.emplace_front(key, std::move(image));
    index_[key] = lru_.begin();
    // The newest picture always stays, so one larger than the whole bound is kept alone.
    while (bytes_ > options_.cacheBytes && lru_.size() > 1) {
        bytes_ -= static_cast<std::size_t>(lru_.back().second.sizeInBytes());
        // index_ must drop the key too, or it would point into a removed list node.
        index_.erase(lru_.back().first);
        lru_.pop_back();
    }
}

void BundleImages::work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        // While decodes are held, queued jobs wait; stopping still wakes every worker.
        wake_.wait(lock, [this] { return stopping_ || (!held_ && !queue_.empty()); });
        if (stopping_) return;
        Job job = std::move(queue_.front());
        queue_.pop_front();
        // Counted as running so waitIdle does not return between taking a job and storing its
        // picture.
        ++running_;
        lock.unlock();
        QImage decoded = decodeJpegScaled(job.file, job.target);
        lock.lock();
        --running_;
        // Cleared only after the decode, so image does not queue the same key while it is in
        // progress.
        queued_.erase(job.key);
        ++decodes_;
        if (decoded.isNull()) {
            failed_.insert(job.key);
        } else {
            store(job.key, std::move(decoded));
            // One repaint for however many pictures arrive before the main thread gets to it.
            if (!notifyScheduled_) {
                notifyScheduled_ = true;
                // Runs on context_'s thread; clearing the flag first lets pictures finished during
                // notifyReady schedule another call.
                QMetaObject::invokeMethod(context_, [this] {
                    {
                        std::lock_guard inner(mutex_);
                        notifyScheduled_ = false;
                    }
                    notifyReady();
                }, Qt::QueuedConnection);
            }
        }
        // Wakes waitIdle callers once nothing is queued or decoding.
        if (queue_.empty() && running_ == 0) idle_.notify_all();
    }
}

std::size_t BundleImages::cachedBytes() const {
    std::lock_guard lock(mutex_);
    return bytes_;
}

std::size_t BundleImages::cachedCount() const {
    std::lock_guard lock(mutex_);
    return lru_.size();
}

std::size_t BundleImages::decodeCount() const {
    std::lock_guard lock(mutex_);
    return decodes_;
}

void BundleImages::holdDecodes(bool hold) {
    {
        std::lock_guard lock(mutex_);
        // Decodes already running finish; only the taking of new jobs stops.
        held_ = hold;
    }
    if (!hold) wake_.notify_all();
}

void BundleImages::waitIdle() {
    std::unique_lock lock(mutex_);
    // Returns at once when nothing is queued, e.g. without background decoding; while decodes are
    // held with jobs queued, it waits until they are released.
    idle_.wait(lock, [this] { return queue_.empty() && running_ == 0; });
}

}  // namespace orvane::platform::qt
