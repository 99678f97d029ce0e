#pragma once
// Pixels of bundle images for the Qt canvas.

#include <QImage>
#include <QSize>
#include <QString>

#include <cstddef>
#include <functional>
#include <list>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "ui/image_source.h"
#include "ui/style.h"

namespace orvane::ui::qt {

class ImageProvider {
public:
    virtual ~ImageProvider() = default;

    // The image `name` for drawing into a rect of `pixels` device pixels with `mode`.
    // Any resolution is accepted (the canvas scales what it gets), but one already
    // scaled for the request (covering it for fill, inside it for fit, never above the
    // natural size) draws fastest. A null image means missing, or not decoded yet: then
    // the provider calls the ready callback once it is, and the host repaints.
    virtual QImage image(std::string_view name, QSize pixels, ContentMode mode) = 0;

    // Blocks until every image asked for so far is decoded (or known missing), so that a
    // headless render can be drawn complete. Providers that decode at once do nothing.
    virtual void waitIdle() {}
    // Decodes finished so far; a render compares it across waitIdle() to know whether drawing
    // again would show anything new.
    virtual std::size_t decodeCount() const { return 0; }

    // Main thread only; the provider calls it on the main thread.
    void setReadyCallback(std::function<void()> ready) { ready_ = std::move(ready); }

protected:
    void notifyReady() const {
        if (ready_) ready_();
    }

private:
    std::function<void()> ready_;
};

// True when `name` can name a bundle file: 1 to 128 characters of letters, digits,
// '_', '-' and '.', not starting with '.'. Anything else is refused, never used as a path.
bool isValidImageName(std::string_view name);

// The pixel size an image of `natural` size is scaled to for a request; never larger than natural.
QSize scaledSizeFor(QSize natural, QSize pixels, ContentMode mode);

// Images read synchronously from one folder (`<name>.jpg`, `.jpeg` or `.png`), scaled at
// decode time, kept in a bounded cache. Also answers natural sizes for layout.
class FolderImageProvider final : public ImageProvider, public ImageSource {
public:
    explicit FolderImageProvider(QString folder, std::size_t cacheEntries = 256);

    QImage image(std::string_view name, QSize pixels, ContentMode mode) override;
    std::optional<Size> naturalSize(std::string_view name) const override;

    std::size_t decodeCount() const { return decodes_; }

private:
    // The file of `name`, or empty when there is none.
    QString pathOf(std::string_view name) const;

    QString folder_;
    std::size_t capacity_;
    std::size_t decodes_ = 0;
    mutable std::map<std::string, std::optional<Size>, std::less<>> natural_;
    // Most recently used first.
    std::list<std::pair<std::string, QImage>> lru_;
    std::unordered_map<std::string, std::list<std::pair<std::string, QImage>>::iterator> index_;
};

}  // namespace orvane::ui::qt
