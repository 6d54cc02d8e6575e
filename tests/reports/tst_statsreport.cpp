// The statistics report's pages without windows: which points print and with which bars, read
// from the page model, bar images drawn and read back pixel by pixel (alone and on the painted
// page), the texts, and a ten-diagnosis report written as a PDF and read back.
#include "db/connection.h"
#include "diagnosis/scorebar.h"
#include "reports/pagepainter.h"
#include "reports/statisticsreportlayout.h"
#include "statsdata.h"
#include "support/serverdb.h"

#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QMap>
#include <QPainter>
#include <QPdfDocument>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using namespace report;
using scorebar::Direction;

// A column range of one colour in an expected bar image.
struct Run {
    // Both ends are inclusive: describe() fills with x <= to, so {111, 113} covers three columns
    // and {110, 110} a single one.
    int from;
    int to;
    QColor colour;
};
// QTest columns hold QVector<QVector<Run>>, whose registration builds on that of Run. The macro
// has to be used at global scope, so Run is declared outside the unnamed namespace.
Q_DECLARE_METATYPE(Run)

namespace {

// Colours are compared exactly, through their hex names, with no tolerance: kDark reads as
// #0100a8, and a bar painted #0000a8 would fail.
const QColor kWhite(255, 255, 255);
const QColor kGrey(168, 168, 168);
const QColor kDark(1, 0, 168);
const QColor kLight(101, 173, 255);
const QColor kGreen(51, 204, 51);
const QColor kAmber(255, 204, 1);
const QColor kOrange(255, 153, 51);
const QColor kRed(255, 0, 0);

// "from-to:colour" runs of a row of column colours; an invalid colour for an untouched column.
QString describe(const QVector<QColor>& cols) {
    // Equal neighbours merge into one run, so two rows of columns give the same text exactly when
    // they look the same, however the expected runs were split.
    QString s;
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

QString describe(const QVector<Run>& runs, int columns) {
    // The vector starts with invalid colours, so columns that no run covers come out as "none":
    // one run {0, 2, kDark} over 5 columns gives "0-2:#0100a8 3-4:none ". Runs must stay below the
    // column count, since they index the vector directly.
    QVector<QColor> cols(columns);
    for (const Run& r : runs)
        for (int x = r.from; x <= r.to; ++x)
            cols[x] = r.colour;
    return describe(cols);
}

// The colour of each column of a bar image drawn alone, checked to be the same on every line.
QString columnsOf(const BarItem& bar) {
    const QImage img = renderBar(bar);
    QVector<QColor> out;
    for (int x = 0; x < img.width(); ++x) {
        const QRgb top = img.pixel(x, 0);
        for (int y = 1; y < img.height(); ++y)
            if (img.pixel(x, y) != top) return QStringLiteral("not full-height columns");
        // QColor(QRgb) ignores alpha, so full transparency has to be tested first. It becomes an
        // invalid colour, which describe() prints as "none" and which stays distinct from painted
        // white.
        out.append(qAlpha(top) == 0 ? QColor() : QColor(top));
    }
    return describe(out);
}

bool isPointName(const TextItem& t) {
    // A point name is recognised purely by its look, 8 point type with its left edge at 4. If the
    // layout moves that column, or puts other 8 point text there, tableOf() and statRowOf() read
    // the wrong rows.
    return t.font.points == 8 && t.rect.left() == 4;
}

// The table as read from the pages: "S:" system headers and "P:" point rows, in page order.
QStringList tableOf(const Document& doc) {
    // Items are taken in the order the page lists them, not sorted by position, so comparing with
    // expectedTable() also checks the order in which the layout emits rows. Italic 12 point text
    // counts as a system header.
    QStringList out;
    for (const Page& p : doc.pages)
        for (const TextItem& t : p.texts) {
            if (t.font.italic && t.font.points == 12) out << QStringLiteral("S:") + t.text;
            if (isPointName(t)) out << QStringLiteral("P:") + t.text;
        }
    return out;
}

// One point row as read from the pages: its bars by side and bar number (1-based).
struct StatRow {
    bool found = false;
    int page = -1;
    double top = 0;
    // Keyed by bar number. QMap::keys() is sorted, so it can be compared directly with
    // barNumbers(), and a blank place shows up as a missing key.
    QMap<int, BarItem> left, right;
    QVector<LineItem> lines;
    QString misplaced; // bars of the row not on a bar place
};

StatRow statRowOf(const Document& doc, const QString& name) {
    // Finds the first name item equal to the given name, then collects the bars and lines of that
    // page which lie in its row. Later rows of the same name are not looked at; the tests catch
    // duplicates by comparing the whole table. An unknown name returns found == false with empty
    // maps.
    StatRow row;
    for (int i = 0; i < doc.pages.size(); ++i) {
        const Page& p = doc.pages[i];
        for (const TextItem& t : p.texts) {
            if (!isPointName(t) || t.text != name) continue;
            row.found = true;
            row.page = i;
            // The name's box starts 16 units below the top edge of its row, so the row's origin is
            // worked back from it. The bar and line positions below are all measured from this
            // origin.
            row.top = t.rect.top() - 16;
            for (const BarItem& b : p.bars) {
                const double y = b.origin.y() - row.top;
                // The range is half open: a bar exactly at kStatisticsRowHeight belongs to the
                // next row.
                if (y < 0 || y >= kStatisticsRowHeight) continue;
                // Bars are 6 units apart, the first 2 units down: y = 2 gives 1, y = 8 gives 2 and
                // y = 56 gives 10.
                const int k = qRound((y - 2) / 6) + 1;
                // The left bars start at x = 293 and the right ones at 468. Another x leaves side
                // null, and the bar is recorded as misplaced.
                QMap<int, BarItem>* side = b.origin.x() == 293   ? &row.left
                                           : b.origin.x() == 468 ? &row.right
                                                                 : nullptr;
                // qRound() above accepts near misses, so the place is worked out again and
                // compared exactly: y = 3 rounds to bar 1, whose place is 2, and is reported. A
                // second bar on an occupied place is reported too instead of replacing the first.
                if (!side || y != 2 + 6 * (k - 1) || side->contains(k))
                    row.misplaced += QStringLiteral("(%1,%2) ").arg(b.origin.x()).arg(y);
                else
                    side->insert(k, b);
            }
            // Keeps lines that run from the top edge of the row to its bottom edge; horizontal
            // rules and shorter strokes drop out.
            for (const LineItem& l : p.lines)
                if (l.from.y() == row.top && l.to.y() == row.top + kStatisticsRowHeight)
                    row.lines << l;
            return row;
        }
    }
    return row;
}

QList<int> barNumbers(int count) {
    // Gives 1 to count in ascending order, the order of QMap::keys(): 3 gives {1, 2, 3}, and 0 an
    // empty list.
    QList<int> out;
    for (int k = 1; k <= count; ++k)
        out << k;
    return out;
}

} // namespace

// One database and one connection, set up in initTestCase(), serve all the tests; each builds its
// documents from them and inspects the page model. The patient number picks the case: 3 has three
// diagnoses, 4 twelve, 5 five, 6 two, 7 one, 8 none and 9 ten. Patient 10 has a diagnosis without
// rows, and 11 and 12 each have a diagnosis that lacks one point.
class StatsReportTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    std::unique_ptr<TestDatabase> m_testDb; // the file, or a server database with its rows
    // Members are destroyed in reverse order, so the connection goes before the test database, and
    // the temporary directory goes last. Keep this order of declaration.
    Connection m_conn;
    QHash<QString, int> m_pointNumbers; // Name_Toch -> Nomer_Toch

