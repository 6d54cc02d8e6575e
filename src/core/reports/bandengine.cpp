/*
 * Lays out a report as pages of positioned texts, lines, frames and bars. Bands collect their
 * items in coordinates relative to their own top, and the engine copies them onto the last page,
 * shifted down by the running position m_y. Adding a band or a stretch box opens a page on demand
 * and breaks to a new one when the rest does not fit. The finishing call closes the last page,
 * fills in page numbers and hands the pages over.
 */
#include "reports/bandengine.h"

namespace report {

// The returned reference points into texts: use it before the next text is added, since an append
// may move the items.
TextItem& Band::text(const QRectF& rect, const QString& t, const FontSpec& font,
                     Qt::Alignment align) {
    TextItem item;
    item.rect = rect;
    item.text = t;
    item.font = font;
    item.align = align;
    texts.append(item);
    return texts.last();
}

void Band::line(double x1, double y1, double x2, double y2, double width) {
    lines.append({QPointF(x1, y1), QPointF(x2, y2), width});
}

// Takes the band's height as it is now, as frameAll and frameSidesBottom do, so the height must be
// set first.
void Band::verticalLine(double x, double width) {
    line(x, 0, x, height, width);
}

void Band::frame(const QRectF& rect, double width) {
    frames.append({rect, width});
}

void Band::frameAll() {
    frame(QRectF(0, 0, kBandWidth, height));
}

void Band::frameSidesBottom() {
    line(0, 0, 0, height);
    line(kBandWidth, 0, kBandWidth, height);
    line(0, height, kBandWidth, height);
}

namespace {
QVector<TextItem> stacked(const TextItem& item, const FontSpec& font, const QStringList& lines) {
    QVector<TextItem> out;
    const double step = lineSpacing(font);
    double y = item.rect.top();
    for (const QString& piece : lines) {
        TextItem line = item;
        line.wrap = false;
        line.font = font;
        line.text = piece;
        // A single unwrapped line keeps the full height of its rectangle, so its vertical
        // alignment still works; stacked lines get one line step each.
        line.rect = QRectF(item.rect.left(), y, item.rect.width(),
                           lines.size() == 1 && !item.wrap ? item.rect.height() : step);
        out.append(line);
        y += step;
    }
    return out;
}
} // namespace

QVector<TextItem> fittedLines(const TextItem& item) {
    const double width = item.rect.width();
    if (item.wrap) return stacked(item, item.font, wrapLines(item.font, item.text, width));
    if (item.text.isEmpty() || textWidth(item.font, item.text) <= width + 0.01) return {item};
    // The largest size at which the text fits, on one line or in the lines its room holds.
    const double room = item.room > 0 ? item.room : item.rect.height();
    FontSpec font = item.font;
    // One line at full size has already failed, so the first pass can only succeed by wrapping. A
    // text with enough room thus keeps its size, and only otherwise shrinks by half points.
    for (double points = item.font.points; points >= kSmallestPoints; points -= 0.5) {
        font.points = points;
        if (textWidth(font, item.text) <= width + 0.01)
            return stacked(item, font, {item.text});
        const QStringList lines = wrapLines(font, item.text, width);
        if (linesHeight(font, int(lines.size())) <= room + 0.01) return stacked(item, font, lines);
    }
    // Even the smallest size overflows the room: the text is wrapped all the same and may run
    // below it.
    font.points = kSmallestPoints;
    return stacked(item, font, wrapLines(font, item.text, width));
}

// The band's height is not adjusted, so it must already allow for the wrapped lines.
void expandWrappedTexts(Band& band) {
    QVector<TextItem> out;
    for (const TextItem& t : band.texts)
        out += fittedLines(t);
    band.texts = out;
}

namespace {
template <typename T> void shifted(QVector<T>& into, const QVector<T>& items, double top);

template <> void shifted(QVector<TextItem>& into, const QVector<TextItem>& items, double top) {
    for (TextItem t : items) {
        t.rect.translate(0, top);
        into.append(t);
    }
}
template <> void shifted(QVector<LineItem>& into, const QVector<LineItem>& items, double top) {
    for (LineItem l : items) {
        l.from.ry() += top;
        l.to.ry() += top;
        into.append(l);
    }
}
template <> void shifted(QVector<FrameItem>& into, const QVector<FrameItem>& items, double top) {
    for (FrameItem f : items) {
        f.rect.translate(0, top);
        into.append(f);
    }
}
template <> void shifted(QVector<BarItem>& into, const QVector<BarItem>& items, double top) {
    for (BarItem b : items) {
        b.origin.ry() += top;
        into.append(b);
    }
}
} // namespace

// Neither checks the space nor moves m_y; callers do both. Working on a copy leaves the headers
// and footer unchanged for the next page.
void BandEngine::place(const Band& given, double top) {
    Band band = given;
    expandWrappedTexts(band);
    Page& page = m_pages.last();
    shifted(page.texts, band.texts, top);
    shifted(page.lines, band.lines, top);
    shifted(page.frames, band.frames, top);
    shifted(page.bars, band.bars, top);
}

void BandEngine::startPage() {
    Page page;
    page.number = int(m_pages.size()) + 1;
    m_pages.append(page);
    m_open = true;
    m_y = 0;
    place(m_pageHeader, m_y);
    m_y += m_pageHeader.height;
    if (page.number == 1 && m_title) {
        place(*m_title, m_y);
        m_y += m_title->height;
    }
    place(m_columnHeader, m_y);
    m_y += m_columnHeader.height;
    // Details start here, below the headers and, on page 1, the title.
    m_detailTop = m_y;
}

void BandEngine::endPage() {
    place(m_pageFooter, bodyBottom());
    m_open = false;
}

void BandEngine::ensurePage() {
    if (!m_open) startPage();
}

// keepWithNext is only reserved, not used up: with 40 remaining, a band of 20 that keeps 30 needs
// 50 and moves to a new page, where m_y advances by 20.
void BandEngine::addBand(const Band& band, double keepWithNext) {
    ensurePage();
    // A band taller than a whole page goes where it is and runs over the footer rather than
    // breaking pages for ever.
    if (band.height + keepWithNext > remaining() && pageHasDetail()) {
        endPage();
        startPage();
    }
    place(band, m_y);
    m_y += band.height;
}

// The height addStretchBox wants before starting a box with text: one line plus padding. With
// minHeight 20, text from 2 to 18 and a step of 12, that is 4 + 12 = 16, however many lines
// follow.
double BandEngine::firstPartHeight(const StretchBox& box) {
    const double padding = box.textRect.top() + box.minHeight - box.textRect.bottom();
    if (box.text.isEmpty()) return box.minHeight;
    return qMin(qMax(box.minHeight,
                     padding + wrapLines(box.font, box.text, box.textRect.width()).size() *
                                   lineSpacing(box.font)),
                padding + lineSpacing(box.font));
}

void BandEngine::addStretchBox(const StretchBox& box) {
    ensurePage();
    const double step = lineSpacing(box.font);
    const double topPad = box.textRect.top();
    const double bottomPad = box.minHeight - box.textRect.bottom();
    QStringList lines = wrapLines(box.font, box.text, box.textRect.width());
    // An empty text draws no lines, but the first pass still draws the empty box.
    if (box.text.isEmpty()) lines.clear();
    bool first = true;
    while (first || !lines.isEmpty()) {
        const double needed =
            qMax(first ? box.minHeight : 0.0, topPad + lines.size() * step + bottomPad);
        // Start on a new page when not even one line (or the empty box) fits here.
        const double least = lines.isEmpty() ? needed : qMin(needed, topPad + step + bottomPad);
        if (least > remaining() && pageHasDetail()) {
            endPage();
            startPage();
        }
        int fit = lines.size();
        double height = needed;
        if (needed > remaining()) {
            // With 50 remaining, padding 4 and step 12, 3 lines fit and the frame fills all 50. At
            // least one line is taken, or the loop would never end.
            fit = qMax(1, int((remaining() - topPad - bottomPad) / step));
            fit = qMin(fit, int(lines.size()));
            height = qMax(remaining(), topPad + fit * step + bottomPad);
        }
        Band part;
        part.height = height;
        part.frameAll();
        for (int i = 0; i < fit; ++i) {
            TextItem t;
            t.rect = QRectF(box.textRect.left(), topPad + i * step, box.textRect.width(), step);
            t.text = lines.at(i);
            t.font = box.font;
            part.texts.append(t);
        }
        lines.erase(lines.begin(), lines.begin() + fit);
        place(part, m_y);
        m_y += height;
        first = false;
    }
}

Document BandEngine::finish() {
    // A report without bands still gets one page with its headers and footer.
    ensurePage();
    endPage();
    Document doc;
    doc.pages = m_pages;
    for (Page& p : doc.pages)
        for (TextItem& t : p.texts)
            if (t.field == TextItem::Field::PageNumber) t.text = QString::number(p.number);
    // The next report starts again at page 1, with the title.
    m_pages.clear();
    return doc;
}

} // namespace report
