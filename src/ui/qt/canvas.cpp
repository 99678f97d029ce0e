#include "ui/qt/canvas.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QStaticText>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "ui/qt/effects.h"
#include "ui/qt/fonts.h"
#include "ui/symbols.h"

namespace orvane::ui::qt {
namespace {

QColor toQColor(const Rgba& c) {
    return QColor::fromRgbF(static_cast<float>(std::clamp(c.r, 0.0, 1.0)), static_cast<float>(std::clamp(c.g, 0.0, 1.0)),
                            static_cast<float>(std::clamp(c.b, 0.0, 1.0)), static_cast<float>(std::clamp(c.a, 0.0, 1.0)));
}

QRectF toQRect(const Rect& r) { return {r.x(), r.y(), r.width(), r.height()}; }

// Blur of a material and a shadow: `radius` points is about two standard deviations.
constexpr double kMaterialBlurRadius = 20;
double sigmaFor(double radius) { return radius / 2; }

// Tint laid over the blurred backdrop, by thickness and scheme.
QColor materialTint(const MaterialPaint& m) {
    static constexpr double light[] = {0.35, 0.45, 0.55, 0.70};
    static constexpr double dark[] = {0.30, 0.38, 0.45, 0.60};
    const auto i = static_cast<std::size_t>(m.material);
    return m.scheme == ColorScheme::light ? QColor::fromRgbF(1, 1, 1, static_cast<float>(light[i]))
                                          : QColor::fromRgbF(0, 0, 0, static_cast<float>(dark[i]));
}

std::string shadowKey(const ShapePath& s, const Rgba& c, double radius, double scale) {
    double values[] = {static_cast<double>(s.kind), s.rect.width(), s.rect.height(), s.cornerRadius,
                       c.r, c.g, c.b, c.a, radius, scale};
    std::string key(sizeof values, '\0');
    std::memcpy(key.data(), values, sizeof values);
    return key;
}

// `tint` coloured where `alpha` has coverage, blurred by `sigma` pixels.
QImage tintedBlur(const QImage& alpha, const QColor& tint, double sigma) {
    QImage coloured(alpha.size(), QImage::Format_ARGB32_Premultiplied);
    coloured.fill(tint);
    {
        QPainter p(&coloured);
        p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        p.drawImage(0, 0, alpha);
    }
    return blurred(coloured, sigma);
}

}  // namespace

QtCanvas::QtCanvas(QImage& target, CanvasResources& resources)
    : target_(target), res_(resources), base_(&target), current_(&base_) {
    base_.setRenderHint(QPainter::Antialiasing);
    base_.setRenderHint(QPainter::SmoothPixmapTransform);
    base_.setRenderHint(QPainter::TextAntialiasing);
}

QtCanvas::~QtCanvas() {
    while (!layers_.empty()) endShadowLayer();
    base_.end();
}

double QtCanvas::deviceScale() const {
    const QTransform t = current_->deviceTransform();
    return std::hypot(t.m11(), t.m12());
}

void QtCanvas::touch(const QRectF& logical) {
    if (layers_.empty()) return;
    const QRect device = current_->deviceTransform().mapRect(logical).toAlignedRect().adjusted(-2, -2, 2, 2);
    layers_.back().dirty |= device;
}

QBrush QtCanvas::brushFor(const Paint& paint, ColorScheme* scheme) const {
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
    if (scheme) *scheme = m.scheme;
    return QBrush(m.scheme == ColorScheme::light ? QColor(Qt::black) : QColor(Qt::white));
}

void QtCanvas::fill(const ShapePath& shape, const Paint& paint) {
    if (shape.rect.isEmpty()) return;
    touch(toQRect(shape.rect));
    if (const auto* m = std::get_if<MaterialPaint>(&paint)) {
        fillMaterial(shapeOutline(shape), *m);
        return;
    }
    const QBrush brush = brushFor(paint);
    if (shape.kind == ShapePath::Kind::rect) {
        current_->fillRect(toQRect(shape.rect), brush);
        return;
    }
    current_->fillPath(shapeOutline(shape), brush);
}

void QtCanvas::stroke(const ShapePath& shape, const Paint& paint, double lineWidth) {
    if (shape.rect.isEmpty() || lineWidth <= 0) return;
    touch(toQRect(shape.rect).adjusted(-lineWidth, -lineWidth, lineWidth, lineWidth));
    QPen pen(brushFor(paint), lineWidth);
    pen.setJoinStyle(Qt::RoundJoin);
    current_->strokePath(shapeOutline(shape), pen);
}

void QtCanvas::fillMaterial(const QPainterPath& path, const MaterialPaint& material) {
    QPainter& p = *current_;
    const QTransform device = p.deviceTransform();
    const double scale = deviceScale();
    const double sigma = sigmaFor(kMaterialBlurRadius) * scale;
    const QRect bounds = device.mapRect(path.boundingRect()).toAlignedRect();
    const QRect sample = bounds.adjusted(-static_cast<int>(2 * sigma), -static_cast<int>(2 * sigma),
                                         static_cast<int>(2 * sigma), static_cast<int>(2 * sigma))
                             .intersected(QRect(QPoint(0, 0), target_.size()));
    QColor tint = materialTint(material);
    p.save();
    p.setClipPath(path, Qt::IntersectClip);
    if (!sample.isEmpty()) {
        const QImage backdrop = blurred(target_.copy(sample), sigma);
        bool invertible = false;
        const QTransform toLogical = device.inverted(&invertible);
        if (invertible) p.drawImage(toLogical.mapRect(QRectF(sample)), backdrop);
    } else {
        tint.setAlphaF(std::min(1.0f, tint.alphaF() + 0.3f));
    }
    p.fillPath(path, tint);
    p.restore();
}

void QtCanvas::drawText(const TextRun& run) {
    if (run.text.empty() || run.rect.width() <= 0) return;
    // Wrapping at the laid-out width reproduces the measured lines; the margin covers rounding.
    const auto block = res_.layouts->get(run.text, run.font, run.rect.width() + 0.01, run.lineLimit);
    if (block->lines.empty()) return;
    touch(toQRect(run.rect).adjusted(-2, -2, 2, 2));
    QPainter& p = *current_;
    p.setFont(block->font);
    p.setPen(QPen(brushFor(run.paint), 1));
    for (const auto& line : block->lines) {
        double x = run.rect.x();
        if (run.alignment == TextAlignment::center) x += (run.rect.width() - line.width) / 2;
        if (run.alignment == TextAlignment::trailing) x += run.rect.width() - line.width;
        p.drawStaticText(QPointF(x, run.rect.y() + line.top), line.text);
    }
}

void QtCanvas::drawImage(std::string_view bundleName, const Rect& dest, ContentMode mode) {
    if (res_.images == nullptr || dest.isEmpty()) return;
    const QRectF target = toQRect(dest);
    const QRectF device = current_->deviceTransform().mapRect(target);
    const QSize pixels(std::max(1, static_cast<int>(std::ceil(device.width() - 1e-6))),
                       std::max(1, static_cast<int>(std::ceil(device.height() - 1e-6))));
    const QImage image = res_.images->image(bundleName, pixels, mode);
    if (image.isNull()) return;
    touch(target);
    const double iw = image.width(), ih = image.height();
    if (mode == ContentMode::fill) {
        // The centred part of the image with the destination's aspect ratio.
        const double s = std::max(target.width() / iw, target.height() / ih);
        const double sw = target.width() / s, sh = target.height() / s;
        current_->drawImage(target, image, QRectF((iw - sw) / 2, (ih - sh) / 2, sw, sh));
    } else {
        const double s = std::min(target.width() / iw, target.height() / ih);
        const QSizeF size(iw * s, ih * s);
        current_->drawImage(QRectF(target.center() - QPointF(size.width() / 2, size.height() / 2), size), image);
    }
}

void QtCanvas::drawSymbol(std::string_view name, const Rect& rect, double pointSize, const Paint& paint) {
    if (pointSize <= 0) return;
    const QBrush brush = brushFor(paint);
    touch(toQRect(rect).adjusted(-pointSize, -pointSize, pointSize, pointSize));
    const auto codepoint = resolveSymbol(name);
    if (!codepoint) {
        drawPlaceholder(rect, pointSize, brush);
        return;
    }
    const QFont font = symbolFont(pointSize * kSymbolScale);
    const QString glyph = QString::fromUcs4(&*codepoint, 1);
    const std::uint64_t key = (static_cast<std::uint64_t>(*codepoint) << 32) | static_cast<std::uint32_t>(font.pixelSize());
    auto it = res_.glyphBounds.find(key);
    if (it == res_.glyphBounds.end()) it = res_.glyphBounds.emplace(key, QFontMetricsF(font).tightBoundingRect(glyph)).first;
    const QRectF ink = it->second;
    const QPointF baseline(rect.midX() - ink.center().x(), rect.midY() - ink.center().y());
    QPainter& p = *current_;
    p.setFont(font);
    p.setPen(QPen(brush, 1));
    p.drawText(baseline, glyph);
}

void QtCanvas::drawPlaceholder(const Rect& rect, double pointSize, const QBrush& brush) {
    // A boxed question mark, so that a missing symbol is seen at once.
    const double side = pointSize * kSymbolScale * 0.8;
    const QRectF box(rect.midX() - side / 2, rect.midY() - side / 2, side, side);
    QPainter& p = *current_;
    p.save();
    p.setPen(QPen(brush, std::max(1.0, pointSize / 12)));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(box, side * 0.15, side * 0.15);
    p.setFont(textFont(pointSize * 0.75, 600));
    p.drawText(box, Qt::AlignCenter, QStringLiteral("?"));
    p.restore();
}

void QtCanvas::pushClip(const ShapePath& shape) {
    current_->save();
    if (shape.kind == ShapePath::Kind::rect) {
        current_->setClipRect(toQRect(shape.rect), Qt::IntersectClip);
    } else {
        current_->setClipPath(shapeOutline(shape), Qt::IntersectClip);
    }
}

void QtCanvas::popClip() { current_->restore(); }

void QtCanvas::pushOpacity(double alpha) {
    current_->save();
    current_->setOpacity(current_->opacity() * std::clamp(alpha, 0.0, 1.0));
}

void QtCanvas::popOpacity() { current_->restore(); }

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

void QtCanvas::drawShadow(const ShapePath& shape, const Rgba& color, double radius, Point offset) {
    if (shape.rect.isEmpty() || color.a <= 0) return;
    const double scale = deviceScale();
    const double sigma = sigmaFor(std::max(0.0, radius));
    const double margin = std::ceil(3 * sigma + 1);
    const std::string key = shadowKey(shape, color, radius, scale);
    auto it = res_.shadows.find(key);
    if (it == res_.shadows.end()) {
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
        QImage shadow = blurred(mask, sigma * scale);
        if (res_.shadows.size() > 512) res_.shadows.clear();
        it = res_.shadows.emplace(key, std::move(shadow)).first;
    }
    const QRectF where(shape.rect.x() - margin + offset.x, shape.rect.y() - margin + offset.y,
                       shape.rect.width() + 2 * margin, shape.rect.height() + 2 * margin);
    touch(where);
    current_->drawImage(where, it->second);
}

void QtCanvas::beginShadowLayer(const Rgba& color, double radius, Point offset) {
    const std::size_t index = layers_.size();
    if (res_.layerPool.size() <= index) res_.layerPool.resize(index + 1);
    QImage& buffer = res_.layerPool[index];
    if (buffer.size() != target_.size() || buffer.format() != QImage::Format_ARGB32_Premultiplied) {
        buffer = QImage(target_.size(), QImage::Format_ARGB32_Premultiplied);
        buffer.fill(Qt::transparent);
    }
    buffer.setDevicePixelRatio(target_.devicePixelRatio());
    auto painter = std::make_unique<QPainter>(&buffer);
    painter->setRenderHints(current_->renderHints());
    painter->setWorldTransform(current_->worldTransform());
    layers_.push_back(Layer{index, std::move(painter), current_, QRect(), color, radius, offset});
    current_ = layers_.back().painter.get();
}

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
    const int margin = static_cast<int>(std::ceil(3 * sigma + 1));
    const QRect area = dirty.adjusted(-margin, -margin, margin, margin);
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
    const QImage shadow = tintedBlur(coverage, toQColor(layer.color), sigma);

    QPainter& p = *current_;
    p.save();
    const QTransform world = p.worldTransform();
    p.setWorldTransform(QTransform());
    // Logical coordinates of device pixels, now that the world transform is plain.
    auto logical = [scale](const QRectF& px) {
        return QRectF(px.x() / scale, px.y() / scale, px.width() / scale, px.height() / scale);
    };
    p.drawImage(logical(QRectF(area)).translated(layer.offset.x, layer.offset.y), shadow);
    p.drawImage(logical(QRectF(dirty)), buffer, QRectF(dirty));
    p.setWorldTransform(world);
    p.restore();
    if (!layers_.empty()) {
        layers_.back().dirty |= area.translated(static_cast<int>(layer.offset.x * scale),
                                                static_cast<int>(layer.offset.y * scale)) | dirty;
    }
    // Leave the buffer clear for its next use.
    QPainter clear(&buffer);
    clear.setCompositionMode(QPainter::CompositionMode_Clear);
    clear.fillRect(logical(QRectF(dirty)), Qt::transparent);
}

}  // namespace orvane::ui::qt