    // Kind 1 lists all points by system, 3 the express points by system, and 5 all points in
    // number order. The connection must already be open, which initTestCase() sees to.
    Document run(int patient, int kind, bool symmetry = true) {
        StatisticsReportRequest r;
        r.patient = patient;
        r.kind = kind;
        r.organisation = QStringLiteral("City clinic");
        r.doctor = QStringLiteral("Dr Smirnov");
        r.symmetry = symmetry;
        return runStatisticsReport(m_conn, r);
    }

    // The expected table of a kind, straight from the template's point and system tables.
    QStringList expectedTable(int kind) {
        // Builds the same "S:" and "P:" list as tableOf(), but from SQL, so the layout is checked
        // against the tables and not against itself. Kind 5 has no system headers.
        QSqlQuery q(m_conn.database());
        const QString sql =
            kind == 5 ? QStringLiteral("SELECT Name_Toch, '' FROM Table_Toch_Krv ORDER BY "
                                       "Nomer_Toch")
                      : QStringLiteral("SELECT TT.Name_Toch, TS.Name_Sys FROM Table_Toch_Krv TT "
                                       "JOIN Table_Sys_Krv TS ON TS.Nomer_Sys = TT.Sys_Nomer %1 "
                                       "ORDER BY TS.Nomer_Sys, TT.Nomer_Toch")
                            .arg(kind == 3 ? QStringLiteral("WHERE TT.Express = 1") : QString());
        // QVERIFY returns without a value and cannot be used in a function that returns a list.
        // This entry matches no table, so the caller's comparison fails instead.
        if (!q.exec(sql)) return {QStringLiteral("query failed")};
        QStringList out;
        QString system;
        bool first = true;
        while (q.next()) {
            // A header is due whenever the system name changes; the sort by system number keeps
            // the points of one system together. The first flag makes the first row open a header
            // even if its name equals the initial empty string.
            if (kind != 5 && (first || q.value(1).toString() != system)) {
                system = q.value(1).toString();
                out << QStringLiteral("S:") + system;
            }
            first = false;
            out << QStringLiteral("P:") + q.value(0).toString();
        }
        return out;
    }

private slots:
    // Qt Test runs this before the other slots and skips them if it fails, so they can rely on an
    // open connection and a filled m_pointNumbers.
    void initTestCase() {
        const QString db = statsdata::makeStatsDatabase(m_dir.filePath(QStringLiteral("s.vlm")));
        QVERIFY(!db.isEmpty());
        m_testDb = std::make_unique<TestDatabase>(db);
        m_conn.setConnectionString(m_testDb->connectionString());
        m_conn.Open();
        QSqlQuery q(m_conn.database());
        QVERIFY(q.exec(QStringLiteral("SELECT Name_Toch, Nomer_Toch FROM Table_Toch_Krv")));
        while (q.next())
            m_pointNumbers.insert(q.value(0).toString(), q.value(1).toInt());
        // A repeated name would overwrite the earlier entry, so 87 entries also prove 87 distinct
        // names. statRowOf() and the lookups by name depend on that.
        QCOMPARE(m_pointNumbers.size(), 87);
    }

