#pragma once
// A small banded report engine. A band is a strip across the page, `height` units high, with
// its items placed relative to its top left corner. The engine stacks bands down the page:
// the page header at the top of every page, the title on the first page below it, the column
// header at the top of every page (below the title on the first), then the detail bands in
// the order they are added; the page footer sits at the bottom of every page. A band that does
// not fit in what is left of the page starts a new page. A stretching text box grows with its
// text and continues on the next pages when it does not fit. Texts marked as page numbers get
// their page's number.
#include "reports/pagemodel.h"

#include <optional>

namespace report {

struct Band {
    double height = 0;
    QVector<TextItem> texts;
    QVector<LineItem> lines;
    QVector<FrameItem> frames;
    QVector<BarItem> bars;

    // Helpers for building bands.
    TextItem& text(const QRectF& rect, const QString& text, const FontSpec& font,
                   Qt::Alignment align = Qt::AlignLeft);
    void line(double x1, double y1, double x2, double y2, double width = 1);
    void verticalLine(double x, double width = 1); // the band's full height
    void frame(const QRectF& rect, double width = 1);
    void frameAll();         // the band's outline
    void frameSidesBottom(); // left, right and bottom edges
};

// A framed box whose text grows it: at least `minHeight` high, the text placed at `textRect`
// (its width is the wrapping width) and as many lines as the text needs, with the box's bottom
// padding kept below the last line.
struct StretchBox {
    double minHeight = 130;
    QRectF textRect{8, 8, 985, 113};
    QString text;
    FontSpec font;
};

class BandEngine {
public:
    BandEngine() = default;

    void setPageHeader(const Band& band) { m_pageHeader = band; }
    void setPageFooter(const Band& band) { m_pageFooter = band; }
    void setTitle(const Band& band) { m_title = band; }
    void setColumnHeader(const Band& band) { m_columnHeader = band; }

    // Adds a detail band. `keepWithNext` units must be left below it on the same page (a
    // heading is not left alone at the foot of a page).
    void addBand(const Band& band, double keepWithNext = 0);
    void addStretchBox(const StretchBox& box);
    // The least a box needs on the page where it starts: the whole empty box, or its first
    // line with the box's padding. A heading above it keeps this much with it.
    static double firstPartHeight(const StretchBox& box);

    // Closes the last page and returns the pages (at least one).
    Document finish();

    // Room for detail bands between the page header and the page footer, in units.
    double bodyBottom() const { return kPageHeight - m_pageFooter.height; }

private:
    void startPage();
    void endPage();
    void ensurePage();
    void place(const Band& band, double top);
    double remaining() const { return bodyBottom() - m_y; }
    // Whether anything below the page's fixed bands is on the current page.
    bool pageHasDetail() const { return m_y > m_detailTop; }

    Band m_pageHeader, m_pageFooter, m_columnHeader;
    std::optional<Band> m_title;
    QVector<Page> m_pages;
    bool m_open = false;
    double m_y = 0;
    double m_detailTop = 0;
};

// Splits the wrapping texts of a band into one text per line, stacked from the box's top, and
// fits every other text into its box's width (smaller, and in lines where the room allows).
void expandWrappedTexts(Band& band);

// The lines of `item` once it fits its box's width, one text item each, stacked from the top.
QVector<TextItem> fittedLines(const TextItem& item);

} // namespace report
