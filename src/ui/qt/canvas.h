#pragma once
// The Qt adapter of ui::Canvas: paints with QPainter on a frame image whose
// devicePixelRatio maps points to pixels.

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cstddef>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "ui/canvas.h"
#include "ui/qt/image_provider.h"
#include "ui/qt/text_layout.h"

namespace orvane::ui::qt {

// What lives longer than one frame: text layouts, blurred shadows, layer buffers.
// Owned by the host and handed to each frame's canvas. Main thread only.
struct CanvasResources {
    std::shared_ptr<TextLayoutCache> layouts = std::make_shared<TextLayoutCache>();
    ImageProvider* images = nullptr;

    // Internal caches.
    std::unordered_map<std::string, QImage> shadows;
    std::unordered_map<std::uint64_t, QRectF> glyphBounds;
    std::vector<QImage> layerPool;
};

class QtCanvas final : public Canvas {
public:
    // Begins painting on `target`, which must outlive the canvas. Materials blur
    // what is already painted on `target`.
    QtCanvas(QImage& target, CanvasResources& resources);
    ~QtCanvas() override;
    QtCanvas(const QtCanvas&) = delete;
    QtCanvas& operator=(const QtCanvas&) = delete;

    void fill(const ShapePath& shape, const Paint& paint) override;
    void stroke(const ShapePath& shape, const Paint& paint, double lineWidth) override;
    void drawText(const TextRun& run) override;
    void drawImage(std::string_view bundleName, const Rect& dest, ContentMode mode) override;
    void drawSymbol(std::string_view name, const Rect& rect, double pointSize, const Paint& paint) override;
    void pushClip(const ShapePath& shape) override;
    void popClip() override;
    void pushOpacity(double alpha) override;
    void popOpacity() override;
    void pushTranslate(Point offset) override;
    void popTranslate() override;
    void drawShadow(const ShapePath& shape, const Rgba& color, double radius, Point offset) override;
    void beginShadowLayer(const Rgba& color, double radius, Point offset) override;
    void endShadowLayer() override;

    // The painter currently drawn with (a shadow layer's while one is open).
    QPainter& painter() { return *current_; }

private:
    struct Layer {
        std::size_t poolIndex;
        std::unique_ptr<QPainter> painter;
        QPainter* parent;
        QRect dirty;  // device pixels touched
        Rgba color;
        double radius;
        Point offset;
    };

    QBrush brushFor(const Paint& paint, ColorScheme* scheme = nullptr) const;
    void fillMaterial(const QPainterPath& path, const MaterialPaint& material);
    void drawPlaceholder(const Rect& rect, double pointSize, const QBrush& brush);
    // Records a logical rect as painted, for the open shadow layer.
    void touch(const QRectF& logical);
    double deviceScale() const;

    QImage& target_;
    CanvasResources& res_;
    QPainter base_;
    QPainter* current_;
    std::vector<Layer> layers_;
    std::vector<Point> translations_;
};

}  // namespace orvane::ui::qt