    void kindsOfTheDialogPositions() {
        // The positions 0, 1 and 2 map to the kinds 1, 3 and 5, and a position past the last gives
        // -1. The other tests pass kinds, not positions.
        QCOMPARE(statisticsKindAt(0), 1);
        QCOMPARE(statisticsKindAt(1), 3);
        QCOMPARE(statisticsKindAt(2), 5);
        QCOMPARE(statisticsKindAt(3), -1);
    }

    // Left scores 3, 50, 12 of Ear Center in three diagnoses (right scores 1, 51, 15): the
    // bars of the page model and the painted page, column by column.
    void threeDiagnosesBarColumns_data() {
        QTest::addColumn<bool>("symmetry");
        QTest::addColumn<QVector<QVector<Run>>>("left"); // bars 1..3 over columns 0..117
        // Read these from 117 leftwards. Score 1 takes 114-117 and 111-113, and each further point
        // adds a blank column and seven coloured ones. Score 3 therefore ends at 111 - 2 * 8 = 95,
        // and score 12 at 111 - 11 * 8 = 23. Score 50 is not a length but a grey block of seven
        // columns.
        const QVector<QVector<Run>> rightToLeft{
            {{0, 94, kWhite},
             {95, 101, kGreen},
             {102, 102, kWhite},
             {103, 109, kGreen},
             {110, 110, kWhite},
             {111, 113, kLight},
             {114, 117, kDark}},
            {{0, 110, kWhite}, {111, 117, kGrey}},
            {{0, 22, kWhite},    {23, 29, kRed},     {30, 30, kWhite},   {31, 37, kOrange},
             {38, 38, kWhite},   {39, 45, kOrange},  {46, 46, kWhite},   {47, 53, kOrange},
             {54, 54, kWhite},   {55, 61, kOrange},  {62, 62, kWhite},   {63, 69, kAmber},
             {70, 70, kWhite},   {71, 77, kAmber},   {78, 78, kWhite},   {79, 85, kAmber},
             {86, 86, kWhite},   {87, 93, kAmber},   {94, 94, kWhite},   {95, 101, kGreen},
             {102, 102, kWhite}, {103, 109, kGreen}, {110, 110, kWhite}, {111, 113, kLight},
             {114, 117, kDark}},
        };
        // Not an exact mirror of the other table: the dark block is three columns here instead of
        // four, and the grey one six instead of seven, so both are written out. Score 3 ends at 5
        // + 2 * 8 = 21, and score 12 at 5 + 11 * 8 = 93.
        const QVector<QVector<Run>> leftToRight{
            {{0, 2, kDark},
             {3, 5, kLight},
             {6, 6, kWhite},
             {7, 13, kGreen},
             {14, 14, kWhite},
             {15, 21, kGreen},
             {22, 117, kWhite}},
            {{0, 5, kGrey}, {6, 117, kWhite}},
            {{0, 2, kDark},    {3, 5, kLight},    {6, 6, kWhite},   {7, 13, kGreen},
             {14, 14, kWhite}, {15, 21, kGreen},  {22, 22, kWhite}, {23, 29, kAmber},
             {30, 30, kWhite}, {31, 37, kAmber},  {38, 38, kWhite}, {39, 45, kAmber},
             {46, 46, kWhite}, {47, 53, kAmber},  {54, 54, kWhite}, {55, 61, kOrange},
             {62, 62, kWhite}, {63, 69, kOrange}, {70, 70, kWhite}, {71, 77, kOrange},
             {78, 78, kWhite}, {79, 85, kOrange}, {86, 86, kWhite}, {87, 93, kRed},
             {94, 117, kWhite}},
        };
        QTest::newRow("symmetry: left bars grow from 117 to the left") << true << rightToLeft;
        QTest::newRow("no symmetry: left bars fill from 0") << false << leftToRight;
    }
    void threeDiagnosesBarColumns() {
        QFETCH(bool, symmetry);
        // Score 15 fills the bar to its last column, 5 + 14 * 8 = 117. Score 51 is a special value
        // and gives just the three dark columns.
        QFETCH(QVector<QVector<Run>>, left);
        // the right bars always grow from 0: 1, 51 and 15
        const QVector<QVector<Run>> right{
            {{0, 2, kDark}, {3, 5, kLight}, {6, 117, kWhite}},
            {{0, 2, kDark}, {3, 117, kWhite}},
            {{0, 2, kDark},      {3, 5, kLight},    {6, 6, kWhite},     {7, 13, kGreen},
             {14, 14, kWhite},   {15, 21, kGreen},  {22, 22, kWhite},   {23, 29, kAmber},
             {30, 30, kWhite},   {31, 37, kAmber},  {38, 38, kWhite},   {39, 45, kAmber},
             {46, 46, kWhite},   {47, 53, kAmber},  {54, 54, kWhite},   {55, 61, kOrange},
             {62, 62, kWhite},   {63, 69, kOrange}, {70, 70, kWhite},   {71, 77, kOrange},
             {78, 78, kWhite},   {79, 85, kOrange}, {86, 86, kWhite},   {87, 93, kRed},
             {94, 94, kWhite},   {95, 101, kRed},   {102, 102, kWhite}, {103, 109, kRed},
             {110, 110, kWhite}, {111, 117, kRed}},
        };
        const Document doc = run(3, 1, symmetry);
        const StatRow row = statRowOf(doc, QStringLiteral("Ear Center"));
        QVERIFY(row.found);
        QVERIFY2(row.misplaced.isEmpty(), qPrintable(row.misplaced));
        // The keys are checked before the bars are read, because operator[] on these const maps
        // would return a default BarItem for a missing bar.
        QCOMPARE(row.left.keys(), barNumbers(3));
        QCOMPARE(row.right.keys(), barNumbers(3));
        for (int k = 1; k <= 3; ++k) {
            QCOMPARE(row.left[k].columns, 165);
            QCOMPARE(row.left[k].lines, 5);
            // The image is 165 columns wide but the runs end at 117, so this also requires columns
            // 118 to 164 to be fully transparent.
            QCOMPARE(columnsOf(row.left[k]), describe(left[k - 1], 165));
            QCOMPARE(columnsOf(row.right[k]), describe(right[k - 1], 165));
        }
        // the row's lines: thin at 284 and 636, thick at 459, the full 64 units
        QMap<double, double> lines;
        for (const LineItem& l : row.lines)
            if (l.from.x() == l.to.x()) lines.insert(l.from.x(), l.width);
        // value() returns 0 for an absent key, so a missing line fails here just as one of the
        // wrong width does.
        QCOMPARE(lines.value(284), 1.0);
        QCOMPARE(lines.value(459), 4.0);
        QCOMPARE(lines.value(636), 1.0);

        // The painted page, about two pixels per unit: the middle line of each left bar,
        // sampled at the centre of each raster column.
        QImage page(1, 1, QImage::Format_RGB32);
        const int dpm = qRound(2.0 / kMmPerUnit * 1000); // two pixels per unit
        page.setDotsPerMeterX(dpm);
        page.setDotsPerMeterY(dpm);
        // The logical DPI is a whole number, so the real scale differs slightly from two pixels
        // per unit. It is read back from a one-pixel image, because the page size in pixels
        // depends on it.
        const double pxPerMm = page.logicalDpiX() / 25.4;
        page = QImage(qRound(kPaperWidthMm * pxPerMm), qRound(kPaperHeightMm * pxPerMm),
                      QImage::Format_RGB32);
        // The new image does not take over the resolution of the old one, so it is set again
        // before painting.
        page.setDotsPerMeterX(dpm);
        page.setDotsPerMeterY(dpm);
        page.fill(Qt::white);
        {
            // The enclosing block ends the painter before the pixels are read.
            QPainter painter(&page);
            paintPage(painter, doc.pages[row.page]);
        }
        const double scale = pxPerMm * kMmPerUnit;
        for (int k = 1; k <= 3; ++k) {
            QVector<QColor> cols(165);
            // The bar is five lines high, so 2.5 below its top is its middle. For bar 2 that is
            // row.top + 8 + 2.5, scaled to pixels and moved down by the margin.
            const double y = kMarginMm * pxPerMm + (row.top + 2 + 6 * (k - 1) + 2.5) * scale;
            // Sampling stops at 117. The remaining columns stay invalid and so match the "none"
            // that describe() gives for them.
            for (int x = 0; x <= 117; ++x)
                cols[x] =
                    page.pixelColor(int(kMarginMm * pxPerMm + (293 + x + 0.5) * scale), int(y));
            QCOMPARE(describe(cols), describe(left[k - 1], 165));
        }
    }

