// Report bar images, the band engine and the diagnosis report's pages, without windows: bars
// are drawn and read back pixel by pixel, pages are read from the page model, and one report is
// written as a PDF and read back.
#include "base/korvexerror.h"
#include "db/connection.h"
#include "db/statements.h"
#include "diagnosis/scorebar.h"
#include "reportdata.h"
#include "reports/bandengine.h"
#include "reports/diagnosisreportlayout.h"
#include "reports/layoutfonts.h"
#include "reports/pagepainter.h"
#include "reports/statisticsreportlayout.h"
#include "support/serverdb.h"

#include <QFontInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPdfDocument>
#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <functional>

using namespace report;
using scorebar::Direction;

// A column range of one colour in an expected bar image.
struct Run {
    // Both ends belong to the range: {35, 39, kOrange} stands for five orange columns, 35 to 39.
    // barColumns() expands a run with x <= r.to, so a one-column gap is written with the same
    // number twice, as in {4, 4, kWhite}.
    int from;
    int to;
    QColor colour;
};
// The barColumns table keeps its lists of runs in QVariants, which need Run as a metatype. The
// macro has to stand at global scope, which is why Run is declared outside the unnamed namespace
// that holds the other helpers.
Q_DECLARE_METATYPE(Run)

namespace {

// The expected colours are written out as numbers and not taken from scorebar, so a changed
// palette there makes the bar tests fail instead of moving the expectation along with it.
const QColor kWhite(255, 255, 255);
const QColor kGrey(168, 168, 168);
const QColor kDark(1, 0, 168);
const QColor kLight(101, 173, 255);
const QColor kGreen(51, 204, 51);
const QColor kAmber(255, 204, 1);
const QColor kOrange(255, 153, 51);
const QColor kRed(255, 0, 0);

// The colour of each column of the image, checked to be the same on every line; an empty
// colour for a column left untouched.
QVector<QColor> columnColours(const QImage& img) {
    QVector<QColor> out;
    for (int x = 0; x < img.width(); ++x) {
        const QRgb top = img.pixel(x, 0);
        for (int y = 1; y < img.height(); ++y)
            if (img.pixel(x, y) != top) return {}; // not full-height columns
        // QColor(QRgb) drops the alpha value, so a fully transparent pixel would come back as an
        // ordinary opaque colour. It is turned into an invalid QColor here to keep "nothing drawn"
        // apart from "drawn in white" or black.
        out.append(qAlpha(top) == 0 ? QColor() : QColor(top));
    }
    return out;
}

// Folds equal neighbouring columns into one entry, so that a failed comparison shows readable
// ranges. A 125-column bar with score 51, left to right, gives "0-1:#0100a8 2-117:#ffffff
// 118-124:none ". Because neighbours are merged, it makes no difference whether a test row writes
// a stretch of one colour as one run or as several.
QString describe(const QVector<QColor>& cols) {
    QString s;
    // The loop has no step of its own: x jumps to the column after the run just described. `end`
    // starts at x, so each turn takes at least one column and the loop ends.
    for (int x = 0; x < cols.size();) {
        int end = x;
        while (end + 1 < cols.size() && cols[end + 1] == cols[x])
            ++end;
        s += QStringLiteral("%1-%2:%3 ")
                 .arg(x)
                 .arg(end)
                 .arg(cols[x].isValid() ? cols[x].name() : QStringLiteral("none"));
        x = end + 1;
    }
    return s;
}

// Joins a page's texts in their stored order, for counting words on a page. patientTexts() splits
// the result at the bar sign again, which gives back the single items only as long as no text
// contains that sign itself.
QString textsOf(const Page& p) {
    QStringList out;
    for (const TextItem& t : p.texts)
        out << t.text;
    return out.join(QLatin1Char('|'));
}

// The table of a diagnosis report as read from the pages: "S:" system headers and "P:" point
// rows, in page order.
QStringList tableOf(const Document& doc) {
    // The page model does not say what a text is for, so rows are recognised by their looks:
    // 12-point italic is a system header, 8-point text at x = 4 a point name. rowOf() and
    // headingsLeftAlone() rely on the same marks; a change of these sizes or of that edge in the
    // layout must be followed in all three.
    QStringList out;
    for (const Page& p : doc.pages)
        for (const TextItem& t : p.texts) {
            if (t.font.italic && t.font.points == 12) out << QStringLiteral("S:") + t.text;
            if (t.font.points == 8 && t.rect.left() == 4) out << QStringLiteral("P:") + t.text;
        }
    return out;
}

// The value texts and bars of the point row named `name`.
struct Row {
    // Tells a row that is missing from one that is there with empty value cells; the two texts
    // below are empty in both cases.
    bool found = false;
    QString leftText, rightText;
    QVector<BarItem> bars;
};
// Finds the first row with exactly this name and gathers its cells from the same page. An unknown
// name gives a Row with found = false and no bars, which the tests use to prove that a point was
// left out.
Row rowOf(const Document& doc, const QString& name) {
    Row row;
    for (const Page& p : doc.pages)
        for (const TextItem& t : p.texts) {
            if (!(t.font.points == 8 && t.rect.left() == 4 && t.text == name)) continue;
            row.found = true;
            // The top edge is what ties the cells of a row together. It is compared for exact
            // equality, so a value cell placed even slightly higher or lower than its point name
            // would not be found.
            const double top = t.rect.top();
            for (const TextItem& v : p.texts) {
                if (v.rect.top() != top || v.font.points != 8) continue;
                if (v.rect.left() == 291) row.leftText = v.text;
                // The right value has two possible places. With bars it stands at 603, right of
                // the second bar, which starts at 469 and is 125 wide (469 + 125 = 594); in the
                // narrow table without bars it stands at 350.
                if (v.rect.left() == 603 || v.rect.left() == 350) row.rightText = v.text;
            }
            // Bars are placed 2 units below the top of their row. They are kept in page order, so
            // bars[0] is expected to be the left ear's and bars[1] the right ear's.
            for (const BarItem& b : p.bars)
                if (b.origin.y() == top + 2) row.bars.append(b);
            return row;
        }
    return row;
}

// Looks for a part of a text, while allTexts().contains() asks for a whole text that is equal. The
// wider search suits the checks that a patient's data is nowhere on a form, not even inside a
// longer line.
bool anyTextContains(const Document& doc, const QString& part) {
    for (const QString& t : doc.allTexts())
        if (t.contains(part)) return true;
    return false;
}

// Where a text is drawn across the page: from its box's left, centre or right by its width.
QPair<double, double> drawnSpan(const TextItem& t) {
    // Uses the measured width and not the box, so text wider than its box shows up. A
    // right-aligned text 120 wide in a box from 100 to 200 spans 80 to 200 and so sticks out 20 to
    // the left; centred, the same text would span 90 to 210.
    const double w = textWidth(t.font, t.text);
    if (t.align & Qt::AlignHCenter)
        return {t.rect.center().x() - w / 2, t.rect.center().x() + w / 2};
    if (t.align & Qt::AlignRight) return {t.rect.right() - w, t.rect.right()};
    return {t.rect.left(), t.rect.left() + w};
}

// Texts drawn outside their own box sideways (or off the band), as "text: from..to of box".
QStringList textsOutsideTheirBox(const Document& doc) {
    QStringList out;
    for (const Page& p : doc.pages)
        for (const TextItem& t : p.texts) {
            if (t.text.trimmed().isEmpty()) continue;
            const auto [from, to] = drawnSpan(t);
            // Half a unit is allowed for rounding. The last two conditions also catch a text that
            // fits its box when the box itself reaches over the edge of the band. The message
            // rounds to whole units, so a small overrun can print as equal numbers.
            if (from < t.rect.left() - 0.5 || to > t.rect.right() + 0.5 || from < -0.5 ||
                to > kBandWidth + 0.5)
                out << QStringLiteral("%1: %2..%3 of %4..%5")
                           .arg(t.text)
                           .arg(from, 0, 'f', 0)
                           .arg(to, 0, 'f', 0)
                           .arg(t.rect.left(), 0, 'f', 0)
                           .arg(t.rect.right(), 0, 'f', 0);
        }
    return out;
}

// A heading whose next band (its points, its box) starts on another page: "page: heading".
QStringList headingsLeftAlone(const Document& doc) {
    QStringList out;
    for (const Page& p : doc.pages)
        for (const TextItem& t : p.texts) {
            // Two kinds of heading are told apart by font: the system headers inside the table
            // (12-point italic) and the headings of the text blocks (13-point bold). Each needs
            // something different below it, a point row or a frame.
            const bool system = t.font.italic && t.font.points == 12;
            const bool block = t.font.points == 13 && t.font.bold;
            if (!system && !block) continue;
            // Only items of the same page are searched, and only up to 40 units below the
            // heading's top. For a heading at 900 the follower must start between 900 and 940; if
            // it went to the next page, it is not found and the heading counts as left alone.
            bool followed = false;
            for (const TextItem& o : p.texts) // a point row right below the system's header
                followed |= system && o.font.points == 8 && o.rect.left() == 4 &&
                            o.rect.top() > t.rect.top() && o.rect.top() < t.rect.top() + 40;
            for (const FrameItem& f : p.frames) // the block's box right below its heading
                followed |=
                    block && f.rect.top() > t.rect.top() && f.rect.top() < t.rect.top() + 40;
            if (!followed) out << QStringLiteral("%1: %2").arg(p.number).arg(t.text);
        }
    return out;
}
} // namespace

