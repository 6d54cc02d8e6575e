// The statistics page in the real main window, on a database made from the built template
// (87 points): the bars as pixels of the grid's cells, the rebuild for another patient, the
// caption, the legend and the tool bar.
#include "db/connection.h"
#include "db/dataset.h"
#include "stats/statsgrid.h"
#include "stats/statspage.h"
#include "support/windowfixture.h"
#include "support/windowparts.h"

#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QUuid>
#include <memory>

namespace {

const QString kTemplate = QStringLiteral(KORVEX_APP_DIR "/etalon.ett");

struct Card {
    QString surname, name, patronymic;
    QList<QList<int>> diagnoses; // per diagnosis: left and right score of point 1 ({l, r})
};

QString quoted(const QString& s) {
    return s.isNull() ? QStringLiteral("NULL")
                      : QLatin1Char('\'') + QString(s).replace(QLatin1Char('\''), "''") +
                            QLatin1Char('\'');
}

// The card `index` (1, 2, ... in the order given) with its diagnoses 1..n; every diagnosis
// has a row for each point of the template, point 1 with the given scores, the others 0.
QStringList cardRows(const QList<Card>& cards) {
    QStringList sql;
    int index = 0;
    for (const Card& c : cards) {
        ++index;
        sql << QStringLiteral("INSERT INTO Card_Index (\"index\", Number, Famili, Name, Otches, "
                              "Date, Pol) VALUES (%1, %1, %2, %3, %4, 45000, 1)")
                   .arg(index)
                   .arg(quoted(c.surname), quoted(c.name), quoted(c.patronymic));
        for (int k = 1; k <= c.diagnoses.size(); ++k) {
            const QList<int>& s = c.diagnoses[k - 1];
            sql << QStringLiteral("INSERT INTO Table_Date_Krv (Nomer_Izm, Ind_Kl, Data_Izmer, "
                                  "Utest) VALUES (%1, %2, %3, 1.5)")
                       .arg(k)
                       .arg(index)
                       .arg(45000 + k);
            sql << QStringLiteral("INSERT INTO Tabl_Izmer_Krv (Ind_kl, Ind_izmer, Base_Left, "
                                  "Base_Right, Ind_Toch) SELECT %1, %2, CASE WHEN Nomer_Toch = 1 "
                                  "THEN %3 ELSE 0 END, CASE WHEN Nomer_Toch = 1 THEN %4 ELSE 0 "
                                  "END, Nomer_Toch FROM Table_Toch_Krv")
                       .arg(index)
                       .arg(k)
                       .arg(s.value(0))
                       .arg(s.value(1));
        }
    }
    return sql;
}

// The program on a copy of the built template holding `cards`, its window shown.
struct Program {
    std::unique_ptr<WindowFixture> fx;
    explicit Program(const QList<Card>& cards) {
        fx = std::make_unique<WindowFixture>(QStringList{}, [&](WindowFixture& f) {
            const QString data = f.file(QStringLiteral("data.vlm"));
            QFile::remove(data);
            if (!QFile::copy(kTemplate, data)) qFatal("template %s missing", qPrintable(kTemplate));
            QFile::setPermissions(data, QFile::ReadOwner | QFile::WriteOwner);
            fixtures::execSql(data, cardRows(cards));
        });
        w()->resize(1280, 900); // the window is maximised on the doctor's screen
        w()->show();
        QApplication::setActiveWindow(w());
    }
    QMainWindow* w() const { return fx->w; }
    // Makes card number `index` the current card and shows the statistics page.
    void showStatistics(int index) {
        QVERIFY(cardList(w())->setCurrentKey(index));
        shell(w())->Activate(Page::Stats);
        QCoreApplication::processEvents();
    }
    QRect cell(int row, int column) const {
        TStatsGrid* g = stats(w())->StringGrid2;
        return g->visualRect(g->model()->index(row, column));
    }
    QImage grid() const { return stats(w())->StringGrid2->viewport()->grab().toImage(); }
};

QColor colourOf(QChar c, const QColor& background) {
    switch (c.unicode()) {
    case 'D':
        return QColor(0, 0, 168);
    case 'L':
        return QColor(101, 172, 255);
    case 'G':
        return QColor(51, 204, 51);
    case 'A':
        return QColor(255, 204, 0);
    case 'O':
        return QColor(255, 153, 51);
    case 'R':
        return QColor(255, 0, 0);
    case 'g':
        return QColor(168, 168, 168);
    default:
        return background;
    }
}

// Bar rows as they must look, one character per pixel column from the cell's left edge:
// '.' background, D dark blue, L light blue, G green, A amber, O orange, R red, g grey.
QString barOf(int score) {
    switch (score) {
    case 1:
        return QStringLiteral("..DDLLL");
    case 2:
        return QStringLiteral("..DDLLL.GGGGG");
    case 7:
        return QStringLiteral("..DDLLL.GGGGG.GGGGG.AAAAA.AAAAA.AAAAA.AAAAA");
    case 15:
        return QStringLiteral("..DDLLL.GGGGG.GGGGG.AAAAA.AAAAA.AAAAA.AAAAA.OOOOO.OOOOO.OOOOO.OOOOO."
                              "RRRRR.RRRRR.RRRRR.RRRRR");
    case 50:
        return QStringLiteral("..ggggg");
    case 51:
        return QStringLiteral("..DD");
    default:
        return QString(); // nothing drawn
    }
}

// Compares the 42 lines of a bar cell (the 43rd is the grid line) over its first 100 columns
// with the bar rows of `scores`: bar row k on the lines 4(k - 1) + 2 .. + 4.
QString cellDifference(const QImage& image, const QRect& cell, const QList<int>& scores,
                       const QColor& background) {
    for (int y = 0; y < 42; ++y) {
        const int k = y < 2 ? -1 : (y - 2) / 4;
        const bool onBar = k >= 0 && k < scores.size() && (y - 2) % 4 < 3;
        const QString bar = onBar ? barOf(scores[k]) : QString();
        for (int x = 0; x < 100; ++x) {
            const QColor want = colourOf(x < bar.size() ? bar[x] : QLatin1Char('.'), background);
            const QColor got = image.pixelColor(cell.left() + x, cell.top() + y);
            if (got.rgb() != want.rgb())
                return QStringLiteral("Left+%1, Top+%2: got %3, want %4")
                    .arg(x)
                    .arg(y)
                    .arg(got.name(), want.name());
        }
    }
    return QString();
}

bool isBarColour(const QColor& c) {
    for (QChar ch : QStringLiteral("DLGAORg"))
        if (colourOf(ch, Qt::black).rgb() == c.rgb()) return true;
    return false;
}

QVariant scalar(const QString& file, const QString& sql) {
    const QString name = QUuid::createUuid().toString();
    QVariant v;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        db.open();
        QSqlQuery q(db);
        if (q.exec(sql) && q.next()) v = q.value(0);
    }
    QSqlDatabase::removeDatabase(name);
    return v;
}

