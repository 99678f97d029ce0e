/*
 * Draws the UI's shapes, text, images, symbols and shadows onto a QImage through QPainter, keeping
 * stacks of clips, opacities and translations that callers push and pop in pairs. Clips are only
 * recorded when pushed and are applied to the painter just before something is drawn under them;
 * the background colour is likewise filled only at the first drawing or at destruction. Shadow
 * layers send drawing into pooled offscreen buffers, and closing a layer lays a blurred, tinted
 * copy of what was drawn under the content on the painter below. Gradients, outline masks,
 * shadows, layer shadows and glyph bounds are cached in the shared CanvasResources, with keys
 * built from the raw bytes of the values involved.
 */
#include "ui/qt/canvas.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QStaticText>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "ui/qt/fonts.h"
#include "ui/symbols.h"

namespace orvane::ui::qt {
namespace {

// Each channel is clamped to 0…1 first, so a component of 1.2 becomes 1 and one of -0.1 becomes 0.
QColor toQColor(const Rgba& c) {
    return QColor::fromRgbF(static_cast<float>(std::clamp(c.r, 0.0, 1.0)), static_cast<float>(std::clamp(c.g, 0.0, 1.0)),
                            static_cast<float>(std::clamp(c.b, 0.0, 1.0)), static_cast<float>(std::clamp(c.a, 0.0, 1.0)));
}

QRectF toQRect(const Rect& r) { return {r.x(), r.y(), r.width(), r.height()}; }

// Blur of a material and a shadow: `radius` points is about two standard deviations.
constexpr double kMaterialBlurRadius = 20;
// A radius of 20 points gives a sigma of 10.
double sigmaFor(double radius) { return radius / 2; }

// Gradient fills at least this many device pixels large are drawn once and kept.
constexpr double kCachedGradientPixels = 200000;

// Tint laid over the blurred backdrop, by thickness and scheme.
QColor materialTint(const MaterialPaint& m) {
    // Indexed by the material's underlying value, so that value must be below 4; lighter schemes
    // lay white over the backdrop, other schemes lay black.
    static constexpr double light[] = {0.35, 0.45, 0.55, 0.70};
    static constexpr double dark[] = {0.30, 0.38, 0.45, 0.60};
    const auto i = static_cast<std::size_t>(m.material);
    return m.scheme == ColorScheme::light ? QColor::fromRgbF(1, 1, 1, static_cast<float>(light[i]))
                                          : QColor::fromRgbF(0, 0, 0, static_cast<float>(dark[i]));
}

// Appends the object bytes of each value in turn, so keys compare exact bit patterns: an int 3 and
// a double 3.0 give different keys, as do 0.0 and -0.0.
template <class... T>
std::string bytesKey(const T&... values) {
    std::string key;
    (key.append(reinterpret_cast<const char*>(&values), sizeof values), ...);
    return key;
}

// `tint` coloured where `alpha` has coverage, blurred by `sigma` pixels.
Blurred tintedBlur(const QImage& alpha, const QColor& tint, double sigma) {
    // The image is filled with the tint, then DestinationIn keeps it only where `alpha` has
    // coverage, scaled by that coverage, before blurring.
    QImage coloured(alpha.size(), QImage::Format_ARGB32_Premultiplied);
    coloured.fill(tint);
    {
        QPainter p(&coloured);
        p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        p.drawImage(0, 0, alpha);
    }
    return blurred(coloured, sigma);
}

// Within a hundredth of a whole number: 3.995 counts, 3.98 does not.
bool integral(double v) { return std::abs(v - std::round(v)) < 0.01; }

// The whole pixels whose centres lie inside `r`.
QRect pixelsOf(const QRectF& r) {
    // Each edge is rounded to the nearest whole pixel; QRect's bottom-right is inclusive, hence
    // the -1. For 0.4…2.6 this gives pixels 0 to 2, whose centres 0.5, 1.5 and 2.5 lie inside.
    return QRect(QPoint(static_cast<int>(std::lround(r.left())), static_cast<int>(std::lround(r.top()))),
                 QPoint(static_cast<int>(std::lround(r.right())) - 1, static_cast<int>(std::lround(r.bottom())) - 1));
}

// The whole pixels lying wholly inside `r`; the pixels whose centres lie inside it when none do.
QRect pixelsWithin(const QRectF& r) {
    // Edges within 0.01 of a whole pixel count as on it. For 0.4…2.6 only pixel 1 is wholly
    // inside; for 0.4…1.3 none is, so pixelsOf gives pixel 0.
    const QRect inner(QPoint(static_cast<int>(std::ceil(r.left() - 0.01)), static_cast<int>(std::ceil(r.top() - 0.01))),
                      QPoint(static_cast<int>(std::floor(r.right() + 0.01)) - 1, static_cast<int>(std::floor(r.bottom() + 0.01)) - 1));
    return inner.isEmpty() ? pixelsOf(r) : inner;
}

// While alive, the painter's coordinates are the target's pixels (world transform undone).
class DevicePixels {
public:
    // The device transform already scales by the target's pixel ratio; a world scale of 1/ratio
    // cancels it, and any world translation or scale is dropped until the destructor puts the
    // saved transform back.
    DevicePixels(QPainter& painter, double ratio) : painter_(painter), world_(painter.worldTransform()) {
        painter_.setWorldTransform(QTransform::fromScale(1 / ratio, 1 / ratio));
    }
    ~DevicePixels() { painter_.setWorldTransform(world_); }
    DevicePixels(const DevicePixels&) = delete;
    DevicePixels& operator=(const DevicePixels&) = delete;

private:
    QPainter& painter_;
    QTransform world_;
};

// A brush drawing `image` with `source` (image pixels) onto `target` (device pixels).
// Nearly 1:1 is snapped to whole pixels, which the painter copies without filtering.
QBrush imageBrush(const QImage& image, const QRectF& source, const QRectF& target) {
    // In the snapped case only a rounded translation is kept: source x 10 onto target x 110.4
    // moves the image by 100. Otherwise the source's top-left goes to the origin, is scaled to the
    // target's size and moved to the target.
    QBrush brush(image);
    const double kx = target.width() / source.width(), ky = target.height() / source.height();
    if (std::abs(kx - 1) < 1e-3 && std::abs(ky - 1) < 1e-3) {
        brush.setTransform(QTransform::fromTranslate(std::round(target.x() - source.x()), std::round(target.y() - source.y())));
    } else {
        brush.setTransform(QTransform::fromTranslate(-source.x(), -source.y()) * QTransform::fromScale(kx, ky) *
                           QTransform::fromTranslate(target.x(), target.y()));
    }
    return brush;
}

}  // namespace

// The painter works on `target` from construction on; `background`, when given, is not filled yet
// but on the first drawing (see prepare).
QtCanvas::QtCanvas(QImage& target, CanvasResources& resources, std::optional<QColor> background)
    : target_(target), res_(resources), base_(&target), current_(&base_), background_(background) {
    base_.setRenderHint(QPainter::Antialiasing);
    base_.setRenderHint(QPainter::SmoothPixmapTransform);
    base_.setRenderHint(QPainter::TextAntialiasing);
}

// Fills a still pending background, then closes any open shadow layers innermost first so their
// content and shadows reach the frame before the painter ends.
QtCanvas::~QtCanvas() {
    prepare();
    while (!layers_.empty()) endShadowLayer();
    base_.end();
}

// Length of the device transform's first column: the horizontal scale including the pixel ratio,
// unchanged by rotation. With ratio 2 and no world scaling this is 2.
double QtCanvas::deviceScale() const {
    const QTransform t = current_->deviceTransform();
    return std::hypot(t.m11(), t.m12());
}

// Runs at most once per pending background: it is reset at the end and fillWholeTarget may consume
// it instead.
void QtCanvas::prepare() {
    if (!background_) return;
    // When the image's data is shared, QImage::fill would give `target_` its own copy apart from
    // the pixels the painter draws on, so in that case the fill goes through the painter.
    if (target_.isDetached()) {
        target_.fill(*background_);  // in place: the painter keeps drawing on the same pixels
    } else {
        DevicePixels pixels(base_, target_.devicePixelRatio());
        // Source mode replaces pixels, alpha included, rather than blending over whatever the
        // image held.
        base_.setCompositionMode(QPainter::CompositionMode_Source);
        base_.fillRect(QRect(QPoint(0, 0), target_.size()), *background_);
        base_.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
    background_.reset();
}

// True when the rect, mapped to device pixels, still has area inside the target and inside every
// clip's bounding rect; for rounded clips this errs towards drawing. The loop stops as soon as
// nothing is left.
bool QtCanvas::visible(const QRectF& logical) const {
    const double ratio = target_.devicePixelRatio();
    const QTransform toDevice = QTransform::fromScale(ratio, ratio);
    QRectF area = current_->deviceTransform().mapRect(logical);
    area = area.intersected(QRectF(QPointF(0, 0), QSizeF(target_.size())));
    for (const Clip& clip : clips_) {
        if (area.isEmpty()) break;
        area = area.intersected((clip.transform * toDevice).mapRect(toQRect(clip.shape.rect)));
    }
    return !area.isEmpty();
}

// Device pixels lying wholly inside every clip's rect and the target; fillMaterial samples only
// these.
QRect QtCanvas::clipPixels() const {
    const double ratio = target_.devicePixelRatio();
    const QTransform toDevice = QTransform::fromScale(ratio, ratio);
    QRect area(QPoint(0, 0), target_.size());
    for (const Clip& clip : clips_) area = area.intersected(pixelsWithin((clip.transform * toDevice).mapRect(toQRect(clip.shape.rect))));
    return area;
}

// Records a drawing in every open shadow layer: the padded device rect joins the layer's dirty
// area when `paints`, and the drawing's placement and `detail` join its signature, which
// endShadowLayer uses as the cache key.
void QtCanvas::touch(const QRectF& logical, std::string_view detail, bool paints) {
    if (layers_.empty()) return;
    const QRectF device = current_->deviceTransform().mapRect(logical);
    // Aligned outward to whole pixels and padded by 2 pixels on each side.
    const QRect pixels = device.toAlignedRect().adjusted(-2, -2, 2, 2);
    for (Layer& layer : layers_) {
        if (paints) layer.dirty |= pixels;
        // The first drawing fixes the anchor; later placements are measured from it.
        if (!layer.anchor) layer.anchor = device.topLeft();
        // What was drawn where, relative to the first drawing: equal signatures give equal
        // coverage, so the layer's blurred shadow can be reused wherever it now lies.
        const QPointF at = device.topLeft() - *layer.anchor;
        // Positions and sizes in quarter pixels: an offset of 10.3 becomes lround(41.2) = 41.
        const auto quarter = [](double v) { return static_cast<int>(std::lround(v * 4)); };
        layer.signature += bytesKey(quarter(at.x()), quarter(at.y()), quarter(device.width()), quarter(device.height()),
                                    current_->opacity());
        layer.signature += detail;
        layer.signature += '\0';
    }
}

// Only alpha reaches the signature because the shadow is made from coverage tinted with the
// layer's colour: two solid colours with the same alpha give the same key, and every material
// gives "m".
std::string QtCanvas::paintAlpha(const Paint& paint) {
    if (const auto* c = std::get_if<Rgba>(&paint)) return bytesKey('c', c->a);
    if (const auto* g = std::get_if<GradientPaint>(&paint)) {
        std::string key(1, 'g');
        for (const Rgba& c : g->colors) key += bytesKey(c.a);
        return key;
    }
    return std::string(1, 'm');
}

// A single gradient colour becomes one stop at 0; with more, the stops are spread evenly, so three
// colours sit at 0, 0.5 and 1. An empty colour list sets no stops here.
QBrush QtCanvas::brushFor(const Paint& paint) const {
    if (const auto* c = std::get_if<Rgba>(&paint)) return QBrush(toQColor(*c));
    if (const auto* g = std::get_if<GradientPaint>(&paint)) {
        QLinearGradient gradient(QPointF(g->start.x, g->start.y), QPointF(g->end.x, g->end.y));
        const auto n = g->colors.size();
        if (n == 1) gradient.setColorAt(0, toQColor(g->colors[0]));
        for (std::size_t i = 0; n > 1 && i < n; ++i) {
            gradient.setColorAt(static_cast<double>(i) / static_cast<double>(n - 1), toQColor(g->colors[i]));
        }
        return QBrush(gradient);
    }
    // A material used as a text or symbol colour: the scheme's primary colour.
    const auto& m = std::get<MaterialPaint>(paint);
    return QBrush(m.scheme == ColorScheme::light ? QColor(Qt::black) : QColor(Qt::white));
}

// ----- clips

void QtCanvas::pushClip(const ShapePath& shape) {
    // A clip changes what later drawings cover, so it enters open layers' signatures, but it
    // paints nothing and leaves the dirty area alone.
    if (!layers_.empty())
        touch(toQRect(shape.rect), "C" + bytesKey(static_cast<int>(shape.kind), shape.cornerRadius), false);
    // Stored with the transform of now and no painter; applyClips sets it on the painter later, so
    // clips pushed and popped with nothing drawn under them never touch the painter.
    clips_.push_back({shape, current_->worldTransform(), nullptr});
}

// Applies the pending clips in order to the current painter, each behind its own save() so that
// popClip can undo it. The clip's own transform is set while clipping because the clip was pushed
// under it, then the present transform is put back. The painter is recorded since a shadow layer
// may have changed `current_` by pop time.
void QtCanvas::applyClips() {
    for (; appliedClips_ < clips_.size(); ++appliedClips_) {
        Clip& clip = clips_[appliedClips_];
        clip.painter = current_;
        const QTransform now = current_->worldTransform();
        current_->save();
        current_->setWorldTransform(clip.transform);
        if (clip.shape.kind == ShapePath::Kind::rect) {
            current_->setClipRect(toQRect(clip.shape.rect), Qt::IntersectClip);
        } else {
            current_->setClipPath(shapeOutline(clip.shape), Qt::IntersectClip);
        }
        current_->setWorldTransform(now);
    }
}

void QtCanvas::popClip() {
    // Popping with no clip pushed does nothing.
    if (clips_.empty()) return;
    // Marks the end of a clip in open layers' signatures, so content drawn after it gives a
    // different key from content still inside it.
    for (Layer& layer : layers_) layer.signature += "c";
    // Clips are applied in push order, so the top one was applied only when all of them were; an
    // unapplied clip is simply dropped.
    if (appliedClips_ == clips_.size()) {
        // restore() also brings back the transform and opacity of the moment the clip was
        // applied; keep those of now.
        QPainter* painter = clips_.back().painter;
        const QTransform transform = painter->worldTransform();
        const double opacity = painter->opacity();
        painter->restore();
        painter->setWorldTransform(transform);
        painter->setOpacity(opacity);
        --appliedClips_;
    }
    clips_.pop_back();
}

// Works out, for the clips not yet applied, one device-pixel shape and a whole-pixel bound, so
// that drawImage can draw into the shape instead of clipping. Rect clips narrow the bound; a
// single rounded or other shape becomes the shape, with its corner radius scaled, e.g. radius 8 at
// ratio 2 becomes 16. A rotating transform or a second non-rect clip gives nullopt.
std::optional<QtCanvas::ClipArea> QtCanvas::pendingClipArea(const QRectF& area) const {
    // Clips are pushed under translations and the device scale only, so a shape maps to
    // device pixels by mapping its rect and scaling its corner radius.
    const double ratio = target_.devicePixelRatio();
    const QTransform toDevice = QTransform::fromScale(ratio, ratio);
    QRectF bound = toDevice.mapRect(area);
    std::optional<ShapePath> shaped;
    for (std::size_t i = appliedClips_; i < clips_.size(); ++i) {
        const Clip& clip = clips_[i];
        const QTransform t = clip.transform * toDevice;
        if (t.isRotating()) return std::nullopt;
        const QRectF r = t.mapRect(toQRect(clip.shape.rect));
        if (clip.shape.kind == ShapePath::Kind::rect) {
            bound = bound.intersected(r);
        } else if (!shaped) {
            shaped = ShapePath{clip.shape.kind, Rect(r.x(), r.y(), r.width(), r.height()),
                               clip.shape.cornerRadius * std::abs(t.m11())};
        } else {
            return std::nullopt;
        }
    }
    // With only rect clips pending, the shape is the bound itself.
    if (!shaped) shaped = ShapePath::rectangle(Rect(bound.x(), bound.y(), bound.width(), bound.height()));
    // Whole device pixels: a rect clip's fractional edge is not worth a blended seam.
    return ClipArea{*shaped, pixelsOf(bound)};
}

// Copies device pixels of `image` into the clip's shape. Rect shapes are copied directly; shapes
// other than rounded rects are cut wholly by the outline's mask; rounded rects are split into
// copied bands and masked corners.
void QtCanvas::drawImageInShape(const QImage& image, QPoint offset, const ClipArea& clip) {
    // `offset`: where the image's top-left pixel lands, in device pixels.
    const ShapePath& shape = clip.shape;
    const QRect outer = pixelsOf(toQRect(shape.rect));
    // Only where the shape, the image and the clip's bound overlap is drawn.
    const QRect box = outer.intersected(QRect(offset, image.size())).intersected(clip.bound);
    if (box.isEmpty()) return;
    DevicePixels pixels(*current_, target_.devicePixelRatio());
    auto copy = [&](const QRect& area) {
        const QRect r = area.intersected(box);
        if (!r.isEmpty()) current_->drawImage(r.topLeft(), image, r.translated(-offset));
    };
    auto masked = [&](const QRect& area) {
        const QRect r = area.intersected(box);
        if (r.isEmpty()) return;
        // Copied and converted so DestinationIn can scale each pixel by the outline's coverage of
        // the piece, mask laid out for `r`.
        QImage piece = image.copy(r.translated(-offset)).convertToFormat(QImage::Format_ARGB32_Premultiplied);
        {
            QPainter pp(&piece);
            pp.setCompositionMode(QPainter::CompositionMode_DestinationIn);
            pp.drawImage(0, 0, outlineMask(shapeOutline(shape), r));
        }
        current_->drawImage(r.topLeft(), piece);
    };
    if (shape.kind == ShapePath::Kind::rect) {
        copy(box);
        return;
    }
    if (shape.kind != ShapePath::Kind::roundedRect) {
        masked(box);
        return;
    }
    // Straight-edged bands are copied; only the four corners need the outline's coverage.
    const double half = std::min(outer.width(), outer.height()) / 2.0;
    const int c = std::min(static_cast<int>(std::ceil(std::min(1.6 * shape.cornerRadius, half))) + 1,
                           static_cast<int>(half));
    const int l = outer.left(), t = outer.top(), w = outer.width(), h = outer.height();
    // The full-width middle band, then the top and bottom strips between the corners.
    copy(QRect(l, t + c, w, h - 2 * c));
    copy(QRect(l + c, t, w - 2 * c, c));
    copy(QRect(l + c, t + h - c, w - 2 * c, c));
    masked(QRect(l, t, c, c));
    masked(QRect(l + w - c, t, c, c));
    masked(QRect(l, t + h - c, c, c));
    masked(QRect(l + w - c, t + h - c, c, c));
}

// ----- opacity and translation

void QtCanvas::pushOpacity(double alpha) {
    // The previous value is saved so popOpacity restores it exactly; nested values multiply, so
    // 0.5 then 0.4 gives 0.2, with `alpha` clamped to 0…1.
    opacities_.push_back(current_->opacity());
    current_->setOpacity(current_->opacity() * std::clamp(alpha, 0.0, 1.0));
}

void QtCanvas::popOpacity() {
    if (opacities_.empty()) return;
    current_->setOpacity(opacities_.back());
    opacities_.pop_back();
}

// popTranslate undoes this by translating back by the same offset on whatever painter is current
// at pop time.
void QtCanvas::pushTranslate(Point offset) {
    translations_.push_back(offset);
    current_->translate(offset.x, offset.y);
}

void QtCanvas::popTranslate() {
    if (translations_.empty()) return;
    const Point offset = translations_.back();
    translations_.pop_back();
    current_->translate(-offset.x, -offset.y);
}

// ----- shapes

void QtCanvas::fill(const ShapePath& shape, const Paint& paint) {
    // fillWholeTarget is tried before prepare because it composes the pending background itself;
    // prepare first would paint the background for nothing.
    if (shape.rect.isEmpty() || !visible(toQRect(shape.rect))) return;
    if (const auto* g = std::get_if<GradientPaint>(&paint); g && fillWholeTarget(shape, *g)) return;
    prepare();
    applyClips();
    // Shape kind, corner radius and the paint's alpha enter open layers' signatures.
    if (!layers_.empty()) touch(toQRect(shape.rect), "f" + bytesKey(static_cast<int>(shape.kind), shape.cornerRadius) + paintAlpha(paint));
    if (const auto* m = std::get_if<MaterialPaint>(&paint)) {
        fillMaterial(shapeOutline(shape), *m);
        return;
    }
    // Clips are already applied, so the cached image is drawn under them.
    if (const auto* g = std::get_if<GradientPaint>(&paint); g && fillCachedGradient(shape, *g)) return;
    const QBrush brush = brushFor(paint);
    if (shape.kind == ShapePath::Kind::rect) {
        current_->fillRect(toQRect(shape.rect), brush);
        return;
    }
    current_->fillPath(shapeOutline(shape), brush);
}

// Handles a rect gradient that covers the whole target while the background is still pending,
// drawn on the base painter at full opacity under rect clips that each cover the whole target. The
// background and gradient are composed into one target-sized image, cached by size, background
// colour, device endpoints and colours, and copied over the frame.
bool QtCanvas::fillWholeTarget(const ShapePath& shape, const GradientPaint& gradient) {
    // A gradient over the whole of a frame not drawn on yet (a screen's background): the
    // background colour and the gradient are composed once, then copied in one pass.
    if (!background_ || shape.kind != ShapePath::Kind::rect || current_ != &base_ || current_->opacity() < 1) return false;
    const QRectF area = current_->deviceTransform().mapRect(toQRect(shape.rect));
    const QRectF whole(QPointF(0, 0), QSizeF(target_.size()));
    if (!area.contains(whole) || !visible(toQRect(shape.rect))) return false;
    for (const Clip& clip : clips_) {
        if (!(clip.transform * QTransform::fromScale(target_.devicePixelRatio(), target_.devicePixelRatio()))
                 .mapRect(toQRect(clip.shape.rect))
                 .contains(whole) ||
            clip.shape.kind != ShapePath::Kind::rect)
            return false;
    }
    // Gradient endpoints go from logical to device pixels: a rect at x 0 with width 390 drawn 780
    // pixels wide gives sx 2, so a start at x 195 lands at 390.
    const double sx = area.width() / shape.rect.width(), sy = area.height() / shape.rect.height();
    const QPointF start((gradient.start.x - shape.rect.x()) * sx + area.x(), (gradient.start.y - shape.rect.y()) * sy + area.y());
    const QPointF end((gradient.end.x - shape.rect.x()) * sx + area.x(), (gradient.end.y - shape.rect.y()) * sy + area.y());
    const QRgb base = background_->rgba();
    std::string key = bytesKey(target_.width(), target_.height(), base, start.x(), start.y(), end.x(), end.y());
    for (const Rgba& c : gradient.colors) key += bytesKey(c.r, c.g, c.b, c.a);
    auto it = res_.gradients.find(key);
    if (it == res_.gradients.end()) {
        QImage image(target_.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(*background_);
        {
            GradientPaint local = gradient;
            local.start = {start.x(), start.y()};
            local.end = {end.x(), end.y()};
            QPainter p(&image);
            p.fillRect(image.rect(), brushFor(local));
        }
        // The gradient cache, shared with fillCachedGradient, is emptied whole once it holds 8
        // images.
        if (res_.gradients.size() >= 8) res_.gradients.clear();
        it = res_.gradients.emplace(std::move(key), std::move(image)).first;
    }
    // The background is in the image, so prepare must not paint it again.
    background_.reset();
    DevicePixels pixels(*current_, target_.devicePixelRatio());
    // Source copies the image's pixels as they are, replacing what the frame held.
    current_->setCompositionMode(QPainter::CompositionMode_Source);
    current_->drawImage(QPoint(0, 0), it->second);
    current_->setCompositionMode(QPainter::CompositionMode_SourceOver);
    return true;
}

// Caches large rect gradients drawn under a non-rotating, positively scaled transform at
// whole-pixel positions and sizes. A 390×844 rect at ratio 2 covers 780×1688 = 1,316,640 pixels
// and is cached. Endpoints are taken relative to the rect, so the key holds no position and one
// image serves the same gradient anywhere.
bool QtCanvas::fillCachedGradient(const ShapePath& shape, const GradientPaint& gradient) {
    // Large gradient backgrounds are the same every frame: draw them once, then copy.
    if (shape.kind != ShapePath::Kind::rect) return false;
    const QTransform device = current_->deviceTransform();
    if (device.isRotating() || device.m11() <= 0 || device.m22() <= 0) return false;
    const QRectF area = device.mapRect(toQRect(shape.rect));
    if (area.width() * area.height() < kCachedGradientPixels || !integral(area.x()) || !integral(area.y()) ||
        !integral(area.width()) || !integral(area.height()))
        return false;
    const QSize pixels(static_cast<int>(std::lround(area.width())), static_cast<int>(std::lround(area.height())));
    const double sx = area.width() / shape.rect.width(), sy = area.height() / shape.rect.height();
    std::string key = bytesKey(pixels.width(), pixels.height(), (gradient.start.x - shape.rect.x()) * sx,
                               (gradient.start.y - shape.rect.y()) * sy, (gradient.end.x - shape.rect.x()) * sx,
                               (gradient.end.y - shape.rect.y()) * sy);
    for (const Rgba& c : gradient.colors) key += bytesKey(c.r, c.g, c.b, c.a);
    auto it = res_.gradients.find(key);
    if (it == res_.gradients.end()) {
        QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
        // The image starts transparent and is drawn with SourceOver, so a gradient with
        // translucent colours blends over what is below, as a direct fill would.
        image.fill(Qt::transparent);
        {
            GradientPaint local = gradient;
            local.start = {(gradient.start.x - shape.rect.x()) * sx, (gradient.start.y - shape.rect.y()) * sy};
            local.end = {(gradient.end.x - shape.rect.x()) * sx, (gradient.end.y - shape.rect.y()) * sy};
            QPainter p(&image);
            p.fillRect(image.rect(), brushFor(local));
        }
        if (res_.gradients.size() >= 8) res_.gradients.clear();
        it = res_.gradients.emplace(std::move(key), std::move(image)).first;
    }
    DevicePixels pixelsMode(*current_, target_.devicePixelRatio());
    current_->drawImage(QPoint(static_cast<int>(std::lround(area.x())), static_cast<int>(std::lround(area.y()))),
                        it->second);
    return true;
}

// A zero or negative width draws nothing; visibility and the layer's dirty area are padded by the
// width because the pen reaches past the outline.
void QtCanvas::stroke(const ShapePath& shape, const Paint& paint, double lineWidth) {
    if (shape.rect.isEmpty() || lineWidth <= 0) return;
    if (!visible(toQRect(shape.rect).adjusted(-lineWidth, -lineWidth, lineWidth, lineWidth))) return;
    prepare();
    applyClips();
    if (!layers_.empty())
        touch(toQRect(shape.rect).adjusted(-lineWidth, -lineWidth, lineWidth, lineWidth),
              "s" + bytesKey(static_cast<int>(shape.kind), shape.cornerRadius, lineWidth) + paintAlpha(paint));
    QPen pen(brushFor(paint), lineWidth);
    pen.setJoinStyle(Qt::RoundJoin);
    current_->strokePath(shapeOutline(shape), pen);
}

// Fills `path` with a tinted blur of what the frame already holds behind it. Sigma is in device
// pixels: 10 × scale, so 20 at scale 2, and sampling reaches 2 sigma, here 40 pixels, past the
// shape, but never past the clips.
void QtCanvas::fillMaterial(const QPainterPath& path, const MaterialPaint& material) {
    QPainter& p = *current_;
    const QTransform device = p.deviceTransform();
    const double sigma = sigmaFor(kMaterialBlurRadius) * deviceScale();
    const QRect bounds = device.mapRect(path.boundingRect()).toAlignedRect();
    const int margin = static_cast<int>(2 * sigma);
    // Only what lies behind inside the clips is sampled: at the clip's edge the blur extends
    // the edge pixels instead of reaching the pixels outside (a sheet's dimmed backdrop).
    const QRect sample = bounds.adjusted(-margin, -margin, margin, margin).intersected(clipPixels());
    if (sample.isEmpty()) {
        // With nothing to sample, a flat tint stands in, 0.3 more opaque: the first light
        // thickness goes from 0.35 to 0.65.
        QColor tint = materialTint(material);
        tint.setAlphaF(std::min(1.0f, tint.alphaF() + 0.3f));
        p.fillPath(path, tint);
        return;
    }
    // Blur what is behind (read in place), tint it and cut it to the outline in a small
    // image of the shape's pixels, then lay that on the frame unscaled. Scaled and
    // path fills straight onto the frame would be handed to Qt's worker threads, which
    // costs more than it saves at this size.
    const qsizetype bpl = target_.bytesPerLine();
    // Wraps the target's pixels in the sample rect without copying them: the row stride stays the
    // target's, and the start is offset by rows times stride plus columns times bytes per pixel.
    const QImage behind(target_.constBits() + sample.y() * bpl + sample.x() * (target_.depth() / 8), sample.width(),
                        sample.height(), bpl, target_.format());
    const Blurred backdrop = blurred(behind, sigma);
    const QRect box = bounds.intersected(QRect(QPoint(0, 0), target_.size()));
    if (box.isEmpty()) return;
    QImage piece(box.size(), QImage::Format_ARGB32_Premultiplied);
    if (!sample.contains(box)) piece.fill(Qt::transparent);  // beyond the clip: only partly covered edge pixels show
    {
        QPainter pp(&piece);
        pp.setCompositionMode(QPainter::CompositionMode_Source);
        pp.setRenderHint(QPainter::SmoothPixmapTransform);
        // The blurred backdrop is stretched by its factor back to the sample's full size and
        // placed where the sample lies relative to the piece.
        pp.drawImage(QRectF(QPointF(sample.topLeft() - box.topLeft()), QSizeF(backdrop.image.size() * backdrop.factor)),
                     backdrop.image);
        pp.setCompositionMode(QPainter::CompositionMode_SourceOver);
        pp.fillRect(piece.rect(), materialTint(material));
        // Cuts the tinted backdrop to the outline's coverage, mapped into device pixels for the
        // piece's box.
        pp.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        pp.drawImage(0, 0, outlineMask(device.map(path), box));
    }
    DevicePixels pixels(p, target_.devicePixelRatio());
    p.drawImage(box.topLeft(), piece);
}

// Returns an antialiased coverage image of `outline` over `box`, cached. The key holds the box
// size, the outline's bounds and offset in eighths of a pixel, the element count and about eight
// sampled element positions: with 40 elements the step is 5 and elements 0, 5, … 35 are used; with
// 3, all of them.
QImage QtCanvas::outlineMask(const QPainterPath& outline, const QRect& box) {
    // Masks repeat (the same buttons on every card): keyed by size and sub-pixel offset.
    const QRectF bounds = outline.boundingRect();
    const QPointF offset = bounds.topLeft() - QPointF(box.topLeft());
    const auto quantize = [](double v) { return static_cast<int>(std::lround(v * 8)); };
    std::string key = bytesKey(box.width(), box.height(), quantize(offset.x()), quantize(offset.y()),
                               quantize(bounds.width()), quantize(bounds.height()), outline.elementCount());
    for (int i = 0; i < outline.elementCount(); i += std::max(1, outline.elementCount() / 8)) {
        const auto e = outline.elementAt(i);
        key += bytesKey(quantize(e.x - bounds.x()), quantize(e.y - bounds.y()));
    }
    if (auto it = res_.masks.find(key); it != res_.masks.end()) return it->second;
    QImage mask(box.size(), QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::transparent);
    {
        QPainter mp(&mask);
        mp.setRenderHint(QPainter::Antialiasing);
        mp.translate(-box.topLeft());
        mp.fillPath(outline, Qt::black);
    }
    // The mask cache is emptied whole once it holds more than 256 entries.
    if (res_.masks.size() > 256) res_.masks.clear();
    res_.masks.emplace(std::move(key), mask);
    return mask;
}

// ----- text, images, symbols

void QtCanvas::drawText(const TextRun& run) {
    // Empty text or a zero-width rect draws nothing.
    if (run.text.empty() || run.rect.width() <= 0) return;
    // Glyphs may reach a little past the measured box (italics, emoji, descenders).
    const double slack = run.font.size() / 2;
    if (!visible(toQRect(run.rect).adjusted(-slack, -slack, slack, slack))) return;
    // Wrapping at the laid-out width reproduces the measured lines; the margin covers rounding.
    const auto block = res_.layouts->get(run.text, run.font, run.rect.width() + 0.01, run.lineLimit);
    if (block->lines.empty()) return;
    prepare();
    applyClips();
    // The text itself, its font and layout settings and the paint's alpha enter the signature, so
    // different text gives a different shadow key.
    if (!layers_.empty())
        touch(toQRect(run.rect).adjusted(-2, -2, 2, 2),
              "t" + run.text + bytesKey(run.font.size(), static_cast<int>(run.font.weight()), static_cast<int>(run.font.design()),
                                        static_cast<int>(run.alignment), run.lineLimit.value_or(0)) +
                  paintAlpha(run.paint));
    QPainter& p = *current_;
    p.setFont(block->font);
    p.setPen(QPen(brushFor(run.paint), 1));
    for (const auto& line : block->lines) {
        double x = run.rect.x();
        // Centred lines get half the free width, trailing lines all of it: a 150-wide line in a
        // 200-wide rect moves by 25 or 50.
        if (run.alignment == TextAlignment::center) x += (run.rect.width() - line.width) / 2;
        if (run.alignment == TextAlignment::trailing) x += run.rect.width() - line.width;
        p.drawStaticText(QPointF(x, run.rect.y() + line.top), line.text);
    }
}

// The image is asked for at its drawn size in device pixels, rounded up with a small tolerance so
// that 100.0000001 stays 100 and never below 1 pixel. A null image draws nothing.
void QtCanvas::drawImage(std::string_view bundleName, const Rect& dest, ContentMode mode) {
    // Images out of sight are not even asked for: no decoding for them.
    if (res_.images == nullptr || dest.isEmpty() || !visible(toQRect(dest))) return;
    const QRectF target = toQRect(dest);
    const QRectF device = current_->deviceTransform().mapRect(target);
    const QSize pixels(std::max(1, static_cast<int>(std::ceil(device.width() - 1e-6))),
                       std::max(1, static_cast<int>(std::ceil(device.height() - 1e-6))));
    const QImage image = res_.images->image(bundleName, pixels, mode);
    if (image.isNull()) return;
    prepare();
    if (!layers_.empty()) touch(target, "i" + std::string(bundleName) + bytesKey(static_cast<int>(mode), image.hasAlphaChannel()));
    const double iw = image.width(), ih = image.height();
    QRectF source(0, 0, iw, ih);
    QRectF where = target;
    // In fill mode, 400×400 drawn into 200×100: s = max(0.5, 0.25) = 0.5, so the source is the
    // centred 400×200 strip from y 100. Otherwise s is the smaller ratio, 0.25, and a 100×100
    // image is centred in the target.
    if (mode == ContentMode::fill) {
        // The centred part of the image with the destination's aspect ratio.
        const double s = std::max(target.width() / iw, target.height() / ih);
        const double sw = target.width() / s, sh = target.height() / s;
        source = QRectF((iw - sw) / 2, (ih - sh) / 2, sw, sh);
    } else {
        const double s = std::min(target.width() / iw, target.height() / ih);
        const QSizeF size(iw * s, ih * s);
        where = QRectF(target.center() - QPointF(size.width() / 2, size.height() / 2), size);
    }
    const QTransform world = current_->worldTransform();
    // Used when the pending clips reduce to one shape under no rotation; those clips stay pending
    // and the image is drawn into the shape in device pixels.
    if (auto clip = pendingClipArea(world.mapRect(where))) {
        // The clip's outline is drawn into instead of built as a clip: antialiased edges,
        // and an image at its drawn size is copied without filtering.
        const double ratio = target_.devicePixelRatio();
        const QRectF placed = QTransform::fromScale(ratio, ratio).mapRect(world.mapRect(where));
        // Decoded sizes are whole pixels: within half a percent of the drawn size, and
        // covering all of the clip that shows, the pixels are copied centred as they are.
        const QPoint offset(static_cast<int>(std::lround(placed.center().x() - source.center().x())),
                            static_cast<int>(std::lround(placed.center().y() - source.center().y())));
        const QRect shown = pixelsOf(toQRect(clip->shape.rect)).intersected(clip->bound).intersected(pixelsOf(placed));
        // Within half a percent of the image's own size, and with the image covering every shown
        // pixel of the clip, pixels are copied 1:1 without filtering.
        if (std::abs(placed.width() / source.width() - 1) < 0.005 &&
            std::abs(placed.height() / source.height() - 1) < 0.005 &&
            QRect(offset + source.topLeft().toPoint(), source.size().toSize()).contains(shown)) {
            drawImageInShape(image, offset, *clip);
            return;
        }
        // Otherwise the image is scaled by a brush and the clip's outline is filled with it,
        // inside the bound, in device pixels.
        const QBrush brush = imageBrush(image, source, placed);
        DevicePixels pixels(*current_, ratio);
        current_->save();
        current_->setClipRect(clip->bound, Qt::IntersectClip);
        current_->fillPath(shapeOutline(clip->shape), brush);
        current_->restore();
        return;
    }
    // No shape to draw into: clips are applied on the painter and the image is scaled into place.
    applyClips();
    current_->drawImage(where, image, source);
}

void QtCanvas::drawSymbol(std::string_view name, const Rect& rect, double pointSize, const Paint& paint) {
    if (pointSize <= 0 || !visible(toQRect(rect).adjusted(-pointSize, -pointSize, pointSize, pointSize))) return;
    prepare();
    applyClips();
    // The brush comes before the name is resolved so a missing symbol's placeholder is drawn in
    // the same paint.
    const QBrush brush = brushFor(paint);
    if (!layers_.empty())
        touch(toQRect(rect).adjusted(-pointSize, -pointSize, pointSize, pointSize),
              "y" + std::string(name) + bytesKey(pointSize) + paintAlpha(paint));
    const auto codepoint = resolveSymbol(name);
    if (!codepoint) {
        drawPlaceholder(rect, pointSize, brush);
        return;
    }
    const QFont font = symbolFont(pointSize * kSymbolScale);
    const QString glyph = QString::fromUcs4(&*codepoint, 1);
    // Codepoint in the high 32 bits, the font's pixel size in the low 32, so each glyph at each
    // size has its own cached bounds.
    const std::uint64_t key = (static_cast<std::uint64_t>(*codepoint) << 32) | static_cast<std::uint32_t>(font.pixelSize());
    auto it = res_.glyphBounds.find(key);
    if (it == res_.glyphBounds.end()) it = res_.glyphBounds.emplace(key, QFontMetricsF(font).tightBoundingRect(glyph)).first;
    const QRectF ink = it->second;
    // The glyph's ink bounds are relative to its baseline origin, so subtracting their centre from
    // the rect's centre centres the visible glyph, not its advance box.
    const QPointF baseline(rect.midX() - ink.center().x(), rect.midY() - ink.center().y());
    QPainter& p = *current_;
    p.setFont(font);
    p.setPen(QPen(brush, 1));
    p.drawText(baseline, glyph);
}

// The box is 0.8 of the scaled symbol size; the pen is a twelfth of the point size and at least 1,
// so 2 at 24 points.
void QtCanvas::drawPlaceholder(const Rect& rect, double pointSize, const QBrush& brush) {
    // A boxed question mark, so that a missing symbol is seen at once.
    const double side = pointSize * kSymbolScale * 0.8;
    const QRectF box(rect.midX() - side / 2, rect.midY() - side / 2, side, side);
    QPainter& p = *current_;
    p.setPen(QPen(brush, std::max(1.0, pointSize / 12)));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(box, side * 0.15, side * 0.15);
    p.setFont(textFont(pointSize * 0.75, 600));
    p.drawText(box, Qt::AlignCenter, QStringLiteral("?"));
}

// ----- shadows

void QtCanvas::drawShadow(const ShapePath& shape, const Rgba& color, double radius, Point offset) {
    if (shape.rect.isEmpty() || color.a <= 0) return;
    // Visibility is tested 1.5 radius plus one point beyond the offset shape.
    const double reach = 1.5 * std::max(0.0, radius) + 1;
    if (!visible(toQRect(shape.rect).translated(offset.x, offset.y).adjusted(-reach, -reach, reach, reach))) return;
    prepare();
    applyClips();
    const double scale = deviceScale();
    const double sigma = sigmaFor(std::max(0.0, radius));
    // Margin in points around the shape for the blur to spread: radius 10 gives sigma 5 and a
    // margin of 16.
    const double margin = std::ceil(3 * sigma + 1);
    // The key holds the shape's size but not its position or offset, so identical shapes elsewhere
    // reuse one blurred image.
    std::string key = bytesKey(static_cast<int>(shape.kind), shape.rect.width(), shape.rect.height(),
                               shape.cornerRadius, color.r, color.g, color.b, color.a, radius, scale);
    auto it = res_.shadows.find(key);
    if (it == res_.shadows.end()) {
        // The mask is drawn at device scale with the shape moved to (margin, margin); blurring
        // uses sigma in device pixels.
        const QSize pixels(static_cast<int>(std::ceil((shape.rect.width() + 2 * margin) * scale)),
                           static_cast<int>(std::ceil((shape.rect.height() + 2 * margin) * scale)));
        QImage mask(pixels, QImage::Format_ARGB32_Premultiplied);
        mask.fill(Qt::transparent);
        {
            QPainter p(&mask);
            p.setRenderHint(QPainter::Antialiasing);
            p.scale(scale, scale);
            ShapePath local = shape;
            local.rect.origin = {margin, margin};
            p.fillPath(shapeOutline(local), toQColor(color));
        }
        // The shadow cache is emptied whole once it holds more than 512 entries.
        if (res_.shadows.size() > 512) res_.shadows.clear();
        it = res_.shadows.emplace(std::move(key), blurred(mask, sigma * scale)).first;
    }
    const Blurred& shadow = it->second;
    // Placed back by the margin and offset; image size times factor divided by scale turns the
    // blurred pixels back into points.
    const QRectF where(QPointF(shape.rect.x() - margin + offset.x, shape.rect.y() - margin + offset.y),
                       QSizeF(shadow.image.size() * shadow.factor) / scale);
    if (!layers_.empty()) touch(where, "h" + bytesKey(color.a, radius));
    current_->drawImage(where, shadow.image);
}

void QtCanvas::beginShadowLayer(const Rgba& color, double radius, Point offset) {
    // Clips pushed so far belong to the painter the layer is drawn onto.
    prepare();
    applyClips();
    const std::size_t index = layers_.size();
    // One pooled buffer per nesting depth; a buffer is remade only when the target's size or
    // format changes, otherwise it is reused as endShadowLayer left it, cleared where drawn.
    if (res_.layerPool.size() <= index) res_.layerPool.resize(index + 1);
    QImage& buffer = res_.layerPool[index];
    if (buffer.size() != target_.size() || buffer.format() != QImage::Format_ARGB32_Premultiplied) {
        buffer = QImage(target_.size(), QImage::Format_ARGB32_Premultiplied);
        buffer.fill(Qt::transparent);
    }
    buffer.setDevicePixelRatio(target_.devicePixelRatio());
    auto painter = std::make_unique<QPainter>(&buffer);
    // The layer's painter takes the render hints and world transform of now, but starts with full
    // opacity and no clips.
    painter->setRenderHints(current_->renderHints());
    painter->setWorldTransform(current_->worldTransform());
    Layer layer;
    layer.poolIndex = index;
    layer.painter = std::move(painter);
    layer.parent = current_;
    layer.color = color;
    layer.radius = radius;
    layer.offset = offset;
    layers_.push_back(std::move(layer));
    // Drawing goes to the layer's buffer until endShadowLayer makes the parent current again.
    current_ = layers_.back().painter.get();
}

// Closes the innermost layer: a blurred, tinted copy of its coverage is drawn on the parent,
// shifted by the layer's offset, and then its content on top. With nothing drawn inside the frame,
// nothing is laid down.
void QtCanvas::endShadowLayer() {
    if (layers_.empty()) return;
    Layer layer = std::move(layers_.back());
    layers_.pop_back();
    layer.painter->end();
    current_ = layer.parent;
    QImage& buffer = res_.layerPool[layer.poolIndex];
    const QRect dirty = layer.dirty.intersected(QRect(QPoint(0, 0), buffer.size()));
    if (dirty.isEmpty()) return;

    const double scale = target_.devicePixelRatio();
    const double sigma = sigmaFor(std::max(0.0, layer.radius)) * scale;
    // Margin in device pixels: radius 10 at scale 2 gives sigma 10 and a margin of 31.
    const int margin = static_cast<int>(std::ceil(3 * sigma + 1));
    QRect area = dirty.adjusted(-margin, -margin, margin, margin);
    // The same content as before (a card that moved): its shadow is reused.
    const QPoint anchor = layer.anchor ? QPoint(static_cast<int>(std::floor(layer.anchor->x())),
                                                static_cast<int>(std::floor(layer.anchor->y())))
                                       : dirty.topLeft();
    std::string key = layer.signature;
    key += bytesKey(layer.color.r, layer.color.g, layer.color.b, layer.color.a, layer.radius, scale);
    // Content cut by the frame's edge is not the same content: drawn fresh, not kept.
    const bool whole = dirty == layer.dirty;
    const CanvasResources::LayerShadow* use = nullptr;
    if (whole) {
        if (auto it = res_.layerShadows.find(key); it != res_.layerShadows.end()) use = &it->second;
    }
    CanvasResources::LayerShadow fresh;
    if (use == nullptr) {
        // The content's coverage, with room around it for the blur to spread.
        QImage coverage(area.size(), QImage::Format_ARGB32_Premultiplied);
        coverage.fill(Qt::transparent);
        {
            QPainter p(&coverage);
            p.setCompositionMode(QPainter::CompositionMode_Source);
            QImage content = buffer.copy(dirty);
            content.setDevicePixelRatio(1);
            p.drawImage(dirty.topLeft() - area.topLeft(), content);
        }
        // The cached shadow stores its offset from the anchor, so a moved copy of the same content
        // is laid at the new anchor plus that offset.
        fresh = {tintedBlur(coverage, toQColor(layer.color), sigma), area.topLeft() - anchor};
        use = &fresh;
        if (whole) {
            // The layer-shadow cache is emptied whole once it holds 128 entries.
            if (res_.layerShadows.size() >= 128) res_.layerShadows.clear();
            use = &res_.layerShadows.emplace(std::move(key), std::move(fresh)).first->second;
        }
    }
    const Blurred& shadow = use->shadow;
    area.moveTopLeft(anchor + use->fromAnchor);

    QPainter& p = *current_;
    const QTransform world = p.worldTransform();
    // With a plain world transform only the pixel ratio remains, so device pixels divided by the
    // scale place images exactly on whole pixels.
    p.setWorldTransform(QTransform());
    // Logical coordinates of device pixels, now that the world transform is plain.
    auto logical = [scale](const QRectF& px) {
        return QRectF(px.x() / scale, px.y() / scale, px.width() / scale, px.height() / scale);
    };
    // The shadow goes down first, moved by the layer's offset in points, so the content copied
    // next lies above it.
    p.drawImage(logical(QRectF(area.topLeft(), QSizeF(shadow.image.size() * shadow.factor)))
                    .translated(layer.offset.x, layer.offset.y),
                shadow.image);
    // Outer layers record the inner layer's shadow parameters, so their own shadow keys change
    // when it does.
    for (Layer& open : layers_)
        open.signature += "L" + bytesKey(layer.color.a, layer.radius, layer.offset.x, layer.offset.y);
    // The source rect is in the buffer's own pixels, copied to the same place on the parent.
    p.drawImage(logical(QRectF(dirty)), buffer, QRectF(dirty));
    p.setWorldTransform(world);
    // Outer layers now cover both the shadow, moved by the offset in device pixels, and the
    // content.
    for (Layer& open : layers_) {
        open.dirty |= area.translated(static_cast<int>(layer.offset.x * scale), static_cast<int>(layer.offset.y * scale)) |
                      dirty;
    }
    // Leave the buffer clear for its next use.
    QPainter clear(&buffer);
    // Only the dirty rect was drawn, so clearing it returns the pooled buffer to fully transparent
    // for its next use.
    clear.setCompositionMode(QPainter::CompositionMode_Clear);
    clear.fillRect(logical(QRectF(dirty)), Qt::transparent);
}

}  // namespace orvane::ui::qt
