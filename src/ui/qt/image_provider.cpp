/*
 * Checks bundle image names, works out decode sizes, and serves images from one folder.
 * naturalSize asks a QImageReader for each name's size and remembers the answer, absence included.
 * image() turns that size into a target with scaledSizeFor and looks up a "name@WxH" key in a
 * most-recent-first list indexed by a hash map. On a miss it decodes at the target size,
 * normalises the pixel format, and evicts from the back of the list past capacity.
 */
#include "ui/qt/image_provider.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>

#include <algorithm>
#include <cmath>

namespace orvane::ui::qt {

bool isValidImageName(std::string_view name) {
    if (name.empty() || name.size() > 128 || name.front() == '.') return false;
    return std::all_of(name.begin(), name.end(), [](char ch) {
        return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '_' ||
               ch == '-' || ch == '.';
    });
}

QSize scaledSizeFor(QSize natural, QSize pixels, ContentMode mode) {
    if (natural.isEmpty() || pixels.isEmpty()) return natural;
    const double sx = static_cast<double>(pixels.width()) / natural.width();
    const double sy = static_cast<double>(pixels.height()) / natural.height();
    // Worked case: natural 400×300 into 200×200 gives sx=0.5 and sy≈0.667. Fit takes 0.5, so
    // 200×150; fill takes 0.667, so 267×200. The 1e-6 keeps float noise such as 200.0000001 from
    // rounding up to 201, and min(1.0, …) never scales above the natural size.
    const double s = std::min(1.0, mode == ContentMode::fill ? std::max(sx, sy) : std::min(sx, sy));
    return {std::max(1, static_cast<int>(std::ceil(natural.width() * s - 1e-6))),
            std::max(1, static_cast<int>(std::ceil(natural.height() * s - 1e-6)))};
}

// At least one entry is kept, so a capacity of 0 still holds the latest image.
FolderImageProvider::FolderImageProvider(QString folder, std::size_t cacheEntries)
    : folder_(std::move(folder)), capacity_(std::max<std::size_t>(1, cacheEntries)) {}

QString FolderImageProvider::pathOf(std::string_view name) const {
    if (!isValidImageName(name)) return {};
    const QString base = QDir(folder_).filePath(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
    // The first existing file wins, in this order. Names that fail the check never reach the path.
    for (const char* ext : {".jpg", ".jpeg", ".png"}) {
        const QFileInfo info(base + QLatin1String(ext));
        if (info.isFile()) return info.filePath();
    }
    return {};
}

std::optional<Size> FolderImageProvider::naturalSize(std::string_view name) const {
    // Misses are remembered too, so a missing name is probed only once, and a file added later
    // stays missing.
    if (auto it = natural_.find(name); it != natural_.end()) return it->second;
    std::optional<Size> size;
    if (const QString path = pathOf(name); !path.isEmpty()) {
        const QSize s = QImageReader(path).size();
        if (s.isValid() && !s.isEmpty()) size = Size{static_cast<double>(s.width()), static_cast<double>(s.height())};
    }
    natural_.emplace(std::string(name), size);
    return size;
}

QImage FolderImageProvider::image(std::string_view name, QSize pixels, ContentMode mode) {
    const auto natural = naturalSize(name);
    if (!natural) return {};
    const QSize target = scaledSizeFor(QSize(static_cast<int>(natural->width), static_cast<int>(natural->height)),
                                       pixels, mode);
    // The key uses the target size, not the requested pixels, so requests that scale to the same
    // size share one entry.
    std::string key(name);
    key += '@' + std::to_string(target.width()) + 'x' + std::to_string(target.height());
    if (auto it = index_.find(key); it != index_.end()) {
        // splice moves the hit to the front without invalidating the iterator stored in index_.
        lru_.splice(lru_.begin(), lru_, it->second);
        return it->second->second;
    }
    QImageReader reader(pathOf(name));
    reader.setScaledSize(target);
    QImage decoded = reader.read();
    // Counted before the null check, so failed reads count as decodes; they are not cached and are
    // read again on the next request.
    ++decodes_;
    if (decoded.isNull()) return {};
    // If the reader did not honour setScaledSize, the result is still forced to exactly the
    // target.
    if (decoded.size() != target) decoded = decoded.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // Cached images end up in premultiplied ARGB32 when they have alpha, otherwise in RGB32.
    if (decoded.hasAlphaChannel()) {
        decoded.convertTo(QImage::Format_ARGB32_Premultiplied);
    } else if (decoded.format() != QImage::Format_RGB32) {
        decoded.convertTo(QImage::Format_RGB32);
    }
    lru_.emplace_front(key, decoded);
    index_[key] = lru_.begin();
    while (lru_.size() > capacity_) {
        index_.erase(lru_.back().first);
        lru_.pop_back();
    }
    return decoded;
}

}  // namespace orvane::ui::qt
