#pragma once
// The bundle's pictures for the ui: natural sizes for layout, and pixels for the canvas.
//
// Natural sizes come from the JPEG headers and are kept. Pixels are decoded at the size they
// are drawn (see decodeJpegScaled), on a small pool of worker threads so that no frame waits
// for a decode: a picture not decoded yet is a null image for now, and the ready callback
// asks the host to repaint once it is. Decoded pictures are kept in a cache bounded by the
// bytes of their pixels (least recently used go first; ORVANE_IMAGE_CACHE_MB sets the bound,
// default 64 MB). A missing or unreadable file is "no image": a null image and no callback.

#include <QImage>
#include <QObject>

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <list>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/image_bundle.h"
#include "ui/image_source.h"
#include "ui/qt/image_provider.h"

namespace orvane::platform::qt {

class BundleImages final : public ui::qt::ImageProvider, public ui::ImageSource {
public:
    struct Options {
        std::size_t cacheBytes = defaultCacheBytes();
        int threads = 2;
        // False: decode on the calling thread (tests, benchmarks, one-off renders).
        bool decodeInBackground = true;
    };
    // $ORVANE_IMAGE_CACHE_MB megabytes when set to a positive number, else 64 MB.
    static std::size_t defaultCacheBytes();

    // Reads `bundle` (which must outlive this object). Construct on the main thread: ready
    // callbacks are delivered there.
    explicit BundleImages(const ImageBundle& bundle, Options options);
    explicit BundleImages(const ImageBundle& bundle);
    ~BundleImages() override;
    BundleImages(const BundleImages&) = delete;
    BundleImages& operator=(const BundleImages&) = delete;

    std::optional<ui::Size> naturalSize(std::string_view name) const override;
    QImage image(std::string_view name, QSize pixels, ui::ContentMode mode) override;

    std::size_t cacheLimit() const { return options_.cacheBytes; }
    std::size_t cachedBytes() const;
    std::size_t cachedCount() const;
    std::size_t decodeCount() const override;
    // Waits until no decode is queued or running (tests, benchmarks). Not while decodes are held.
    void waitIdle() override;
    // While held, queued decodes wait instead of starting, so a test decides when the workers
    // run (a decode already running finishes). Releasing lets the queue go.
    void holdDecodes(bool hold);

private:
    struct Job {
        std::string key;
        std::filesystem::path file;
        QSize target;
    };
    using Entry = std::pair<std::string, QImage>;

    std::optional<Image> lookup(std::string_view name) const;
    // The cached picture (made most recent), a null image for one that failed to decode, or
    // none when neither; with mutex_ held.
    std::optional<QImage> known(const std::string& key);
    void store(const std::string& key, QImage image);  // with mutex_ held
    void work();

    const ImageBundle& bundle_;
    const Options options_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    mutable std::map<std::string, std::optional<QSize>, std::less<>> natural_;
    std::list<Entry> lru_;  // most recently used first
    std::unordered_map<std::string, std::list<Entry>::iterator> index_;
    std::size_t bytes_ = 0;
    std::size_t decodes_ = 0;
    std::set<std::string> failed_;
    std::deque<Job> queue_;  // newest request first
    std::set<std::string> queued_;
    int running_ = 0;
    bool stopping_ = false;
    bool held_ = false;
    bool notifyScheduled_ = false;
    QObject* context_;  // lives on the main thread; ready calls are queued to it
    std::vector<std::thread> workers_;
};

}  // namespace orvane::platform::qt
