/*
 * Measures and wraps text for the layout on an in-memory image of fixed resolution. Fonts come
 * from FontSpec::font, Qt measures them in device pixels, and the two converters translate between
 * those and layout units.
 */
#include "reports/pagemodel.h"

#include "reports/layoutfonts.h"

#include <QFontMetricsF>
#include <QImage>
#include <QTextLayout>

namespace report {

namespace {
// The measuring device: 1200 dots per inch, the resolution of the PDF writer.
constexpr double kMeasureDpi = 1200.0;

const QImage& measureDevice() {
    static const QImage device = [] {
        QImage img(1, 1, QImage::Format_ARGB32);
        // Qt takes dots per metre: 1200 / 0.0254 rounds to 47244.
        const int dpm = qRound(kMeasureDpi / 0.0254);
        img.setDotsPerMeterX(dpm);
        img.setDotsPerMeterY(dpm);
        return img;
    }();
    return device;
}

// One unit is about 8.93 pixels here, so the full 1005 units come to about 8976.
double pixelsToUnits(double px) {
    return px / (kMeasureDpi / 25.4) / kMmPerUnit;
}
double unitsToPixels(double units) {
    return units * kMmPerUnit * (kMeasureDpi / 25.4);
}
} // namespace

QFont FontSpec::font() const {
    QFont f = withLayoutFamilies(QFont(), family);
    f.setPointSizeF(points);
    f.setBold(bold);
    f.setItalic(italic);
    return f;
}

QStringList Document::allTexts() const {
    QStringList out;
    for (const Page& p : pages)
        for (const TextItem& t : p.texts)
            out << t.text;
    return out;
}

double textWidth(const FontSpec& font, const QString& text) {
    QFontMetricsF fm(font.font(), &measureDevice());
    return pixelsToUnits(fm.horizontalAdvance(text));
}

// The last line counts as one em plus the descent instead of a full line spacing. For 10 points
// the em is about 18.7 units.
double linesHeight(const FontSpec& font, int lines) {
    if (lines <= 0) return 0;
    QFontMetricsF fm(font.font(), &measureDevice());
    const double em = font.points / 72.0 * 25.4 / kMmPerUnit;
    return (lines - 1) * lineSpacing(font) + em + pixelsToUnits(fm.descent());
}

double lineSpacing(const FontSpec& font) {
    QFontMetricsF fm(font.font(), &measureDevice());
    return pixelsToUnits(fm.lineSpacing());
}

QStringList wrapLines(const FontSpec& font, const QString& text, double width) {
    QStringList out;
    const double limit = unitsToPixels(width);
    QString normalised = text;
    // Must run before the single '\r' replacement, or each "\r\n" would become two line breaks.
    normalised.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    normalised.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QStringList paragraphs = normalised.split(QLatin1Char('\n'));
    for (const QString& paragraph : paragraphs) {
        // Keeps blank lines; an empty text also gives one empty line.
        if (paragraph.isEmpty()) {
            out << QString();
            continue;
        }
        QTextLayout layout(paragraph, font.font(), &measureDevice());
        QTextOption option;
        // A word wider than the box is broken inside rather than left to stick out.
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(limit);
            QString piece = paragraph.mid(line.textStart(), line.textLength());
            // Trailing spaces would shift centred and right-aligned lines.
            while (piece.endsWith(QLatin1Char(' ')))
                piece.chop(1);
            out << piece;
        }
        layout.endLayout();
    }
    return out;
}

} // namespace report
