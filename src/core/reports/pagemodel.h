#pragma once
// The page model of a printed report: pages of positioned texts, lines, frames and bar images,
// in layout units. The band width of 1005 units spans the 190 mm between the side margins of
// an A4 portrait page (1 unit = 0.189 mm); positions are measured from the top left corner
// inside the 10 mm margins. The band engine lays a report out into this model, tests read it,
// and the page painter draws it onto paper, a PDF file or the preview.
#include "diagnosis/scorebar.h"

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QVector>

namespace report {

constexpr double kBandWidth = 1005.0;         // units across the band
constexpr double kMmPerUnit = 190.0 / 1005.0; // millimetres per unit
constexpr double kPaperWidthMm = 210.0;       // A4 portrait
constexpr double kPaperHeightMm = 297.0;
constexpr double kMarginMm = 10.0;
// The height inside the top and bottom margins, in units.
constexpr double kPageHeight = (kPaperHeightMm - 2 * kMarginMm) / kMmPerUnit;

inline double unitsToMm(double units) {
    return units * kMmPerUnit;
}

struct FontSpec {
    double points = 10;
    bool bold = false;
    bool italic = false;
    QString family = QStringLiteral("Tahoma");
    QFont font() const;
    bool operator==(const FontSpec&) const = default;
};

// One line of text, drawn from the top of its box with the given horizontal alignment.
struct TextItem {
    enum class Field { None, PageNumber }; // PageNumber: the text is the page's number
    QRectF rect;
    QString text;
    FontSpec font;
    Qt::Alignment align = Qt::AlignLeft;
    QColor colour = Qt::black;
    Field field = Field::None;
    bool wrap = false; // a box whose text breaks into lines (the band engine splits it)
    // The height a text too wide for its box may take when it breaks into lines; 0: the box's
    // own height. A text that does not fit is made smaller, and broken into lines where the
    // room allows, but never leaves its box sideways.
    double room = 0;
};

// The smallest size a text is made to fit its box; below it, its lines run down the page.
constexpr double kSmallestPoints = 6;

struct LineItem {
    QPointF from;
    QPointF to;
    double width = 1; // pen width in units
};

// A rectangle's outline.
struct FrameItem {
    QRectF rect;
    double width = 1;
};

// A bar image: a raster of `columns` x `lines` units at `origin`, with its spans (raster
// columns, full height) in drawing order.
struct BarItem {
    QPointF origin;
    int columns = 0;
    int lines = 0;
    QVector<scorebar::Span> spans;
};

struct Page {
    int number = 0; // 1-based
    QVector<TextItem> texts;
    QVector<LineItem> lines;
    QVector<FrameItem> frames;
    QVector<BarItem> bars;
};

struct Document {
    QVector<Page> pages;
    // Every text of every page, in page order (tests, searches).
    QStringList allTexts() const;
};

// Text measuring for the layout, at a fixed resolution so that the layout does not depend on
// the screen: the width of `text` and the line spacing of `font`, in units.
double textWidth(const FontSpec& font, const QString& text);
double lineSpacing(const FontSpec& font);
// How far `lines` lines of `font` reach below their box's top as the page painter draws them
// (each baseline one em below its line's top), descenders included.
double linesHeight(const FontSpec& font, int lines);
// Breaks `text` (with its own line breaks) into lines no wider than `width` units.
QStringList wrapLines(const FontSpec& font, const QString& text, double width);

} // namespace report