// The slots share one database and one connection, and QTest runs them in the order they are
// declared. A slot that changes rows must therefore put them back or use rows that no other slot
// reads. A DiagnosisReport remembers the block choices of its last data report, so slots make
// their own instead of sharing one through the class.
class ReportLayoutTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    QString m_db;
    // Members are destroyed in reverse order: first the connection, then the test database, last
    // the temporary folder with the file. Keep this order, or the connection would outlive the
    // database it is open on.
    std::unique_ptr<TestDatabase> m_testDb; // the file, or a server database with its rows
    Connection m_conn;

    // Runs one report with the usual settings; `adjust` comes last and can override each of them.
    // The locale is fixed so that decimal signs and dates do not depend on the machine. Kinds 1, 3
    // and 5 print measured points (all by system, express by system, all in point order), and 0, 2
    // and 4 are the blank forms of the same three. `report` is a reference because its memory of
    // earlier runs matters to some tests.
    Document run(DiagnosisReport& report, int patient, int diagnosis, int kind,
                 const std::function<void(DiagnosisReportRequest&)>& adjust = {}) {
        DiagnosisReportRequest r;
        r.patient = patient;
        r.diagnosis = diagnosis;
        r.kind = kind;
        r.organisation = QStringLiteral("City clinic");
        r.doctor = QStringLiteral("Dr Smirnov");
        r.locale = QLocale(QLocale::English, QLocale::UnitedStates);
        if (adjust) adjust(r);
        return report.run(m_conn, r);
    }