    // Every point once, under its own name, with one bar per diagnosis up to ten, bar k the
    // scores of the k-th diagnosis; the last point of the list included.
    void everyPointOnceWithItsBars_data() {
        QTest::addColumn<int>("patient");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("diagnoses");
        QTest::newRow("one diagnosis, by system") << 7 << 1 << 1;
        QTest::newRow("one diagnosis, point order") << 7 << 5 << 1;
        QTest::newRow("three diagnoses, express") << 3 << 3 << 3;
        QTest::newRow("ten diagnoses, point order") << 9 << 5 << 10;
        // Patient 4 has more diagnoses than there are bar places: bars 1 to 10 must show diagnoses
        // 1 to 10, and the last two must not appear.
        QTest::newRow("twelve diagnoses, by system") << 4 << 1 << 12;
        QTest::newRow("twelve diagnoses, express") << 4 << 3 << 12;
        QTest::newRow("twelve diagnoses, point order") << 4 << 5 << 12;
    }
    void everyPointOnceWithItsBars() {
        QFETCH(int, patient);
        QFETCH(int, kind);
        QFETCH(int, diagnoses);
        for (bool symmetry : {true, false}) {
            const Document doc = run(patient, kind, symmetry);
            const QStringList table = tableOf(doc);
            // Comparing the whole list catches missing, doubled and reordered rows at once, and
            // makes it sound to look up each row by name below.
            QCOMPARE(table, expectedTable(kind));
            const int bars = qMin(diagnoses, kStatisticsBars);
            // The symmetry option turns only the left bars around; the right ones are expected to
            // run left to right in both passes.
            const Direction leftDirection =
                symmetry ? Direction::RightToLeft : Direction::LeftToRight;
            for (const QString& entry : table) {
                if (!entry.startsWith(QLatin1String("P:"))) continue;
                const QString name = entry.mid(2);
                const StatRow row = statRowOf(doc, name);
                QVERIFY2(row.misplaced.isEmpty(), qPrintable(name + row.misplaced));
                QVERIFY2(row.left.keys() == barNumbers(bars), qPrintable(name));
                QVERIFY2(row.right.keys() == barNumbers(bars), qPrintable(name));
                const int point = m_pointNumbers.value(name);
                for (int k = 1; k <= bars; ++k) {
                    const int l = statsdata::leftScore(patient, k, point);
                    const int r = statsdata::rightScore(patient, k, point);
                    // This shows that the right score reaches the right bar, since both sides use
                    // statisticsReportSpans(). The shape of the bars is checked separately in
                    // threeDiagnosesBarColumns().
                    QVERIFY2(row.left[k].spans == scorebar::statisticsReportSpans(l, leftDirection),
                             qPrintable(QStringLiteral("%1 left %2").arg(name).arg(k)));
                    QVERIFY2(row.right[k].spans ==
                                 scorebar::statisticsReportSpans(r, Direction::LeftToRight),
                             qPrintable(QStringLiteral("%1 right %2").arg(name).arg(k)));
                }
            }
            // the last point of the list has all its bars too
            const StatRow last = statRowOf(doc, table.last().mid(2));
            QCOMPARE(last.left.size(), bars);
            QCOMPARE(last.right.size(), bars);
        }
    }