QList<int> repeated(int score, int times) {
    return QList<int>(times, score);
}

} // namespace

class StatsPageTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY2(QFile::exists(kTemplate), qPrintable(kTemplate)); }

    // The bar cells of point 1, left and right, pixel by pixel.
    void barCells_data() {
        QTest::addColumn<QList<int>>("left");
        QTest::addColumn<QList<int>>("right");
        QTest::newRow("2, 50, 7 stacked") << QList<int>{2, 50, 7} << QList<int>{0, 0, 0};
        QTest::newRow("score 1, score 51") << QList<int>{1} << QList<int>{51};
        QTest::newRow("score 15 ends at Left + 90") << QList<int>{15} << QList<int>{50};
        QTest::newRow("scores that draw nothing")
            << QList<int>{0, 16, 49, 52, 255} << QList<int>{255, 52, 49, 16, 0};
        QTest::newRow("ten rows reach Top + 40") << repeated(1, 10) << repeated(15, 10);
        QTest::newRow("an eleventh row is not visible")
            << repeated(0, 10) + QList<int>{15} << repeated(7, 11);
    }
    void barCells() {
        QFETCH(QList<int>, left);
        QFETCH(QList<int>, right);
        Card card{
            QStringLiteral("Ivanova"), QStringLiteral("Anna"), QStringLiteral("Petrovna"), {}};
        for (int k = 0; k < left.size(); ++k)
            card.diagnoses << QList<int>{left[k], right[k]};
        Program p({card});
        p.showStatistics(1);

        const QImage image = p.grid();
        const QColor background = stats(p.w())->StringGrid2->palette().base().color();
        QVERIFY(!isBarColour(background));
        const QRect leftCell = p.cell(0, 1);
        const QRect rightCell = p.cell(0, 2);
        // Rows are 43 pixels apart: the cell's 42 lines and the grid line.
        QCOMPARE(stats(p.w())->StringGrid2->rowHeight(0), 43);
        QCOMPARE(leftCell.height(), 42);
        QCOMPARE(rightCell.top(), leftCell.top());
        QString diff = cellDifference(image, leftCell, left.mid(0, 10), background);
        QVERIFY2(diff.isEmpty(), qPrintable(QStringLiteral("left cell: ") + diff));
        diff = cellDifference(image, rightCell, right.mid(0, 10), background);
        QVERIFY2(diff.isEmpty(), qPrintable(QStringLiteral("right cell: ") + diff));
        // Below the tenth bar row: the grid line and the top of the next point's cell carry
        // no bar (an eleventh row would lie on Top + 42 .. Top + 44).
        for (const QRect& cell : {leftCell, rightCell})
            for (int y = 42; y <= 44; ++y)
                for (int x = 0; x < 100; ++x)
                    QVERIFY2(!isBarColour(image.pixelColor(cell.left() + x, cell.top() + y)),
                             qPrintable(QStringLiteral("Left+%1, Top+%2").arg(x).arg(y)));
    }

    // The grid has a row for every point of the template, named in point-number order, and
    // its last point can be scrolled to.
    void rowsFollowThePointList() {
        Program p({Card{QStringLiteral("Ivanova"), {}, {}, {{3, 4}, {5, 6}}}});
        p.showStatistics(1);
        TStatsGrid* g = stats(p.w())->StringGrid2;
        const QString data = p.fx->file(QStringLiteral("data.vlm"));
        QCOMPARE(scalar(data, QStringLiteral("select count(*) from Table_Toch_Krv")).toInt(), 87);
        QCOMPARE(g->model()->rowCount(), 87);
        for (int r : {0, 1, 65, 66, 86})
            QCOMPARE(g->model()->index(r, 0).data().toString(),
                     scalar(data, QStringLiteral("select Name_Toch from Table_Toch_Krv where "
                                                 "Nomer_Toch = %1")
                                      .arg(r + 1))
                         .toString());
        QCOMPARE((QStringList{g->model()->headerData(0, Qt::Horizontal).toString(),
                              g->model()->headerData(1, Qt::Horizontal).toString(),
                              g->model()->headerData(2, Qt::Horizontal).toString()}),
                 (QStringList{"Point name", "Left auricle", "Right auricle"}));
        QCOMPARE((QList<int>{g->columnWidth(0), g->columnWidth(1), g->columnWidth(2)}),
                 (QList<int>{305, 155, 177}));
        g->scrollTo(g->model()->index(86, 1));
        QCoreApplication::processEvents();
        QVERIFY(g->viewport()->rect().contains(p.cell(86, 1)));
    }

    // Showing the page for a patient with fewer diagnoses (or none) after one with more
    // leaves nothing of the first: no bar rows, names or legend lines.
    void nextPatientShowsNothingOfThePrevious_data() {
        QTest::addColumn<int>("later");
        QTest::addColumn<int>("diagnoses");
        QTest::newRow("one diagnosis after three") << 2 << 1;
        QTest::newRow("no diagnosis after three") << 3 << 0;
    }
    void nextPatientShowsNothingOfThePrevious() {
        QFETCH(int, later);
        QFETCH(int, diagnoses);
        Program p({Card{QStringLiteral("Ivanova"), {}, {}, {{15, 15}, {50, 50}, {7, 7}}},
                   Card{QStringLiteral("Petrov"), {}, {}, {{0, 1}}},
                   Card{QStringLiteral("Sidorov"), {}, {}, {}}});
        p.showStatistics(1);
        QCOMPARE(stats(p.w())->DBGrid3->model()->rowCount(), 3);
        shell(p.w())->Activate(Page::Cards);
        p.showStatistics(later);

        TStatsGrid* g = stats(p.w())->StringGrid2;
        QCOMPARE(stats(p.w())->model().DiagnosisCount(), diagnoses);
        QCOMPARE(stats(p.w())->DBGrid3->model()->rowCount(), diagnoses);
        QCOMPARE(g->model()->rowCount(), diagnoses ? 87 : 0);
        const QColor background = g->palette().base().color();
        const QImage image = p.grid();
        if (diagnoses) {
            QString diff = cellDifference(image, p.cell(0, 1), {0}, background);
            QVERIFY2(diff.isEmpty(), qPrintable(diff));
            diff = cellDifference(image, p.cell(0, 2), {1}, background);
            QVERIFY2(diff.isEmpty(), qPrintable(diff));
        } else {
            // Nothing but the header row: no bar colour anywhere in the grid.
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    QVERIFY(!isBarColour(image.pixelColor(x, y)));
        }
    }

    // The window caption names the patient, the blanks between the parts staying when a part
    // is empty.
    void captionNamesThePatient_data() {
        QTest::addColumn<QString>("surname");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("patronymic");
        QTest::addColumn<QString>("caption");
        QTest::newRow("all parts") << "Ivanova"
                                   << "Anna"
                                   << "Petrovna"
                                   << "Velmora PC KORVEX      Ivanova Anna Petrovna";
        QTest::newRow("no first name") << "Ivanova" << QString() << "Petrovna"
                                       << "Velmora PC KORVEX      Ivanova  Petrovna";
        QTest::newRow("surname only")
            << "Ivanova" << QString() << QString() << "Velmora PC KORVEX      Ivanova  ";
        QTest::newRow("empty texts") << ""
                                     << ""
                                     << ""
                                     << "Velmora PC KORVEX        ";
    }
    void captionNamesThePatient() {
        QFETCH(QString, surname);
        QFETCH(QString, name);
        QFETCH(QString, patronymic);
        QFETCH(QString, caption);
        Program p({Card{surname, name, patronymic, {{1, 1}}}});
        p.showStatistics(1);
        QCOMPARE(p.w()->windowTitle(), caption);
    }

    // The legend is the patient's diagnosis list (number, date, Utest) in ascending number,
    // left on its last diagnosis; only the statistics tool bar shows.
    void legendAndToolBar() {
        Program p({Card{QStringLiteral("Ivanova"), {}, {}, {{1, 1}, {2, 2}, {3, 3}}},
                   Card{QStringLiteral("Petrov"), {}, {}, {{4, 4}}}});
        p.showStatistics(1);
        QMainWindow* w = p.w();
        QTableView* legend = stats(w)->DBGrid3;
        QVERIFY(!legend->isEnabled());
        QStringList shown;
        for (int c = 0; c < legend->model()->columnCount(); ++c)
            if (!legend->isColumnHidden(c))
                shown << legend->model()->headerData(c, Qt::Horizontal).toString();
        QCOMPARE(shown, (QStringList{"Number", "Date", "U test"}));
        QList<int> numbers;
        for (int r = 0; r < legend->model()->rowCount(); ++r)
            numbers << legend->model()->index(r, DiagnosisListModel::Number).data().toInt();
        QCOMPARE(numbers, (QList<int>{1, 2, 3}));
        QCOMPARE(files(w)->ADODataSet2->currentNumber(), 3);
        QVERIFY(toolBar(w, 4)->isVisible());
        QVERIFY(button(w, "ToolButton4")->isVisible());
        for (QToolBar* other : {toolBar(w, 1), toolBar(w, 2), toolBar(w, 3), toolBar(w, 5)})
            QVERIFY(!other->isVisible());
    }

    // A cell holds the bars of ten diagnoses, so the legend shows all ten lines at once: it is
    // disabled and cannot be scrolled.
    void legendShowsTenLines() {
        QList<QList<int>> ten;
        for (int k = 1; k <= 10; ++k)
            ten.append({k, k});
        Program p({Card{QStringLiteral("Ivanova"), {}, {}, ten}});
        p.showStatistics(1);
        QTableView* legend = stats(p.w())->DBGrid3;
        QCOMPARE(legend->model()->rowCount(), 10);
        QCoreApplication::processEvents();
        const QRect room = legend->viewport()->rect();
        for (int c = 0; c < legend->model()->columnCount(); ++c) {
            if (legend->isColumnHidden(c)) continue;
            for (int r = 0; r < 10; ++r) {
                const QRect line = legend->visualRect(legend->model()->index(r, c));
                QVERIFY2(room.contains(line),
                         qPrintable(QStringLiteral("line %1 column %2 at %3..%4 of %5")
                                        .arg(r + 1)
                                        .arg(c)
                                        .arg(line.top())
                                        .arg(line.bottom())
                                        .arg(room.height())));
            }
        }
    }
};

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    StatsPageTest tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}
#include "tst_statspage.moc"
