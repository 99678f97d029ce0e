#pragma once
// The Qt adapter of ui::Canvas: paints with QPainter on a frame image whose
// devicePixelRatio maps points to pixels.

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "ui/canvas.h"
#include "ui/qt/effects.h"
#include "ui/qt/image_provider.h"
#include "ui/qt/text_layout.h"

namespace orvane::ui::qt {

// What lives longer than one frame: text layouts, blurred shadows, layer buffers.
// Owned by the host and handed to each frame's canvas. Main thread only.
struct CanvasResources {
    std::shared_ptr<TextLayoutCache> layouts = std::make_shared<TextLayoutCache>();
    ImageProvider* images = nullptr;

    // Internal caches.
    std::unordered_map<std::string, Blurred> shadows;
    std::unordered_map<std::string, QImage> gradients;
    std::unordered_map<std::string, QImage> masks;
    struct LayerShadow {
        Blurred shadow;
        QPoint fromAnchor;  // the shadow's top-left, from the layer's first drawing
    };
    std::unordered_map<std::string, LayerShadow> layerShadows;
    std::unordered_map<std::uint64_t, QRectF> glyphBounds;
    std::vector<QImage> layerPool;
};

class QtCanvas final : public Canvas {
public:
    // Begins painting on `target`, which must outlive the canvas. Materials blur
    // what is already painted on `target`. With a `background`, the target is first
    // filled with it (done together with a full-frame gradient when that comes first).
    QtCanvas(QImage& target, CanvasResources& resources, std::optional<QColor> background = std::nullopt);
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
        std::size_t poolIndex = 0;
        std::unique_ptr<QPainter> painter;
        QPainter* parent = nullptr;
        QRect dirty;  // device pixels touched
        std::optional<QPointF> anchor;  // device position of the first drawing
        std::string signature;          // what was drawn, relative to the anchor
        Rgba color;
        double radius = 0;
        Point offset;
    };

    // A clip is applied to the painter only when something needs it: an image alone
    // under rounded clips is filled into the clip's outline instead (antialiased and
    // cheaper than a clip path).
    struct Clip {
        ShapePath shape;
        QTransform transform;  // world transform when pushed
        QPainter* painter = nullptr;  // where it was applied
    };

    QBrush brushFor(const Paint& paint) const;
    void fillMaterial(const QPainterPath& path, const MaterialPaint& material);
    // Coverage of `outline` (device pixels) over `box`, antialiased; cached.
    QImage outlineMask(const QPainterPath& outline, const QRect& box);
    bool fillCachedGradient(const ShapePath& shape, const GradientPaint& gradient);
    bool fillWholeTarget(const ShapePath& shape, const GradientPaint& gradient);
    // Fills the target with the background colour if that is still to be done.
    void prepare();
    // Applies the clips pushed but not applied yet, outermost first.
    void applyClips();
    // What the pending clips leave of `area` (in points, world transform applied), in
    // device pixels: one shape within a rect; none when they do not reduce to that.
    struct ClipArea {
        ShapePath shape;
        QRect bound;
    };
    std::optional<ClipArea> pendingClipArea(const QRectF& area) const;
    // Draws `image` unscaled with its top-left pixel at `offset` (device pixels), cut to `clip`.
    void drawImageInShape(const QImage& image, QPoint offset, const ClipArea& clip);
    void drawPlaceholder(const Rect& rect, double pointSize, const QBrush& brush);
    // The device pixels lying wholly inside the target and every clip (bounding rects of the
    // clip shapes).
    QRect clipPixels() const;
    // Whether anything of a rect (in current coordinates) lies inside the target and the clips.
    bool visible(const QRectF& logical) const;
    // Records a logical rect as painted (or, with `paints` false, clipped) for the open
    // shadow layers, with what was drawn there.
    void touch(const QRectF& logical, std::string_view detail, bool paints = true);
    static std::string paintAlpha(const Paint& paint);
    double deviceScale() const;

    QImage& target_;
    CanvasResources& res_;
    QPainter base_;
    QPainter* current_;
    std::vector<Layer> layers_;
    std::vector<Point> translations_;
    std::vector<double> opacities_;
    std::vector<Clip> clips_;
    std::size_t appliedClips_ = 0;
    std::optional<QColor> background_;
};

}  // namespace orvane::ui::qt