    // A report of a patient with two diagnoses after one of a patient with five: bar places 3
    // to 10 stay empty in every row.
    void fewerDiagnosesAfterMoreLeaveTheOtherPlacesEmpty() {
        // Both reports use the same connection, and the longer one comes first, so bars carried
        // over from it would show up in the second.
        const Document five = run(5, 1);
        QCOMPARE(statRowOf(five, QStringLiteral("Ear Center")).left.size(), 5);
        const Document two = run(6, 1);
        int rows = 0;
        for (const QString& entry : tableOf(two)) {
            if (!entry.startsWith(QLatin1String("P:"))) continue;
            const StatRow row = statRowOf(two, entry.mid(2));
            QVERIFY2(row.misplaced.isEmpty(), qPrintable(entry));
            QCOMPARE(row.left.keys(), barNumbers(2));
            QCOMPARE(row.right.keys(), barNumbers(2));
            ++rows;
        }
        QCOMPARE(rows, 87);
        // Counts the bars on the pages directly, so one outside every point row is noticed too: 87
        // points, 2 sides and 2 diagnoses make 348.
        int barsOnPages = 0;
        for (const Page& p : two.pages)
            barsOnPages += p.bars.size();
        QCOMPARE(barsOnPages, 87 * 2 * 2);
    }