private slots:
    void initTestCase() {
        m_db = reportdata::makeReportDatabase(m_dir.filePath(QStringLiteral("report.vlm")));
        // makeReportDatabase() returns an empty path when the template could not be copied.
        // Failing here makes QTest leave out the test slots, instead of letting each of them fail
        // on a missing database.
        QVERIFY(!m_db.isEmpty());
        m_testDb = std::make_unique<TestDatabase>(m_db);
        m_conn.setConnectionString(m_testDb->connectionString());
        m_conn.Open();
    }

    // ---- bar images ----
    void barColumns_data() {
        QTest::addColumn<bool>("statistics");
        QTest::addColumn<int>("score");
        QTest::addColumn<bool>("rightToLeft");
        QTest::addColumn<QVector<Run>>("runs"); // over 0..117; beyond that nothing is drawn
        // The values are streamed in the order of the addColumn() calls above. QTest checks the
        // type of each value, but `stats` and `rtl` are both bool, so swapping those two would go
        // unnoticed.
        auto row = [](const char* name, bool stats, int score, bool rtl, QVector<Run> runs) {
            QTest::newRow(name) << stats << score << rtl << runs;
        };
        // diagnosis report, 125 x 18
        row("9 right to left fills 35-87", false, 9, true,
            {{0, 34, kWhite},  {35, 39, kOrange}, {40, 40, kWhite}, {41, 45, kOrange},
             {46, 46, kWhite}, {47, 51, kAmber},  {52, 52, kWhite}, {53, 57, kAmber},
             {58, 58, kWhite}, {59, 63, kAmber},  {64, 64, kWhite}, {65, 69, kAmber},
             {70, 70, kWhite}, {71, 75, kGreen},  {76, 76, kWhite}, {77, 81, kGreen},
             {82, 82, kWhite}, {83, 85, kLight},  {86, 87, kDark},  {88, 117, kWhite}});
        // The bar is a stub of 4 columns followed by score - 1 segments, each one white column and
        // five coloured ones: 4 + 8 * 6 = 52 columns, 0 to 51. Right to left the stub has 5
        // columns, hence 53 columns, 35 to 87, in the row above. Segments are coloured by their
        // rank from the stub: two green, four amber, four orange, then red.
        row("9 left to right fills 0-51", false, 9, false,
            {{0, 1, kDark},
             {2, 3, kLight},
             {4, 4, kWhite},
             {5, 9, kGreen},
             {10, 10, kWhite},
             {11, 15, kGreen},
             {16, 16, kWhite},
             {17, 21, kAmber},
             {22, 22, kWhite},
             {23, 27, kAmber},
             {28, 28, kWhite},
             {29, 33, kAmber},
             {34, 34, kWhite},
             {35, 39, kAmber},
             {40, 40, kWhite},
             {41, 45, kOrange},
             {46, 46, kWhite},
             {47, 51, kOrange},
             {52, 117, kWhite}});
        // Scores 50 and 51 are special values and not lengths: they draw a stub and no segments.
        // 51 draws dark columns only, and 50 fills the whole stub with grey. The stub is one
        // column wider from right to left in both cases.
        row("51 left to right: 2-column stub", false, 51, false, {{0, 1, kDark}, {2, 117, kWhite}});
        row("51 right to left: 3-column stub", false, 51, true,
            {{0, 84, kWhite}, {85, 87, kDark}, {88, 117, kWhite}});
        row("50 left to right", false, 50, false, {{0, 3, kGrey}, {4, 117, kWhite}});
        row("50 right to left", false, 50, true,
            {{0, 82, kWhite}, {83, 87, kGrey}, {88, 117, kWhite}});
        // The longest bar has 14 segments after the stub. Thirteen fit whole, down to column 5;
        // the last would cover -1 to 3 and is cut off at the edge, which is why the first red run
        // has four columns and not five.
        row("15 right to left ends at 0", false, 15, true,
            {{0, 3, kRed},      {4, 4, kWhite},   {5, 9, kRed},      {10, 10, kWhite},
             {11, 15, kRed},    {16, 16, kWhite}, {17, 21, kRed},    {22, 22, kWhite},
             {23, 27, kOrange}, {28, 28, kWhite}, {29, 33, kOrange}, {34, 34, kWhite},
             {35, 39, kOrange}, {40, 40, kWhite}, {41, 45, kOrange}, {46, 46, kWhite},
             {47, 51, kAmber},  {52, 52, kWhite}, {53, 57, kAmber},  {58, 58, kWhite},
             {59, 63, kAmber},  {64, 64, kWhite}, {65, 69, kAmber},  {70, 70, kWhite},
             {71, 75, kGreen},  {76, 76, kWhite}, {77, 81, kGreen},  {82, 82, kWhite},
             {83, 85, kLight},  {86, 87, kDark},  {88, 117, kWhite}});
        // No score to show still means a white background over columns 0 to 117, which is not the
        // same as the untouched columns after it. The scores 16 and 52 lie just outside the
        // accepted values and have to behave like 0.
        row("0 draws white only", false, 0, true, {{0, 117, kWhite}});
        row("16 draws white only", false, 16, false, {{0, 117, kWhite}});
        row("52 draws white only", false, 52, true, {{0, 117, kWhite}});
        // statistics report, 165 x 5
        row("stats 3 right to left", true, 3, true,
            {{0, 94, kWhite},
             {95, 101, kGreen},
             {102, 102, kWhite},
             {103, 109, kGreen},
             {110, 110, kWhite},
             {111, 113, kLight},
             {114, 117, kDark}});
        row("stats 50 right to left: grey 111-117", true, 50, true,
            {{0, 110, kWhite}, {111, 117, kGrey}});
        row("stats 51 left to right", true, 51, false, {{0, 2, kDark}, {3, 117, kWhite}});
        row("stats 2 left to right", true, 2, false,
            {{0, 2, kDark}, {3, 5, kLight}, {6, 6, kWhite}, {7, 13, kGreen}, {14, 117, kWhite}});
        // Here a segment is seven columns wide and the step is 8. Score 12 has 11 segments; the
        // first starts at 103, so the last starts at 103 - 10 * 8 = 23. Only that last one is red,
        // being the eleventh.
        row("stats 12 right to left reaches 23", true, 12, true,
            {{0, 22, kWhite},    {23, 29, kRed},     {30, 30, kWhite},   {31, 37, kOrange},
             {38, 38, kWhite},   {39, 45, kOrange},  {46, 46, kWhite},   {47, 53, kOrange},
             {54, 54, kWhite},   {55, 61, kOrange},  {62, 62, kWhite},   {63, 69, kAmber},
             {70, 70, kWhite},   {71, 77, kAmber},   {78, 78, kWhite},   {79, 85, kAmber},
             {86, 86, kWhite},   {87, 93, kAmber},   {94, 94, kWhite},   {95, 101, kGreen},
             {102, 102, kWhite}, {103, 109, kGreen}, {110, 110, kWhite}, {111, 113, kLight},
             {114, 117, kDark}});
    }
    void barColumns() {
        QFETCH(bool, statistics);
        QFETCH(int, score);
        QFETCH(bool, rightToLeft);
        QFETCH(QVector<Run>, runs);
        const Direction d = rightToLeft ? Direction::RightToLeft : Direction::LeftToRight;
        BarItem bar;
        bar.columns =
            statistics ? scorebar::StatisticsReportBarWidth : scorebar::DiagnosisReportBarWidth;
        bar.lines =
            statistics ? scorebar::StatisticsReportBarHeight : scorebar::DiagnosisReportBarHeight;
        bar.spans = statistics ? scorebar::statisticsReportSpans(score, d)
                               : scorebar::diagnosisReportSpans(score, d);
        const QVector<QColor> got = columnColours(renderBar(bar));
        // Checked first because columnColours() answers with an empty list when a column is not
        // one colour from top to bottom; this line then names the problem more plainly than the
        // comparison of the colours would.
        QCOMPARE(got.size(), bar.columns);
        QVector<QColor> expected(bar.columns); // untouched beyond 117
        // Columns that no run mentions keep the invalid colour and are expected to be transparent.
        // The runs of a test row must therefore cover 0 to 117 without a hole, white gaps
        // included.
        for (const Run& r : runs)
            for (int x = r.from; x <= r.to; ++x)
                expected[x] = r.colour;
        QCOMPARE(describe(got), describe(expected));
    }

    // ---- the band engine ----
    void enginePagesCarryTheirFixedBands() {
        // Builds a document by hand, with texts that show which band they came from. The 150 rows
        // of 22 units take 3300 units and the box holds 160 lines, so both the rows and the box
        // have to be carried across page breaks.
        BandEngine engine;
        Band header;
        header.height = 49;
        header.text(QRectF(0, 0, 500, 30), QStringLiteral("HEAD"), FontSpec{});
        Band footer;
        footer.height = 56;
        // The footer's text is left empty and only marked as a page number field. The engine has
        // to fill it in for each page, which the loop over the pages checks against p.number.
        footer.text(QRectF(0, 20, 500, 30), QString(), FontSpec{}).field =
            TextItem::Field::PageNumber;
        Band title;
        title.height = 235;
        title.text(QRectF(0, 0, 500, 30), QStringLiteral("TITLE"), FontSpec{});
        Band cols;
        cols.height = 22;
        cols.text(QRectF(0, 0, 500, 30), QStringLiteral("COLS"), FontSpec{});
        engine.setPageHeader(header);
        engine.setPageFooter(footer);
        engine.setTitle(title);
        engine.setColumnHeader(cols);
        for (int i = 0; i < 150; ++i) {
            Band row;
            row.height = 22;
            row.text(QRectF(4, 0, 281, 22), QStringLiteral("row %1").arg(i), FontSpec{8});
            engine.addBand(row);
        }
        StretchBox box;
        QStringList lines;
        for (int i = 0; i < 160; ++i)
            lines << QStringLiteral("line %1").arg(i);
        box.text = lines.join(QLatin1Char('\n'));
        engine.addStretchBox(box);
        const double bottom = engine.bodyBottom();
        const Document doc = engine.finish();

        QVERIFY2(doc.pages.size() >= 4, qPrintable(QString::number(doc.pages.size())));
        // Both lists are collected over all pages and compared as a whole further down. That
        // proves in one step that no row or line was lost at a page break, printed twice or put
        // out of order.
        QStringList rows, boxLines;
        for (const Page& p : doc.pages) {
            const QString all = textsOf(p);
            QCOMPARE(p.texts.first().text, QStringLiteral("HEAD"));
            QCOMPARE(all.count(QStringLiteral("COLS")), 1);
            QCOMPARE(all.count(QStringLiteral("TITLE")), p.number == 1 ? 1 : 0);
            // the page number is in the footer, below the body
            bool numbered = false;
            // The page number is the one text that must lie below the body, so it is checked and
            // skipped before the opposite rule is applied to all the others. The 0.01 in the
            // checks on bottom edges allows for rounding when heights are added up.
            for (const TextItem& t : p.texts) {
                if (t.field == TextItem::Field::PageNumber) {
                    QCOMPARE(t.text, QString::number(p.number));
                    QVERIFY(t.rect.top() >= bottom);
                    numbered = true;
                    continue;
                }
                if (t.text.startsWith(QLatin1String("row "))) rows << t.text;
                if (t.text.startsWith(QLatin1String("line "))) boxLines << t.text;
                QVERIFY2(t.rect.top() < bottom, qPrintable(t.text));
                if (t.text.startsWith(QLatin1String("line ")) ||
                    t.text.startsWith(QLatin1String("row ")))
                    QVERIFY2(t.rect.bottom() <= bottom + 0.01, qPrintable(t.text));
            }
            QVERIFY(numbered);
            for (const FrameItem& f : p.frames)
                QVERIFY(f.rect.bottom() <= bottom + 0.01);
        }
        QStringList expectedRows;
        for (int i = 0; i < 150; ++i)
            expectedRows << QStringLiteral("row %1").arg(i);
        QCOMPARE(rows, expectedRows);
        QCOMPARE(boxLines, lines);
        // the box runs over at least two pages, framed on each
        int pagesWithBox = 0;
        for (const Page& p : doc.pages)
            if (textsOf(p).contains(QLatin1String("line "))) {
                ++pagesWithBox;
                QVERIFY(!p.frames.isEmpty());
            }
        QVERIFY(pagesWithBox >= 2);
    }

    void engineWrapsLongTextsInsideTheirWidth() {
        const FontSpec font{10};
        const QString text = QStringLiteral("word ").repeated(200).trimmed();
        const QStringList lines = wrapLines(font, text, 300);
        QVERIFY(lines.size() > 5);
        // Joining the lines with one blank must give the text back, so a break may swallow only
        // the blank it falls on. The text was trimmed because a blank at its very end would have
        // no following word to be joined to.
        QCOMPARE(lines.join(QLatin1Char(' ')), text);
        for (const QString& l : lines)
            QVERIFY2(textWidth(font, l) <= 300.01, qPrintable(l));
        // the text's own line breaks are kept, empty lines too
        QCOMPARE(wrapLines(font, QStringLiteral("a\r\n\r\nb"), 300),
                 (QStringList{QStringLiteral("a"), QString(), QStringLiteral("b")}));
    }

    // ---- the diagnosis report ----
    void groupedAndPlainKinds_data() {
        // Diagnosis 1 measures the points 1, 2, 6, 12 and 25, in kind 5's order Ear Center,
        // Rectum, Ear Apex, Finger and Sympathetic. Kind 3 drops Rectum and Finger, which are not
        // express points, and with them the headers of their two systems. Points 3 and 16 are
        // stored as 0, 0 and must appear in no table.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("table");
        QTest::newRow("1: measured, by system") << 1
                                                << QStringList{"S:Other",
                                                               "P:Ear Center",
                                                               "S:Nervous system",
                                                               "P:Sympathetic",
                                                               "S:Musculoskeletal system",
                                                               "P:Finger",
                                                               "S:Digestive system",
                                                               "P:Rectum",
                                                               "S:Immunity system",
                                                               "P:Ear Apex"};
        QTest::newRow("3: measured express, by system")
            << 3 << QStringList{"S:Other",       "P:Ear Center",      "S:Nervous system",
                                "P:Sympathetic", "S:Immunity system", "P:Ear Apex"};
        QTest::newRow("5: measured, point order, no systems")
            << 5
            << QStringList{"P:Ear Center", "P:Rectum", "P:Ear Apex", "P:Finger", "P:Sympathetic"};
    }
    void groupedAndPlainKinds() {
        QFETCH(int, kind);
        QFETCH(QStringList, table);
        DiagnosisReport report;
        const Document doc = run(report, 1, 1, kind);
        QCOMPARE(tableOf(doc), table);
        // the table header comes once, before the first row
        int tableHeaders = 0;
        for (const Page& p : doc.pages)
            tableHeaders += textsOf(p).count(QStringLiteral("Point names"));
        // The words are expected once for each page and once more for the header of the table
        // itself: a report of three pages has to give 4.
        QCOMPARE(tableHeaders, doc.pages.size() + 1);
    }

    void allPointFormsListEveryPointOnce_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("countSql");
        QTest::addColumn<bool>("grouped");
        QTest::newRow("0") << 0 << "select count(*) from Table_Toch_Krv" << true;
        QTest::newRow("2") << 2 << "select count(*) from Table_Toch_Krv where Express = 1" << true;
        QTest::newRow("4") << 4 << "select count(*) from Table_Toch_Krv" << false;
    }
    void allPointFormsListEveryPointOnce() {
        QFETCH(int, kind);
        QFETCH(QString, countSql);
        QFETCH(bool, grouped);
        // The expected number is asked from the database and not written as 87, so the test still
        // holds when the template gains or loses points.
        QSqlQuery q(m_conn.database());
        QVERIFY(q.exec(countSql) && q.next());
        const int points = q.value(0).toInt();
        DiagnosisReport report;
        const QStringList table = tableOf(run(report, 1, 1, kind));
        const QStringList rows = table.filter(QRegularExpression(QStringLiteral("^P:")));
        QCOMPARE(rows.size(), points);
        // The right number of rows could still hide one point printed twice and another left out;
        // comparing the number of different names rules that out. In the same way, the check on
        // the headers below fails when a system is opened a second time because its points were
        // not kept together.
        QCOMPARE(QSet<QString>(rows.begin(), rows.end()).size(), points);
        const QStringList headers = table.filter(QRegularExpression(QStringLiteral("^S:")));
        QCOMPARE(QSet<QString>(headers.begin(), headers.end()).size(), headers.size());
        QCOMPARE(headers.isEmpty(), !grouped);
        if (kind == 4) QCOMPARE(rows.first(), QStringLiteral("P:Ear Center")); // point 1
    }

    void valueTextsAndBars() {
        DiagnosisReport report;
        // A Russian locale is set so that the decimal comma can be seen: the half point and Utest
        // must follow the request's locale and not that of the machine.
        const Document doc = run(report, 1, 1, 1, [](DiagnosisReportRequest& r) {
            r.locale = QLocale(QLocale::Russian, QLocale::Russia);
        });
        const Row nine = rowOf(doc, QStringLiteral("Ear Center"));
        QVERIFY(nine.found);
        QCOMPARE(nine.leftText, QStringLiteral("9"));
        QCOMPARE(nine.rightText, QStringLiteral("9"));
        QCOMPARE(nine.bars.size(), 2);
        // In the symmetric form the left bar grows to the left and the right bar to the right,
        // away from the middle. Each bar is compared with the spans scorebar gives for that
        // direction; the columns themselves are tested in barColumns().
        QCOMPARE(nine.bars[0].origin.x(), 333.0);
        QCOMPARE(nine.bars[0].spans, scorebar::diagnosisReportSpans(9, Direction::RightToLeft));
        QCOMPARE(nine.bars[1].origin.x(), 469.0);
        QCOMPARE(nine.bars[1].spans, scorebar::diagnosisReportSpans(9, Direction::LeftToRight));
        // Rectum is stored as 50 and 0, and shows the difference between the two: 50 is a measured
        // zero and prints "0", while a stored 0 means not measured and prints nothing. Ear Apex,
        // stored as 0 and 51, prints its 51 as a half.
        const Row zero = rowOf(doc, QStringLiteral("Rectum"));
        QCOMPARE(zero.leftText, QStringLiteral("0"));
        QCOMPARE(zero.rightText, QString());
        const Row half = rowOf(doc, QStringLiteral("Ear Apex"));
        QCOMPARE(half.leftText, QString());
        QCOMPARE(half.rightText, QStringLiteral("0,5"));              // the locale's decimal comma
        QVERIFY(!rowOf(doc, QStringLiteral("Urethra")).found);        // measured as 0, 0
        QVERIFY(!rowOf(doc, QStringLiteral("Helix Tubercle")).found); // diagnosis 2 only
        QVERIFY(!rowOf(doc, QStringLiteral("Helix 1")).found);        // the other patient's
        QVERIFY(anyTextContains(doc, QStringLiteral("Utest =  3,50 Volt")));

        // symmetry off: both bars grow from the left; the narrow table has no bars at all
        const Document plain =
            run(report, 1, 1, 1, [](DiagnosisReportRequest& r) { r.symmetry = false; });
        QCOMPARE(rowOf(plain, QStringLiteral("Ear Center")).bars[0].spans,
                 scorebar::diagnosisReportSpans(9, Direction::LeftToRight));
        const Document narrow =
            run(report, 1, 1, 1, [](DiagnosisReportRequest& r) { r.displayGraph = false; });
        const Row n = rowOf(narrow, QStringLiteral("Ear Center"));
        QCOMPARE(n.rightText, QStringLiteral("9"));
        // Without the graph the table must hold no bar on any page, and the italic texts, the
        // system headers among them, are no longer centred.
        for (const Page& p : narrow.pages) {
            QVERIFY(p.bars.isEmpty());
            for (const TextItem& t : p.texts)
                if (t.font.italic) QVERIFY(!(t.align & Qt::AlignHCenter));
        }
    }

    // A point measured on one side only is a measured point: in the rows a new diagnosis gets
    // (the untouched side is stored as 0) and in files of older versions, whose untouched side
    // is empty.
    void pointsMeasuredOnOneSideOnly() {
        // Gives patient 2 a second diagnosis with a row for every point, made by the same
        // statement the program uses. These rows and those of diagnosis 3 below stay in the shared
        // database; later slots read only diagnosis 1 of this patient, so they are not disturbed.
        for (int point = 1; point <= 87; ++point)
            m_conn.ExecutePrepared(statements::InsertMeasurement(), {2, 2, point});
        QSqlQuery q(m_conn.database());
        QVERIFY(q.exec(QStringLiteral("UPDATE Tabl_Izmer_Krv SET Base_Left = 5 WHERE Ind_kl = 2 "
                                      "AND Ind_izmer = 2 AND Ind_Toch IN (1, 6, 25)")));
        // Makes sure the first case is really the one with zeros: if the insert left empty values,
        // both halves of this test would check the same thing.
        QVERIFY(q.exec(QStringLiteral("SELECT count(*) FROM Tabl_Izmer_Krv WHERE Ind_kl = 2 AND "
                                      "Ind_izmer = 2 AND (Base_Left IS NULL OR Base_Right IS "
                                      "NULL)")) &&
                q.next());
        QCOMPARE(q.value(0).toInt(), 0);
        // Three rows in the older form: only the right side, only the left side, and neither. The
        // last one, point 12, must not be printed, so an empty value has to count as not measured,
        // just like 0.
        QVERIFY(q.exec(QStringLiteral(
            "INSERT INTO Tabl_Izmer_Krv (Ind_kl, Ind_izmer, Ind_Toch, Base_Left, Base_Right) "
            "VALUES (2, 3, 1, NULL, 7), (2, 3, 6, 51, NULL), (2, 3, 12, NULL, NULL)")));

        DiagnosisReport report;
        const QStringList bySystem = {"S:Other",       "P:Ear Center",      "S:Nervous system",
                                      "P:Sympathetic", "S:Immunity system", "P:Ear Apex"};
        QCOMPARE(tableOf(run(report, 2, 2, 1)), bySystem);
        QCOMPARE(tableOf(run(report, 2, 2, 3)), bySystem); // all three are express points
        QCOMPARE(tableOf(run(report, 2, 2, 5)),
                 (QStringList{"P:Ear Center", "P:Ear Apex", "P:Sympathetic"}));
        const Document left = run(report, 2, 2, 1);
        QCOMPARE(rowOf(left, QStringLiteral("Ear Center")).leftText, QStringLiteral("5"));
        QCOMPARE(rowOf(left, QStringLiteral("Ear Center")).rightText, QString());

        const Document older = run(report, 2, 3, 5);
        QCOMPARE(tableOf(older), (QStringList{"P:Ear Center", "P:Ear Apex"}));
        QCOMPARE(rowOf(older, QStringLiteral("Ear Center")).rightText, QStringLiteral("7"));
        QCOMPARE(rowOf(older, QStringLiteral("Ear Apex")).leftText, QStringLiteral("0.5"));
    }

    // Texts too long for their box shrink, or break into lines where the box has room; none is
    // drawn past its box, in either report.
    void longTextsStayInsideTheirBoxes_data() {
        QTest::addColumn<QString>("organisation");
        QTest::addColumn<QString>("doctor");
        // 126 characters, as a hospital writes its name
        const QString org = QStringLiteral(
            "Государственное бюджетное учреждение здравоохранения города Москвы «Городская "
            "клиническая больница № 17 Департамента здравоохранения»");
        QTest::newRow("long organisation") << org << QStringLiteral("Dr Smirnov");
        QTest::newRow("long doctor") << QStringLiteral("City clinic")
                                     << QStringLiteral("Константинопольская-Самойлович Александра "
                                                       "Вячеславовна, врач-рефлексотерапевт");
        // Without blanks there is no place to break between words, so such a text can only be made
        // smaller or cut inside the word. This row covers that path, in the header as well as in
        // the doctor's line.
        QTest::newRow("one unbroken word")
            << QStringLiteral("W").repeated(150) << QStringLiteral("D").repeated(90);
    }
    void longTextsStayInsideTheirBoxes() {
        QFETCH(QString, organisation);
        QFETCH(QString, doctor);
        DiagnosisReport report;
        // One data report and one blank form, with all three text blocks switched on, so that
        // every heading and box of both layouts passes through the check.
        for (int kind : {1, 4}) {
            const Document doc = run(report, 1, 1, kind, [&](DiagnosisReportRequest& r) {
                r.organisation = organisation;
                r.doctor = doctor;
                r.history = r.conclusion = r.recommendation = true;
            });
            const QStringList outside = textsOutsideTheirBox(doc);
            QVERIFY2(outside.isEmpty(), qPrintable(outside.join(QLatin1Char('\n'))));
            // the organisation is all there on every page, in the header band
            for (const Page& p : doc.pages) {
                // A long name may be spread over several items, so its pieces are collected from
                // the header band: above 49, bold, at x = 10 and not smaller than the smallest
                // size allowed.
                QStringList header;
                for (const TextItem& t : p.texts)
                    if (t.rect.top() < 49 && t.font.bold && t.font.points >= kSmallestPoints &&
                        t.rect.left() == 10) {
                        header << t.text;
                        // drawn above the column header that starts at 49, descenders too
                        QVERIFY2(t.rect.top() + linesHeight(t.font, 1) <= 49.01,
                                 qPrintable(t.text));
                    }
                // Blanks are removed on both sides because a break between two lines swallows one:
                // "City" and "clinic" join to "Cityclinic", which must equal the name without its
                // blank. This shows that shrinking and wrapping cut nothing off.
                QCOMPARE(header.join(QString()).remove(QLatin1Char(' ')),
                         QString(organisation).remove(QLatin1Char(' ')));
            }
            // Only the first 20 characters are looked for, since the doctor's line may be broken
            // further on and then no single item holds the whole name.
            QVERIFY(anyTextContains(doc, doctor.left(20)));
        }
        StatisticsReportRequest s;
        s.patient = 1;
        s.kind = 1;
        s.organisation = organisation;
        s.doctor = doctor;
        const Document stats = runStatisticsReport(m_conn, s);
        const QStringList outside = textsOutsideTheirBox(stats);
        QVERIFY2(outside.isEmpty(), qPrintable(outside.join(QLatin1Char('\n'))));
    }

    // The face the pages were laid out for is there, and with it the fixed texts fit their
    // boxes at their own sizes.
    void layoutFaceIsTahoma() {
        // the report's fonts load the face themselves
        QCOMPARE(QFontInfo(FontSpec{10}.font()).family(), kLayoutFamily);
        // QFontInfo reports the face that is really used, while QFont would only repeat the one
        // asked for. If the system had put another font in its place, the widths measured in the
        // layout would be wrong.
        QCOMPARE(QFontInfo(FontSpec{16, true}.font()).family(), kLayoutFamily);
        // Called after the two comparisons above, so that they cannot owe their success to this
        // call. It adds a message that says what to install.
        QVERIFY2(loadLayoutFonts(), "Tahoma (Debian's fonts-wine) is not installed");
        struct Fixed {
            const char* text;
            FontSpec font;
            double box;
        };
        // Each text is paired with its full size and the width available to it, so a text that
        // would have to shrink counts as a failure here. The widths are plain numbers in this
        // table: when a box in the layout changes, its entry must be changed by hand.
        const Fixed fixed[] = {
            {"РЕКОМЕНДАЦИИ :", FontSpec{16, true}, 304},
            {" - умер. выр. и выр. дегенеративные изменения", FontSpec{10}, 426},
            {" - слабо выраженые дегенеративные изменения", FontSpec{10}, 426},
            {" - умеренно выраженная степень патологии", FontSpec{10}, 426},
            {"Past medical history:", FontSpec{13, true}, 270},
            {"signature", FontSpec{16, true}, 149},
        };
        for (const Fixed& f : fixed) {
            const double w = textWidth(f.font, QString::fromUtf8(f.text));
            QVERIFY2(w <= f.box, qPrintable(QStringLiteral("%1: %2 > %3")
                                                .arg(QString::fromUtf8(f.text))
                                                .arg(w)
                                                .arg(f.box)));
        }
    }

    // A system's header comes with its first point and a block's heading with its box: with
    // any length of history before the table, no heading is left alone at a page's foot.
    void headingsKeepWithWhatFollows() {
        // Runs one report with a history of the given number of lines and returns a description of
        // what went wrong, or an empty string. It does not use QVERIFY itself, because the history
        // has to be restored before the test may stop.
        const auto check = [&](int kind, int historyLines) {
            QStringList lines;
            for (int i = 1; i <= historyLines; ++i)
                lines << QStringLiteral("history line %1").arg(i);
            m_conn.ExecutePrepared(
                QStringLiteral("UPDATE Card_Index SET Anam = ? WHERE \"index\" = 1"),
                {lines.join(QLatin1Char('\n'))});
            DiagnosisReport report; // a new one prints every block on the blank forms
            const Document doc = run(report, 1, 1, kind, [](DiagnosisReportRequest& r) {
                r.history = r.conclusion = r.recommendation = true;
            });
            const QStringList alone = headingsLeftAlone(doc);
            return alone.isEmpty() ? QString()
                                   : QStringLiteral("kind %1, %2 history lines: %3")
                                         .arg(kind)
                                         .arg(historyLines)
                                         .arg(alone.join(QStringLiteral(", ")));
        };
        QStringList failures;
        // The blank forms do not print the patient's history, so its length cannot move anything
        // there and one run of each is enough.
        for (int kind : {0, 2, 4})
            failures << check(kind, 0);
        // Each further line pushes the table a little down the page, so that the headings pass
        // over the foot of a page one after another. Both the grouped and the plain table are
        // tried with 46 lengths, 92 reports in all.
        for (int n = 0; n <= 45; ++n)
            failures << check(1, n) << check(5, n);
        failures.removeAll(QString());
        // The history is put back before the result is checked: QVERIFY2 leaves the function on
        // failure, and patientTexts() later expects "Anam text" in the same row.
        m_conn.ExecutePrepared(
            QStringLiteral("UPDATE Card_Index SET Anam = 'Anam text' WHERE \"index\" = 1"), {});
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QLatin1Char('\n'))));
    }

    void patientTexts() {
        DiagnosisReport report;
        const Document doc = run(report, 1, 1, 1, [](DiagnosisReportRequest& r) {
            r.history = r.conclusion = r.recommendation = true;
        });
        const QStringList texts = doc.allTexts();
        // These must equal whole texts of the report, character by character, so the double blanks
        // and the blanks before the colons count. pdfReadsBack() looks for the same surname with
        // single blanks, because there the text has been simplified.
        for (const char* expected :
             {"City clinic", "Surname  : Ivanova", "First name            : Anna",
              "Patronymic : Sergeevna", "Year of birth : 1971", "Sex : Female",
              "Utest =  3.50 Volt", "Doctor: Dr Smirnov ( _________________ )", "Anam text",
              "Zakl text", "Recom text",
              "Past medical history:", "Conclusion :", "Recommendation :"})
            QVERIFY2(texts.contains(QString::fromUtf8(expected)), expected);
        QVERIFY(anyTextContains(doc, QStringLiteral("Date of diagnosis :  ") +
                                         QLocale(QLocale::English, QLocale::UnitedStates)
                                             .toString(QDate(2024, 1, 1), QLocale::ShortFormat)));
        // footer: surname, page number and diagnosis number on every page
        for (const Page& p : doc.pages) {
            // Splitting gives whole items again, so "1" has to be a text of its own and is not
            // found inside "1971" or a date.
            const QStringList t = textsOf(p).split(QLatin1Char('|'));
            QVERIFY(t.contains(QStringLiteral("Ivanova")));
            QVERIFY(t.contains(QStringLiteral("1")));
        }
    }

    void blankTextsForEmptyValues() {
        DiagnosisReport report;
        // patient 2: year of birth 0, no patronymic; empty organisation and doctor
        const Document doc = run(report, 2, 1, 1, [](DiagnosisReportRequest& r) {
            r.organisation.clear();
            r.doctor.clear();
        });
        const QStringList texts = doc.allTexts();
        // Missing values become lines to write on. A year of birth of 0 counts as missing too and
        // must not be printed as a number.
        for (const char* expected :
             {"Organisation  : ______________________________________________",
              "Doctor : ____________________________ ( _________________ )",
              " Year of birth: ____________", "Patronymic : ________________________________",
              "Sex : Male", "Utest =  2.25 Volt"})
            QVERIFY2(texts.contains(QString::fromUtf8(expected)), expected);
        // diagnosis 2 of patient 1 has Utest 0
        QVERIFY(run(report, 1, 2, 1).allTexts().contains(QStringLiteral("Utest = ________ Volt")));
        // no diagnosis at all: the empty values, "Female", 0 in the footer and no point rows
        const Document none = run(report, 1, 0, 5);
        const QStringList t = none.allTexts();
        // Patient 1 exists, yet the surname stays blank: without a diagnosis, the report does not
        // show the patient's own data either.
        QVERIFY(t.contains(QStringLiteral("Surname  : ________________________________")));
        QVERIFY(t.contains(QStringLiteral("Sex : Female")));
        QVERIFY(t.contains(QStringLiteral(" Date of diagnosis : _______________")));
        QVERIFY(t.contains(QStringLiteral("0")));
        QVERIFY(tableOf(none).isEmpty());
    }

    void blankFormAfterADataReportKeepsNothingOfThePatient() {
        // One report object goes through all the runs below, and their order is the point of the
        // test: a form after nothing, a data report, a form after it, then another data report and
        // a form. With a new object for each run there would be nothing left over to find.
        DiagnosisReport report;
        // before any data report the blank form prints all three blocks
        Document form = run(report, 0, 0, 0);
        for (const char* heading : {"Past medical history:", "Conclusion :", "Recommendation :"})
            QVERIFY(form.allTexts().contains(QString::fromUtf8(heading)));

        const Document data = run(report, 1, 1, 1, [](DiagnosisReportRequest& r) {
            r.history = r.conclusion = r.recommendation = true;
        });
        QVERIFY(data.allTexts().contains(QStringLiteral("Anam text")));
        // Patient 1 and diagnosis 1 are passed along with a form kind on purpose: the numbers must
        // be ignored as well as whatever the data report left behind.
        form = run(report, 1, 1, 0);
        for (const char* patientText : {"Ivanova", "Anna", "Sergeevna", "1971", "Female", "3.50",
                                        "Anam text", "Zakl text", "Recom text", "2024", "1/1/24"})
            QVERIFY2(!anyTextContains(form, QString::fromUtf8(patientText)), patientText);
        // A form has its own wording, which differs in small ways from the blanks of a data report
        // without values: the year and the date have no blank in front here, and Utest has two
        // after the equals sign.
        for (const char* blank :
             {"Surname  : ________________________________", "Year of birth : ____________",
              "Sex : _______________________", "Utest =  ________ Volt",
              "Date of diagnosis : ________________", "Past medical history:"})
            QVERIFY2(form.allTexts().contains(QString::fromUtf8(blank)), blank);
        // The footer takes up the last 56 units of the page. The data report prints the surname
        // and the diagnosis number there, so these items have to be empty again in the form.
        for (const Page& p : form.pages)
            for (const TextItem& t : p.texts)
                if (t.rect.top() >= kPageHeight - 56) // footer: only the page number
                    QVERIFY2(t.text.isEmpty() || t.field == TextItem::Field::PageNumber,
                             qPrintable(t.text));
        // no value texts in a form
        for (const Page& p : form.pages)
            for (const TextItem& t : p.texts)
                if (t.font.points == 8 && (t.rect.left() == 291 || t.rect.left() == 603))
                    QVERIFY(t.text.isEmpty());

        // the blocks follow the last data report: only the recommendation now
        run(report, 1, 1, 1); // default options: recommendation only
        // The form's own request says nothing about the blocks, so what it prints comes from the
        // run just before it. The earlier report with all three blocks must no longer have any
        // effect.
        form = run(report, 0, 0, 4);
        QVERIFY(!form.allTexts().contains(QStringLiteral("Past medical history:")));
        QVERIFY(!form.allTexts().contains(QStringLiteral("Conclusion :")));
        QVERIFY(form.allTexts().contains(QStringLiteral("Recommendation :")));
    }

    void pdfReadsBack() {
        // a long history and conclusion run over pages
        QStringList lines;
        // The number is padded to three digits, so entry 7 reads "History entry 007:". Every entry
        // has a marker of its own and can be counted in the finished file.
        for (int i = 0; i < 120; ++i)
            lines << QStringLiteral(
                         "History entry %1: complaints of headaches and poor sleep since "
                         "the spring, treated with rest and herbal tea without effect")
                         .arg(i, 3, 10, QLatin1Char('0'));
        QTemporaryDir dir;
        const QString db = reportdata::makeReportDatabase(
            dir.filePath(QStringLiteral("long.vlm")), lines.join(QLatin1Char('\n')),
            QStringLiteral("Conclusion ").repeated(400));
        // This test works on a database of its own, so the long history does not reach the shared
        // one. onEngine is declared before the connection and is therefore destroyed after it.
        const TestDatabase onEngine(db);
        Connection conn;
        conn.setConnectionString(onEngine.connectionString());
        conn.Open();
        DiagnosisReport report;
        DiagnosisReportRequest r;
        r.patient = 1;
        r.diagnosis = 1;
        r.kind = 1;
        r.history = r.conclusion = r.recommendation = true;
        r.organisation = QStringLiteral("City clinic");
        const Document doc = report.run(conn, r);
        QVERIFY(doc.pages.size() >= 3);
        QString pdfPath = dir.filePath(QStringLiteral("report.pdf"));
        // The temporary folder disappears with this function; a path given in this variable lies
        // outside it and keeps the PDF after the run.
        if (!qEnvironmentVariableIsEmpty("KORVEX_REPORT_PDF"))
            pdfPath = qEnvironmentVariable("KORVEX_REPORT_PDF"); // to look at the pages
        writePdf(doc, pdfPath, QStringLiteral("Report"));

        QPdfDocument pdf;
        QCOMPARE(pdf.load(pdfPath), QPdfDocument::Error::None);
        QCOMPARE(pdf.pageCount(), int(doc.pages.size()));
        QString all;
        // The organisation belongs to the header and has to be readable on every page of the file,
        // not just in the page model it was written from.
        for (int i = 0; i < pdf.pageCount(); ++i) {
            const QString page = pdf.getAllText(i).text();
            QVERIFY2(page.contains(QStringLiteral("City clinic")), qPrintable(page.left(200)));
            all += page + QLatin1Char('\n');
        }
        // Line ends become blanks as well, so a marker or phrase that was broken over two lines
        // can still be found as one string.
        all = all.simplified(); // the text comes back with its blanks collapsed
        for (const char* expected :
             {"Results of electropuncture diagnosis", "Surname : Ivanova", "Ear Center",
              "Immunity system", "Legend :", "expressed degree of pathology"})
            QVERIFY2(all.contains(QString::fromUtf8(expected)), expected);
        for (int i = 0; i < 120; ++i) {
            const QString marker =
                QStringLiteral("History entry %1:").arg(i, 3, 10, QLatin1Char('0'));
            // Exactly once: 0 would mean that an entry was lost at a page break, 2 that it was
            // drawn again at the top of the next page.
            QCOMPARE(all.count(marker), 1);
        }
    }

    void unwritablePdfFails() {
        DiagnosisReport report;
        const Document doc = run(report, 1, 1, 1);
        // The folder does not exist, so the file cannot be created. writePdf() has to report this
        // with a KorvexError; a quiet return would leave the caller believing that the PDF was
        // written.
        QVERIFY_THROWS_EXCEPTION(
            KorvexError, writePdf(doc, m_dir.filePath(QStringLiteral("no/such/folder/x.pdf"))));
    }
};

// Creates the application object before the first slot runs. It is needed even without windows,
// since fonts cannot be measured in Qt without a GUI application.
QTEST_MAIN(ReportLayoutTest)
#include "tst_reportlayout.moc"
