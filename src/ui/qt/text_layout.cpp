/*
 * Turns UTF-8 text into TextBlock values that both measurement and painting read. layoutText
 * normalises line breaks to Qt line separators, wraps the text with QTextLayout and makes each
 * kept line a prepared QStaticText; when a line limit cuts the text, elideRest builds the last
 * line from everything that remains. TextLayoutCache::get keys each layout by font size, weight,
 * design, width rounded to 1/64 pt, line limit and the text bytes, and empties itself entirely
 * once it reaches capacity.
 */
#include "ui/qt/text_layout.h"

#include <QFontMetricsF>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "ui/qt/fonts.h"

namespace orvane::ui::qt {
namespace {

// QTextLayout works in 26.6 fixed point: keep "unbounded" well inside its range.
constexpr double kUnboundedWidth = 1.0e6;
// Appended by elideRest; its advance is reserved before eliding when more lines follow.
const QChar kEllipsis(0x2026);

// Takes a copy and drops trailing spaces and the line separators that stand in for line feeds, so
// neither a line's width nor the "is anything left" checks count them.
QString trimTrailing(QString s) {
    while (!s.isEmpty() && (s.back().isSpace() || s.back() == QChar::LineSeparator)) s.chop(1);
    return s;
}

// One unwrapped line prepared with the block's font; design metrics match the QTextLayout pass, so
// the drawn width equals the measured one.
QStaticText staticLine(const QString& text, const QFont& font) {
    QStaticText st(text);
    st.setTextFormat(Qt::PlainText);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    option.setUseDesignMetrics(true);
    st.setTextOption(option);
    st.prepare(QTransform(), font);
    return st;
}

// The text left from `start`, cut to `width` with an ellipsis at its end.
QString elideRest(const QString& all, int start, const QFontMetricsF& metrics, double width) {
    QString rest = all.mid(start);
    // Only the first remaining paragraph is shown; moreLines is true only when a later paragraph
    // has visible text, so a trailing blank line does not force an ellipsis.
    const int breakAt = rest.indexOf(QChar::LineSeparator);
    const bool moreLines = breakAt >= 0 && !trimTrailing(rest.mid(breakAt + 1)).isEmpty();
    if (breakAt >= 0) rest.truncate(breakAt);
    rest = trimTrailing(rest);
    if (!moreLines) return metrics.elidedText(rest, Qt::ElideRight, width);
    // More text follows on later lines: the ellipsis is shown even if this part fits.
    const double room = width - metrics.horizontalAdvance(kEllipsis);
    QString cut = metrics.elidedText(rest, Qt::ElideRight, std::max(0.0, room));
    if (!cut.endsWith(kEllipsis)) cut += kEllipsis;
    return cut;
}

}  // namespace

TextBlock layoutText(std::string_view text, const Font& font, double maxWidth, std::optional<int> lineLimit) {
    TextBlock block;
    block.font = qtFont(font);
    const QFontMetricsF metrics(block.font);
    block.ascent = metrics.ascent();
    // The larger of the two, so fonts with negative leading still give lines that do not overlap.
    block.lineHeight = std::max(metrics.lineSpacing(), metrics.ascent() + metrics.descent());
    // Empty text yields no lines and a zero size, but ascent and line height are still filled in.
    if (text.empty()) return block;

    QString s = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    // CRLF is replaced first so it becomes one break rather than two; the line separator then
    // forces a break inside a single QTextLayout paragraph.
    s.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    s.replace(QChar('\n'), QChar::LineSeparator);
    s.replace(QChar('\r'), QChar::LineSeparator);

    // NaN and infinity both mean unbounded; a negative width is clamped to 0.
    const double width = std::isfinite(maxWidth) ? std::max(0.0, maxWidth) : kUnboundedWidth;
    // A zero or negative limit means no limit (-1).
    const int limit = lineLimit && *lineLimit > 0 ? *lineLimit : -1;

    QTextLayout layout(s, block.font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setUseDesignMetrics(true);
    layout.setTextOption(option);
    layout.beginLayout();
    double widest = 0;
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(width);
        const int index = static_cast<int>(block.lines.size());
        TextBlock::Line out;
        out.top = index * block.lineHeight;
        const bool last = limit > 0 && index == limit - 1;
        const int end = line.textStart() + line.textLength();
        QString lineText;
        // The last kept line is elided only if visible text follows it: with limit 2, "a\nb\n"
        // keeps "b" plain because only a separator remains after it.
        if (last && end < s.size() && !trimTrailing(s.mid(end)).isEmpty()) {
            lineText = elideRest(s, line.textStart(), metrics, width);
            out.width = metrics.horizontalAdvance(lineText);
        } else {
            lineText = trimTrailing(s.mid(line.textStart(), line.textLength()));
            out.width = line.naturalTextWidth();
        }
        out.text = staticLine(lineText, block.font);
        widest = std::max(widest, out.width);
        block.lines.push_back(std::move(out));
        // Text past the limit is never laid out.
        if (last) break;
    }
    layout.endLayout();
    block.size = {widest, static_cast<double>(block.lines.size()) * block.lineHeight};
    return block;
}

std::shared_ptr<const TextBlock> TextLayoutCache::get(std::string_view text, const Font& font, double maxWidth,
                                                      std::optional<int> lineLimit) {
    // Widths are compared at 1/64 pt, the layout's own precision.
    const double w = std::isfinite(maxWidth) ? std::round(std::max(0.0, maxWidth) * 64) : -1;
    std::string key;
    key.reserve(text.size() + 48);
    // Copies each value's raw bytes, so the fixed-width header cannot blur into the text appended
    // after it.
    auto put = [&key](const auto& value) {
        char bytes[sizeof value];
        std::memcpy(bytes, &value, sizeof value);
        key.append(bytes, sizeof value);
    };
    put(font.size());
    put(static_cast<int>(font.weight()));
    put(static_cast<int>(font.design()));
    put(w);
    // No limit and a limit of 0 share a key; layoutText treats both as unlimited.
    put(lineLimit.value_or(0));
    key.append(text);
    if (auto it = entries_.find(key); it != entries_.end()) return it->second;
    // The whole cache is dropped at capacity; blocks already handed out stay alive through their
    // shared_ptrs.
    if (entries_.size() >= capacity_) entries_.clear();
    auto block = std::make_shared<const TextBlock>(layoutText(text, font, maxWidth, lineLimit));
    entries_.emplace(std::move(key), block);
    return block;
}

}  // namespace orvane::ui::qt