    // Bar k stays diagnosis k, as on the statistics page: a diagnosis without rows leaves its
    // place blank rather than handing it to the next diagnosis.
    void diagnosisWithoutRowsLeavesItsPlaceBlank() {
        const Document doc = run(10, 5);
        QCOMPARE(tableOf(doc), expectedTable(5));
        const StatRow row = statRowOf(doc, QStringLiteral("Ear Center"));
        QCOMPARE(row.left.keys(), (QList<int>{1, 3}));
        QCOMPARE(row.right.keys(), (QList<int>{1, 3}));
        const int third = statsdata::leftScore(10, 3, statsdata::kEarCenter);
        // Makes sure the test data really has a score here, so that the comparison below is not
        // made with zero.
        QVERIFY(third != 0);
        QCOMPARE(row.left[3].spans, scorebar::statisticsReportSpans(third, Direction::RightToLeft));
    }

    // Bars are matched to points by point number: a diagnosis that lacks one point's row leaves
    // only that bar blank, every other point keeps its own scores, and the point still prints
    // when the first diagnosis is the one that lacks it.
    void diagnosisLackingOnePointsRow_data() {
        QTest::addColumn<int>("patient");
        QTest::addColumn<int>("lacking");
        QTest::newRow("second of three") << 11 << 2;
        QTest::newRow("first of three") << 12 << 1;
    }
    void diagnosisLackingOnePointsRow() {
        QFETCH(int, patient);
        QFETCH(int, lacking);
        // Both orders are tried, since a missing row could shift the scores differently when
        // points are listed by number and by system.
        for (int kind : {5, 1}) {
            const Document doc = run(patient, kind);
            const QStringList table = tableOf(doc);
            QCOMPARE(table, expectedTable(kind));
            for (const QString& entry : table) {
                if (!entry.startsWith(QLatin1String("P:"))) continue;
                const QString name = entry.mid(2);
                const int point = m_pointNumbers.value(name);
                QList<int> bars = barNumbers(3);
                // Only the one point loses a bar: {1, 3} is left for patient 11 and {2, 3} for
                // patient 12. Every other point must keep all three.
                if (point == statsdata::kLackedPoint) bars.removeOne(lacking);
                const StatRow row = statRowOf(doc, name);
                QVERIFY2(row.misplaced.isEmpty(), qPrintable(name + row.misplaced));
                QVERIFY2(row.left.keys() == bars, qPrintable(name));
                QVERIFY2(row.right.keys() == bars, qPrintable(name));
                for (int k : bars) {
                    const int l = statsdata::leftScore(patient, k, point);
                    const int r = statsdata::rightScore(patient, k, point);
                    QVERIFY2(row.left[k].spans ==
                                 scorebar::statisticsReportSpans(l, Direction::RightToLeft),
                             qPrintable(QStringLiteral("%1 left %2").arg(name).arg(k)));
                    QVERIFY2(row.right[k].spans ==
                                 scorebar::statisticsReportSpans(r, Direction::LeftToRight),
                             qPrintable(QStringLiteral("%1 right %2").arg(name).arg(k)));
                }
            }
        }
    }

