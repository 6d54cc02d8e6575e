/*
 * Turns laid-out pages into drawing calls, converting page units to device pixels by the
 * resolution of whatever device the painter is on. For a PDF the order is fixed: the file is
 * probed, the writer gets its page layout, the painter begins, and then paintDocument hands the
 * pages to paintPage one by one. Bars on a page and the bar image of renderBar go through the same
 * paintBar, so the two differ only in place and scale.
 */
#include "reports/pagepainter.h"

#include "base/korvexerror.h"

#include <QCoreApplication>
#include <QFile>
#include <QFontMetricsF>
#include <QImage>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>

namespace report {

namespace {
// Device pixels per unit and the margin offset, from the device's resolution.
struct Mapping {
    double scale;  // device pixels per unit
    double offset; // the 10 mm margin in device pixels
    QPointF point(const QPointF& p) const {
        return QPointF(offset + p.x() * scale, offset + p.y() * scale);
    }
    QRectF rect(const QRectF& r) const {
        return QRectF(point(r.topLeft()), QSizeF(r.width() * scale, r.height() * scale));
    }
};

// The horizontal resolution serves both axes. At 254 dpi a millimetre is 10 pixels, so the 10 mm
// margin becomes an offset of 100.
Mapping mappingOf(const QPainter& painter) {
    const double dpi = painter.device()->logicalDpiX();
    const double pxPerMm = dpi / 25.4;
    return {pxPerMm * kMmPerUnit, pxPerMm * kMarginMm};
}

// The spans are painted in the bar's own raster units, and the transformation places and sizes
// them; save and restore keep it from shifting whatever is drawn next.
void paintBar(QPainter& painter, const BarItem& bar, const QPointF& origin, double scale) {
    painter.save();
    painter.translate(origin);
    painter.scale(scale, scale);
    scorebar::paintSpans(painter, 0, 0, bar.lines - 1, bar.spans);
    painter.restore();
}
} // namespace

void paintPage(QPainter& painter, const Page& page) {
    const Mapping m = mappingOf(painter);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    // Bars go first so that frames, lines and texts stay visible on top of them.
    for (const BarItem& b : page.bars)
        paintBar(painter, b, m.point(b.origin), m.scale);
    for (const FrameItem& f : page.frames) {
        // A thin line at low resolution is raised to one pixel: width 1 at scale 0.4 would give
        // 0.4.
        painter.setPen(QPen(Qt::black, qMax(1.0, f.width * m.scale)));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(m.rect(f.rect));
    }
    for (const LineItem& l : page.lines) {
        // The flat cap ends a line exactly at its end points; Qt's default square cap would add
        // half the width at each end.
        painter.setPen(QPen(Qt::black, qMax(1.0, l.width * m.scale), Qt::SolidLine, Qt::FlatCap));
        painter.drawLine(m.point(l.from), m.point(l.to));
    }
    for (const TextItem& t : page.texts) {
        if (t.text.isEmpty()) continue;
        const QFont font = t.font.font();
        painter.setFont(font);
        painter.setPen(t.colour);
        // The baseline lies one em below the top of the box, where the layout's face (Tahoma,
        // whose ascent is one em) puts it; a substituted face then sits on the same line.
        const QFontMetricsF fm(font, painter.device());
        const QRectF box = m.rect(t.rect);
        // A point is 1/72 inch, so 10 points at 144 dpi give 20 pixels.
        const double em = t.font.points * painter.device()->logicalDpiY() / 72.0;
        const double width = fm.horizontalAdvance(t.text);
        // drawText takes the left end of the baseline, so alignment is worked out here. In a box
        // from 100 to 300, a text 50 wide starts at 175 when centred and at 250 when right
        // aligned. Text wider than its box is neither wrapped nor clipped.
        double x = box.left();
        if (t.align & Qt::AlignHCenter)
            x = box.center().x() - width / 2;
        else if (t.align & Qt::AlignRight)
            x = box.right() - width;
        painter.drawText(QPointF(x, box.top() + em), t.text);
    }
    painter.restore();
}

void setUpDevice(QPagedPaintDevice& device) {
    QPageLayout layout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                       QPageLayout::Millimeter);
    // Mapping adds the margin itself, so the device must not add its own.
    layout.setMode(QPageLayout::FullPageMode);
    device.setPageLayout(layout);
}

void paintDocument(QPainter& painter, QPagedPaintDevice& device, const Document& doc) {
    for (int i = 0; i < doc.pages.size(); ++i) {
        // Beginning the painter already opened the first sheet; a call before page 0 would leave a
        // blank one in front.
        if (i > 0) device.newPage();
        paintPage(painter, doc.pages[i]);
    }
}

void writePdf(const Document& doc, const QString& path, const QString& title) {
    {
        // Opening for writing empties an existing file at once. The block closes the probe before
        // the writer opens the same path.
        QFile probe(path);
        if (!probe.open(QIODevice::WriteOnly))
            throw KorvexError(QCoreApplication::translate("Reports", "Cannot write %1: %2")
                                  .arg(path, probe.errorString()));
    }
    QPdfWriter writer(path);
    writer.setTitle(title);
    writer.setCreator(QStringLiteral("KORVEX"));
    // The layout must be set before the painter begins, since the first page takes its size then.
    setUpDevice(writer);
    QPainter painter;
    if (!painter.begin(&writer))
        throw KorvexError(QCoreApplication::translate("Reports", "Cannot write %1").arg(path));
    paintDocument(painter, writer, doc);
    painter.end();
}

QImage renderBar(const BarItem& bar) {
    QImage img(bar.columns, bar.lines, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels, which would show wherever no span paints.
    img.fill(Qt::transparent);
    QPainter painter(&img);
    paintBar(painter, bar, QPointF(0, 0), 1.0);
    return img;
}

} // namespace report
