/*
 * Implements the recording canvas used by tests: each Canvas call appends one Command filled only
 * in the fields its kind uses, and the query methods read that list back. describe renders a
 * command as a line of text through small formatters for numbers, rectangles, shapes, colours and
 * paints. Rectangles print as (x,y wxh), colours as upper-case hex with alpha appended only below
 * 1. Commands stay in call order until clear.
 */
#include "ui/canvas.h"

#include <cstdio>
#include <string>

namespace orvane::ui {
namespace {

// %g drops trailing zeros and keeps six significant digits: 20.0 gives "20", 20.4 gives "20.4",
// 1234567 gives "1.23457e+06".
std::string num(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

std::string rect(const Rect& r) {
    return "(" + num(r.x()) + "," + num(r.y()) + " " + num(r.width()) + "x" + num(r.height()) + ")";
}

std::string shape(const ShapePath& s) {
    switch (s.kind) {
        case ShapePath::Kind::rect: return "rect" + rect(s.rect);
        case ShapePath::Kind::roundedRect: return "rrect" + rect(s.rect) + " r" + num(s.cornerRadius);
        case ShapePath::Kind::circle: return "circle" + rect(s.rect);
    }
    return "?";
}

std::string rgba(const Rgba& c) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "#%02X%02X%02X", static_cast<int>(c.r * 255 + 0.5), static_cast<int>(c.g * 255 + 0.5),
                  static_cast<int>(c.b * 255 + 0.5));
    std::string s = buf;
    if (c.a < 1) s += "@" + num(c.a);
    return s;
}

std::string paint(const Paint& p) {
    // A gradient prints only its colours, not its endpoints; a material prints only its name, not
    // its colour scheme.
    if (auto c = std::get_if<Rgba>(&p)) return rgba(*c);
    if (auto g = std::get_if<GradientPaint>(&p)) {
        std::string s = "gradient[";
        for (std::size_t i = 0; i < g->colors.size(); ++i) s += (i ? " " : "") + rgba(g->colors[i]);
        return s + "]";
    }
    const auto& m = std::get<MaterialPaint>(p);
    // The table is indexed by the material's integer value, so its order must follow the Material
    // enum.
    static const char* names[] = {"ultraThin", "thin", "regular", "thick"};
    return std::string("material:") + names[static_cast<int>(m.material)];
}

}  // namespace

void RecordingCanvas::fill(const ShapePath& s, const Paint& p) {
    // Designated initialisers leave every unnamed field at its Command default, so a fill's value
    // stays 0 and its rect stays empty.
    commands_.push_back({.kind = Command::Kind::fill, .shape = s, .paint = p});
}
void RecordingCanvas::stroke(const ShapePath& s, const Paint& p, double w) {
    commands_.push_back({.kind = Command::Kind::stroke, .shape = s, .paint = p, .value = w});
}
void RecordingCanvas::drawText(const TextRun& run) {
    // Line limit and alignment are kept as data only; describe does not print them, so tests that
    // check wrapping must read the command.
    commands_.push_back({.kind = Command::Kind::text, .paint = run.paint, .rect = run.rect, .name = run.text,
                         .font = run.font, .lineLimit = run.lineLimit, .alignment = run.alignment});
}
void RecordingCanvas::drawImage(std::string_view name, const Rect& dest, ContentMode mode) {
    commands_.push_back({.kind = Command::Kind::image, .rect = dest, .name = std::string(name), .mode = mode});
}
void RecordingCanvas::drawSymbol(std::string_view name, const Rect& r, double size, const Paint& p) {
    commands_.push_back(
        {.kind = Command::Kind::symbol, .paint = p, .rect = r, .name = std::string(name), .value = size});
}
void RecordingCanvas::pushClip(const ShapePath& s) { commands_.push_back({.kind = Command::Kind::pushClip, .shape = s}); }
void RecordingCanvas::popClip() { commands_.push_back({.kind = Command::Kind::popClip}); }
void RecordingCanvas::pushOpacity(double a) { commands_.push_back({.kind = Command::Kind::pushOpacity, .value = a}); }
void RecordingCanvas::popOpacity() { commands_.push_back({.kind = Command::Kind::popOpacity}); }
void RecordingCanvas::pushTranslate(Point o) { commands_.push_back({.kind = Command::Kind::pushTranslate, .offset = o}); }
void RecordingCanvas::popTranslate() { commands_.push_back({.kind = Command::Kind::popTranslate}); }
void RecordingCanvas::drawShadow(const ShapePath& s, const Rgba& c, double radius, Point o) {
    commands_.push_back({.kind = Command::Kind::shadow, .shape = s, .paint = c, .value = radius, .offset = o});
}
void RecordingCanvas::beginShadowLayer(const Rgba& c, double radius, Point o) {
    commands_.push_back({.kind = Command::Kind::beginShadowLayer, .paint = c, .value = radius, .offset = o});
}
void RecordingCanvas::endShadowLayer() { commands_.push_back({.kind = Command::Kind::endShadowLayer}); }

// Offsets of shadows and shadow layers and gradient endpoints are not printed, so commands that
// differ only there give identical lines.
std::string RecordingCanvas::describe(const Command& c) const {
    using K = Command::Kind;
    switch (c.kind) {
        case K::fill: return "fill " + shape(c.shape) + " " + paint(c.paint);
        case K::stroke: return "stroke " + shape(c.shape) + " " + paint(c.paint) + " w" + num(c.value);
        // E.g. a black 17-point "Hello" in (20,10 45x20.4) prints as text "Hello" 17 (20,10
        // 45x20.4) #000000.
        case K::text: return "text \"" + c.name + "\" " + num(c.font.size()) + " " + rect(c.rect) + " " + paint(c.paint);
        case K::image: return std::string("image ") + c.name + " " + rect(c.rect) + (c.mode == ContentMode::fill ? " fill" : " fit");
        case K::symbol: return "symbol " + c.name + " " + num(c.value) + " " + rect(c.rect) + " " + paint(c.paint);
        case K::pushClip: return "clip " + shape(c.shape);
        case K::popClip: return "endclip";
        case K::pushOpacity: return "opacity " + num(c.value);
        case K::popOpacity: return "endopacity";
        case K::pushTranslate: return "translate " + num(c.offset.x) + "," + num(c.offset.y);
        case K::popTranslate: return "endtranslate";
        case K::shadow: return "shadow " + shape(c.shape) + " " + paint(c.paint) + " r" + num(c.value);
        case K::beginShadowLayer: return "shadowlayer " + paint(c.paint) + " r" + num(c.value);
        case K::endShadowLayer: return "endshadowlayer";
    }
    return "?";
}

std::vector<std::string> RecordingCanvas::lines() const {
    std::vector<std::string> out;
    out.reserve(commands_.size());
    for (const auto& c : commands_) out.push_back(describe(c));
    return out;
}

// Returns copies, so later recording does not change a result already taken.
std::vector<RecordingCanvas::Command> RecordingCanvas::ofKind(Command::Kind kind) const {
    std::vector<Command> out;
    for (const auto& c : commands_)
        if (c.kind == kind) out.push_back(c);
    return out;
}

std::optional<RecordingCanvas::Command> RecordingCanvas::findText(std::string_view text) const {
    // Exact string match, first in recording order; a repeated text finds only its earliest draw.
    for (const auto& c : commands_)
        if (c.kind == Command::Kind::text && c.name == text) return c;
    return std::nullopt;
}

}  // namespace orvane::ui