    void texts() {
        const Document doc = run(3, 3);
        // contains() on a string list matches whole items, so the spacing inside the expected
        // strings must agree exactly with the layout.
        const QStringList texts = doc.allTexts();
        for (const char* expected : {"City clinic",
                                     "Surname  : Sidorov",
                                     "First name            : Ivan",
                                     "Patronymic : Petrovich",
                                     "ГОД РОЖДЕНИЯ : 1960",
                                     "Sex : Male",
                                     "НАЗВАНИЕ ТОЧКИ",
                                     "ЛЕВАЯ",
                                     "ПРАВАЯ",
                                     "КОММЕНТАРИИ",
                                     "РЕКОМЕНДАЦИИ :",
                                     "Doctor : Dr Smirnov ( _________________ )",
                                     "М.П.",
                                     "СООТВЕТСТВИЕ ВЕЛИЧИН ИЗМЕРЕНИЙ :",
                                     "0",
                                     " - нет диагностически значимого тока",
                                     "0,5",
                                     " - умер. выр. и выр. дегенеративные изменения",
                                     "1",
                                     " - слабо выраженые дегенеративные изменения",
                                     "2-3",
                                     " - норма",
                                     "4-7",
                                     " - слабо выраженная степень патологии",
                                     "8-11",
                                     " - умеренно выраженная степень патологии",
                                     "12-15",
                                     " - выраженная степень патологии"})
            QVERIFY2(texts.contains(QString::fromUtf8(expected)), expected);
        // the title, broken into lines as wide as its box
        QVERIFY(texts.join(QLatin1Char(' '))
                    .contains(QStringLiteral(
                        "Results of electropuncture diagnosis by the KORVEX technique")));
        // At least one continuation page is needed for the checks in the loop to cover more than
        // the first page.
        QVERIFY(doc.pages.size() >= 2);
        int titles = 0;
        for (const Page& p : doc.pages) {
            int columnTitles = 0;
            bool surname = false, number = false;
            for (const TextItem& t : p.texts) {
                if (t.text == QStringLiteral("НАЗВАНИЕ ТОЧКИ")) ++columnTitles;
                if (t.text.startsWith(QLatin1String("Results of electropuncture"))) ++titles;
                // The bare surname must lie in the bottom 56 units of the page. The patient line
                // at the top is a different item, "Surname  : Sidorov".
                if (t.text == QStringLiteral("Sidorov") && t.rect.top() >= kPageHeight - 56)
                    surname = true;
                if (t.field == TextItem::Field::PageNumber && t.text == QString::number(p.number))
                    number = true;
            }
            // the column titles on every page, and once more above the table on the first
            QCOMPARE(columnTitles, p.number == 1 ? 2 : 1);
            QVERIFY(surname);
            QVERIFY(number);
        }
        QCOMPARE(titles, 1);
        QVERIFY(run(4, 3).allTexts().contains(QStringLiteral("Sex : Female")));
    }

    // No diagnoses, no year of birth, no patronymic, no organisation and no doctor.
    void patientWithoutDiagnosesPrintsTheFrameOnly() {
        // Organisation and doctor are left unset, so the underscore placeholders must print in
        // their place.
        StatisticsReportRequest r;
        r.patient = 8;
        for (int kind : {1, 3, 5}) {
            r.kind = kind;
            const Document doc = runStatisticsReport(m_conn, r);
            QCOMPARE(doc.pages.size(), 1);
            QVERIFY(tableOf(doc).isEmpty());
            QVERIFY(doc.pages[0].bars.isEmpty());
            const QStringList texts = doc.allTexts();
            for (const char* expected :
                 {"Organisation : ______________________________________________",
                  "Doctor : ____________________________ ( _________________ )", "Surname  : Nosov",
                  "Patronymic : ________________________________", "ГОД РОЖДЕНИЯ : ____________",
                  "Sex : Male", "РЕКОМЕНДАЦИИ :", " - норма"})
                QVERIFY2(texts.contains(QString::fromUtf8(expected)), expected);
            QCOMPARE(texts.count(QStringLiteral("НАЗВАНИЕ ТОЧКИ")), 1); // no table header
        }
        // a card that does not exist: every name blank, "Female"
        r.patient = 999;
        // The kind is still 5, left over from the loop.
        const QStringList texts = runStatisticsReport(m_conn, r).allTexts();
        QVERIFY(texts.contains(QStringLiteral("Surname  : ________________________________")));
        QVERIFY(texts.contains(QStringLiteral("Sex : Female")));
    }

    void tenDiagnosesPdfReadsBack() {
        const Document doc = run(9, 1);
        QVERIFY(doc.pages.size() >= 4);
        QString pdfPath = m_dir.filePath(QStringLiteral("stats.pdf"));
        // The variable replaces the path in the temporary directory, which is deleted when the
        // test ends, so the PDF can be kept.
        if (!qEnvironmentVariableIsEmpty("KORVEX_STATS_PDF"))
            pdfPath = qEnvironmentVariable("KORVEX_STATS_PDF"); // to look at the pages
        writePdf(doc, pdfPath, QStringLiteral("Statistics report"));

        QPdfDocument pdf;
        QCOMPARE(pdf.load(pdfPath), QPdfDocument::Error::None);
        QCOMPARE(pdf.pageCount(), int(doc.pages.size()));
        QString all;
        for (int i = 0; i < pdf.pageCount(); ++i) {
            // simplified() folds line breaks and repeated spaces from the extraction into single
            // spaces. For that reason the strings below have one space in "Surname : Zaitseva"
            // where the page model has two.
            const QString page = pdf.getAllText(i).text().simplified();
            QVERIFY2(page.contains(QStringLiteral("City clinic")), qPrintable(page.left(200)));
            QVERIFY2(page.contains(QStringLiteral("НАЗВАНИЕ ТОЧКИ")), qPrintable(page.left(200)));
            all += page + QLatin1Char(' ');
        }
        for (const char* expected :
             {"Results of electropuncture diagnosis", "Surname : Zaitseva", "ГОД РОЖДЕНИЯ : 1968",
              "Ear Center", "Immunity system", "РЕКОМЕНДАЦИИ", "СООТВЕТСТВИЕ ВЕЛИЧИН ИЗМЕРЕНИЙ",
              "выраженная степень патологии"})
            QVERIFY2(all.contains(QString::fromUtf8(expected)), expected);
        // Every system header and point name must survive into the PDF text. The names are
        // simplified the same way as the pages, or a double space in one would never match.
        for (const QString& entry : tableOf(doc))
            QVERIFY2(all.contains(entry.mid(2).simplified()), qPrintable(entry));
    }
};

// Creates the Qt application object before the tests run; drawing text with QPainter needs one for
// its fonts.
QTEST_MAIN(StatsReportTest)
#include "tst_statsreport.moc"
