// The template database "etalon.ett" as the build generates it: its reference rows, the
// placement of every point on the reference drawing, and the data sets of the main window
// opened on it.
#include "base/korvexerror.h"
#include "db/connection.h"
#include "db/dataset.h"
#include "db/statements.h"
#include "db/templatecopy.h"
#include "support/fixtures.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QSet>
#include <QSqlQuery>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QTest>

namespace {
// The macro is a string literal, so the path is joined at compile time. Tests that read open this
// file in place; tests that write copy it into a temporary folder first.
const QString kTemplate = QStringLiteral(KORVEX_APP_DIR "/etalon.ett");

// One row of Table_Toch_Krv. The array starts at 0 while the columns start at 1: mar[0] holds Mar1
// and mar[4] holds Mar5.
struct PointRow {
    int number, sys, group, x1, y1, location, express, mar[5];
    QString name, place;
};

// Reads the point table in the order of Nomer_Toch, so that with numbers 1, 2, 3 and so on point n
// ends up at index n - 1. A failed query gives an empty list, which the count of 87 in
// pointsAreNumberedAndNamedUniquely then reports.
QList<PointRow> readPoints(Connection& c) {
    QList<PointRow> rows;
    QSqlQuery q(c.database());
    // The values are fetched by position below, so a change in this column list must be matched by
    // the indexes in the loop.
    if (!q.exec(QStringLiteral(
            "SELECT Nomer_Toch, Sys_Nomer, Sys_Nomer_Grup, X1, Y1, Location, Express, Mar1, Mar2, "
            "Mar3, Mar4, Mar5, Name_Toch, Place FROM Table_Toch_Krv ORDER BY Nomer_Toch")))
        return rows;
    while (q.next()) {
        PointRow r{};
        r.number = q.value(0).toInt();
        r.sys = q.value(1).toInt();
        r.group = q.value(2).toInt();
        r.x1 = q.value(3).toInt();
        r.y1 = q.value(4).toInt();
        r.location = q.value(5).toInt();
        r.express = q.value(6).toInt();
        // Mar1 to Mar5 are columns 7 to 11 of the select, which is why the name follows at 12 and
        // the place at 13.
        for (int i = 0; i < 5; ++i)
            r.mar[i] = q.value(7 + i).toInt();
        r.name = q.value(12).toString();
        r.place = q.value(13).toString();
        rows << r;
    }
    return rows;
}

// The shape of one element of the drawing, drawn into a picture of one view (250 x 391) at
// the element's own place in that view.
QImage elementMask(QSvgRenderer& svg, const QString& id) {
    // A new QImage has undefined pixels. Without the fill that follows, the alpha test of the
    // caller would read garbage outside the element.
    QImage img(250, 391, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    // Passing the element's own bounds as the target keeps its place and size. Without them the
    // renderer would stretch the element over the whole picture, and the points could not be
    // compared with it.
    svg.render(&p, id, svg.boundsOnElement(id));
    return img;
}
} // namespace

// The connection and the points are loaded once in initTestCase and shared by the tests, which do
// not change them. Tests that insert rows open a second connection on a copy, so the order of the
// tests does not matter to the data.
class TstTemplate : public QObject {
    Q_OBJECT
    Connection conn;
    // Point n is points[n - 1]. Several tests index it this way and rely on the numbering that
    // pointsAreNumberedAndNamedUniquely checks.
    QList<PointRow> points;

private slots:
    // Runs before the other slots and before their _data functions, so those may use the points
    // too. A failure here makes Qt Test skip the tests.
    void initTestCase() {
        QVERIFY2(QFile::exists(kTemplate), "the build generates etalon.ett");
        conn.setConnectionString(Connection::BuildConnectionString(kTemplate));
        conn.Open();
        points = readPoints(conn);
    }
    void cleanupTestCase() { conn.Close(); }

    // Compares the system table with the captions by number: the position of a caption in the list
    // is its Nomer_Sys, so Nomer_Sys 0 must be "Other" and 10 must be "Eye".
    void systemsAreTheRouteDialogSystems() {
        // The captions of the route dialog's system boxes, by Sys_Nomer.
        const QStringList captions = {"Other",
                                      "Cardiovascular system",
                                      "Respiratory system",
                                      "Nervous system",
                                      "Musculoskeletal system",
                                      "Digestive system",
                                      "Urogenital sysmem",
                                      "Sexual system",
                                      "Endocrine system",
                                      "Ear, nose, throat system",
                                      "Eye",
                                      "Immunity system"};
        QSqlQuery q(conn.database());
        QVERIFY(q.exec(QStringLiteral("SELECT Nomer_Sys, Name_Sys FROM Table_Sys_Krv")));
        QMap<int, QString> systems;
        while (q.next()) {
            // Checked before the insert, because QMap::insert would silently replace the earlier
            // name of the same number.
            QVERIFY2(!systems.contains(q.value(0).toInt()), "system numbers are unique");
            systems.insert(q.value(0).toInt(), q.value(1).toString());
        }
        QCOMPARE(systems.size(), 12);
        // A missing number gives an empty string from value(), which differs from its caption.
        // Twelve entries with 0 to 11 all present also leave no room for a number outside that
        // range.
        for (int n = 0; n < 12; ++n)
            QCOMPARE(systems.value(n), captions[n]);
    }

    void pointsAreNumberedAndNamedUniquely() {
        QCOMPARE(points.size(), 87);
        QSet<QString> names;
        for (int i = 0; i < points.size(); ++i) {
            const PointRow& p = points[i];
            // The rows come sorted by number, so a gap or a double shows at once: the numbers 1,
            // 2, 4 fail at i = 2, where 3 is expected.
            QCOMPARE(p.number, i + 1);
            // 70 characters is the longest name accepted; generatorRefusesBadSources feeds the
            // generator a name of 71 and expects a refusal.
            QVERIFY2(!p.name.trimmed().isEmpty() && p.name.size() <= 70, qPrintable(p.name));
            QVERIFY2(!p.place.trimmed().isEmpty(), qPrintable(p.name));
            // Lower case makes two names that differ only in case count as one, so the set would
            // then hold fewer than 87.
            names.insert(p.name.toLower());
        }
        QCOMPARE(names.size(), 87);
        // Locating a point by the beginning of its name must never stop at another point.
        for (const PointRow& a : points)
            for (const PointRow& b : points)
                if (a.number != b.number)
                    QVERIFY2(!b.name.startsWith(a.name, Qt::CaseInsensitive),
                             qPrintable(a.name + " begins " + b.name));
    }

    // Every system number must lie in 0 to 11 and every group number must be at least 1. With the
    // range checked first, twelve different values in the set mean that each of the twelve systems
    // occurs.
    void everyPointHasAKnownSystemAndGroup() {
        QSet<int> used;
        for (const PointRow& p : points) {
            QVERIFY2(p.sys >= 0 && p.sys <= 11, qPrintable(p.name));
            QVERIFY2(p.group >= 1, qPrintable(p.name));
            used.insert(p.sys);
        }
        QCOMPARE(used.size(), 12); // no system without points
    }

    // The express points are those with a nonzero Express. Between 20 and 30 of them are allowed,
    // and since the set must reach 12, every system has to supply at least one.
    void expressRouteIsSpreadOverTheSystems() {
        QSet<int> systems;
        int count = 0;
        for (const PointRow& p : points)
            if (p.express) {
                ++count;
                systems.insert(p.sys);
            }
        QVERIFY2(count >= 20 && count <= 30, qPrintable(QString::number(count)));
        QCOMPARE(systems.size(), 12);
    }

    // In a route column 255 means that the point is not in the route; another value is its
    // position, counted from 0. Only the first route, mar[0], is filled in the template.
    void individualRoutes() {
        QList<int> positions;
        for (const PointRow& p : points) {
            for (int r = 1; r < 5; ++r)
                QCOMPARE(p.mar[r], 255); // routes 2..5 start empty
            if (p.mar[0] != 255) positions << p.mar[0];
        }
        // Sorting lets one comparison find both kinds of error: 0, 1, 1 fails at index 2 as a
        // double, and 0, 2 fails at index 1 as a gap.
        std::sort(positions.begin(), positions.end());
        QVERIFY(positions.size() >= 10);
        for (int i = 0; i < positions.size(); ++i)
            QCOMPARE(positions[i], i); // 0, 1, 2, ... without gaps or doubles
    }

    // Location is 1 for the two points on the back of the ear and 0 for the others. The "front"
    // row of the drawing test selects its points by this flag.
    void backPointsAreMarked() {
        for (const PointRow& p : points)
            QCOMPARE(p.location, (p.number == 65 || p.number == 66) ? 1 : 0);
    }

    // X1 and Y1 are the top left corner of a marker 9 pixels wide and high, and the picture is 250
    // x 391. The last allowed Y1 is therefore 382, since 382 + 9 = 391.
    void markersFitThePicture() {
        for (const PointRow& p : points) {
            QVERIFY2(p.x1 >= 0 && p.x1 + 9 <= 250, qPrintable(p.name));
            QVERIFY2(p.y1 >= 0 && p.y1 + 9 <= 391, qPrintable(p.name));
            // The right picture puts the marker at 240 - X1: it must fit there too.
            QVERIFY2(240 - p.x1 >= 0 && 240 - p.x1 + 9 <= 250, qPrintable(p.name));
        }
    }

    // Pairs an element id of the drawing with the points that must lie on it. A point may be in
    // several rows and must then lie on every one of those elements: 65 is tested on the back
    // outline and on the posterior groove.
    void pointsSitOnTheirPlacesOfTheDrawing_data() {
        QTest::addColumn<QString>("element");
        QTest::addColumn<QList<int>>("numbers");
        // The list is built on the spot from the loaded points, so a point added with Location 0
        // is tested against the front outline without a change here.
        QTest::newRow("front") << "front-outline" << [this] {
            QList<int> all;
            for (const PointRow& p : points)
                if (!p.location) all << p.number;
            return all;
        }();
        QTest::newRow("helix") << "helix" << QList<int>{2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
        QTest::newRow("crus of helix") << "crus-of-helix" << QList<int>{1};
        QTest::newRow("scapha") << "scapha" << QList<int>{12, 13, 14, 15, 16, 17};
        QTest::newRow("antihelix")
            << "antihelix" << QList<int>{18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31};
        QTest::newRow("triangular fossa") << "triangular-fossa" << QList<int>{33, 34, 35, 36};
        QTest::newRow("cymba") << "cymba-conchae"
                               << QList<int>{60, 61, 62, 63, 64, 67, 68, 69, 70, 71};
        QTest::newRow("cavum") << "cavum-conchae"
                               << QList<int>{56, 57, 58, 59, 72, 73, 74, 75, 76, 77, 78};
        QTest::newRow("tragus") << "tragus" << QList<int>{38, 39, 40, 41, 42, 43, 44, 45, 46};
        QTest::newRow("antitragus") << "antitragus" << QList<int>{49, 50, 51, 52, 53, 54};
        QTest::newRow("back") << "back-outline" << QList<int>{65, 66};
        QTest::newRow("posterior groove") << "posterior-groove" << QList<int>{65};
        QTest::newRow("ear root") << "ear-root" << QList<int>{66};
    }
    // Draws the element alone into an empty picture and looks at the pixel under each point's
    // centre. A pixel that is not fully transparent counts as part of the element, whatever its
    // colour.
    void pointsSitOnTheirPlacesOfTheDrawing() {
        QFETCH(QString, element);
        QFETCH(QList<int>, numbers);
        QSvgRenderer svg(fixtures::sourcePath(QStringLiteral("data/auricle.svg")));
        QVERIFY(svg.isValid());
        // An unknown id would draw nothing, and every point would be reported as misplaced; this
        // names the real cause instead.
        QVERIFY2(svg.elementExists(element), qPrintable(element));
        const QImage mask = elementMask(svg, element);
        for (int n : numbers) {
            // With a 9 pixel marker the centre lies 4 pixels from the corner: X1 = 10 covers 10 to
            // 18 and its centre is 14. markersFitThePicture holds the corners to a range where
            // this pixel is inside the picture.
            const PointRow& p = points[n - 1];
            // The marker's centre is the point.
            QVERIFY2(qAlpha(mask.pixel(p.x1 + 4, p.y1 + 4)) > 0,
                     qPrintable(QStringLiteral("%1 %2 is not on %3").arg(n).arg(p.name, element)));
        }
    }

    // Points 80 to 87 have no row of their own element in the drawing test, so their height is
    // checked here. Y grows downwards: Y1 = 302 puts the centre at 306 and passes, while 301 gives
    // 305 and fails.
    void lobulePointsAreBelowTheAntitragus() {
        for (int n = 80; n <= 87; ++n)
            QVERIFY2(points[n - 1].y1 + 4 > 305, qPrintable(points[n - 1].name));
    }

    void dataSetsOpenWithTheirColumns_data() {
        // The catalog's statement and, pinned beside it, the product's text.
        QTest::addColumn<QString>("catalog");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QStringList>("fields");
        // Sorting by the negated date puts the latest first: -40001 comes before -40000. The
        // fields must come back in the order of the select list.
        QTest::newRow("ADODataSet1")
            << statements::CardListAtLoad()
            << "select index, Number, Famili, Name, Otches, God, Adres, Tel, Prof, Date, Pol, "
               "Anam,Recom, Zakl from Card_Index ORDER BY -Date"
            << QStringList{"index", "Number", "Famili", "Name", "Otches", "God",   "Adres",
                           "Tel",   "Prof",   "Date",   "Pol",  "Anam",   "Recom", "Zakl"};
        // The card number given to the function appears in the text as "= 1". With "select *" the
        // expected fields follow the column order of the table, so moving a column in the schema
        // fails this row too.
        QTest::newRow("ADODataSet2")
            << statements::DiagnosesOfCard(1)
            << "select *from Table_Date_Krv WHERE (Table_Date_Krv.Ind_Kl= 1) ORDER BY "
               "Table_Date_Krv.Nomer_Izm"
            << QStringList{"Nomer_Izm", "index", "Ind_Kl", "Data_Izmer",
                           "Save_Flag", "Utest", "Memo"};
        QTest::newRow("ADODataSet3")
            << statements::PointsAtLoad() << "select * from Table_Toch_Krv"
            << QStringList{"index", "Nomer_Toch", "Name_Toch", "Sys_Nomer", "Sys_Nomer_Grup",
                           "Place", "X1",         "Y1",        "Location",  "Express",
                           "Mar1",  "Mar2",       "Mar3",      "Mar4",      "Mar5"};
        // "TI.*" brings the columns of Tabl_Izmer_Krv first, starting with "Index", and the named
        // columns of the join follow. ADODataSet5 has the same tables and condition but leaves out
        // Mar1 to Mar5, X1 and Y1.
        QTest::newRow("ADODataSet4")
            << statements::PointSetAtLoad()
            << "select TI.*, TT.Name_Toch,Nomer_Toch,Place, Sys_Nomer, Mar1,Mar2,Mar3,Mar4,Mar5,"
               "X1,Y1, Sys_Nomer_Grup from Tabl_Izmer_Krv TI, Table_Toch_Krv TT WHERE (TI.Ind_kl "
               "=  1 ) AND (TT.Nomer_Toch=TI.Ind_Toch)  "
            << QStringList{"Index",     "Ind_kl",     "Ind_izmer", "Base_Left",     "Base_Right",
                           "Ind_Toch",  "Flag_Izmer", "Name_Toch", "Nomer_Toch",    "Place",
                           "Sys_Nomer", "Mar1",       "Mar2",      "Mar3",          "Mar4",
                           "Mar5",      "X1",         "Y1",        "Sys_Nomer_Grup"};
        QTest::newRow("ADODataSet5")
            << statements::OtherMeasurementsAtLoad()
            << "select TI.*, TT.Name_Toch,Nomer_Toch,Place, Sys_Nomer, Sys_Nomer_Grup from "
               "Tabl_Izmer_Krv TI, Table_Toch_Krv TT WHERE (TI.Ind_kl =  1 ) AND "
               "(TT.Nomer_Toch=TI.Ind_Toch)  "
            << QStringList{"Index",      "Ind_kl",   "Ind_izmer",  "Base_Left",
                           "Base_Right", "Ind_Toch", "Flag_Izmer", "Name_Toch",
                           "Nomer_Toch", "Place",    "Sys_Nomer",  "Sys_Nomer_Grup"};
    }
    void dataSetsOpenWithTheirColumns() {
        QFETCH(QString, catalog);
        QFETCH(QString, sql);
        QFETCH(QStringList, fields);
        // The comparison is exact, down to case and double or trailing spaces. It comes before the
        // open, so a changed statement is reported as such and not as a wrong set of columns.
        QCOMPARE(catalog, sql);
        DataSet ds(&conn, QStringLiteral("ds"));
        ds.setCommandText(sql);
        ds.Open();
        QCOMPARE(ds.FieldNames(), fields);
        ds.Close();
    }

    // The card list's other statements and the card commands, as the product spells them, and
    // each one runs on the template.
    void cardStatements_data() {
        QTest::addColumn<QString>("catalog");
        QTest::addColumn<QString>("sql");
        QTest::newRow("alphabetical")
            << statements::CardsAlphabetical() << "select *from Card_Index ORDER BY Famili";
        QTest::newRow("numerical")
            << statements::CardsByNumber() << "select * from Card_Index ORDER BY Number ";
        QTest::newRow("numerical, Esc in the grid")
            << statements::CardsByNumberFromGrid() << "select *from Card_Index ORDER BY Number";
        QTest::newRow("by date") << statements::CardsByDate()
                                 << "select * from Card_Index ORDER BY -date";
        // The order is passed in as text and followed by two spaces, which belong to the expected
        // statement; the fixed statements above end in one space or none.
        QTest::newRow("remembered: by date")
            << statements::CardsInOrder("-date") << "select * from Card_Index ORDER BY -date  ";
        QTest::newRow("remembered: alphabetical")
            << statements::CardsInOrder("Famili") << "select * from Card_Index ORDER BY Famili  ";
    }
    // Once the texts agree, the statement is run on the template. Its "select *" must give 14
    // columns, as many as ADODataSet1 lists by name.
    void cardStatements() {
        QFETCH(QString, catalog);
        QFETCH(QString, sql);
        QCOMPARE(catalog, sql);
        DataSet ds(&conn, QStringLiteral("ds"));
        ds.setCommandText(catalog);
        ds.Open();
        QCOMPARE(ds.FieldNames().size(), 14);
    }

    // The columns refuse what the original engine refuses, and keep their defaults.
    void columnRules_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<bool>("accepted");
        // Just the value of Base_Left varies between the three byte rows, so a different outcome
        // can come only from that value: 255 is the last one accepted.
        const QString measurement = QStringLiteral("INSERT INTO Tabl_Izmer_Krv (Ind_kl, Ind_izmer, "
                                                   "Base_Left, Ind_Toch) VALUES (1, 1, %1, 1)");
        QTest::newRow("byte 255") << measurement.arg(255) << true;
        QTest::newRow("byte 256") << measurement.arg(256) << false;
        QTest::newRow("byte -1") << measurement.arg(-1) << false;
        const QString card = QStringLiteral("INSERT INTO Card_Index (Famili) VALUES ('%1')");
        // The letter used here takes two bytes in UTF-8, so 30 of them make 60 bytes. Accepting
        // them shows that the limit counts characters and not bytes.
        QTest::newRow("text(30) full") << card.arg(QString(30, QChar(0x0416))) << true;
        QTest::newRow("text(30) too long") << card.arg(QString(31, 'x')) << false;
        // 32767 is the largest signed 16-bit number; the next row goes one beyond it and must be
        // refused.
        QTest::newRow("integer 32767")
            << QStringLiteral("INSERT INTO Card_Index (God) VALUES (32767)") << true;
        QTest::newRow("integer 32768")
            << QStringLiteral("INSERT INTO Card_Index (God) VALUES (32768)") << false;
        QTest::newRow("yes/no 2") << QStringLiteral("INSERT INTO Card_Index (Pol) VALUES (2)")
                                  << false;
    }
    void columnRules() {
        QFETCH(QString, sql);
        QFETCH(bool, accepted);
        // Every data row gets its own folder and copy, so an accepted insert is not seen by the
        // next row and the template stays as built.
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("rules.vlm"));
        QVERIFY(QFile::copy(kTemplate, file));
        // QFile::copy also copies the permissions, so a read-only template would give a copy that
        // refuses the insert for the wrong reason.
        QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
        Connection c;
        c.setConnectionString(Connection::BuildConnectionString(file));
        c.Open();
        bool ok = true;
        try {
            // A refusal by the database arrives as a KorvexError and becomes a plain false, so
            // that one comparison serves the accepted and the refused rows.
            c.Execute(sql);
        } catch (const KorvexError&) {
            ok = false;
        }
        QCOMPARE(ok, accepted);
        c.Close();
    }

    void columnDefaults() {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("defaults.vlm"));
        QVERIFY(QFile::copy(kTemplate, file));
        QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
        // The inserts leave out Save_Flag and Flag_Izmer, the two columns read back below.
        fixtures::execSql(file, {"INSERT INTO Table_Date_Krv (Nomer_Izm, Ind_Kl) VALUES (1, 1)",
                                 "INSERT INTO Tabl_Izmer_Krv (Ind_kl, Ind_izmer, Ind_Toch) "
                                 "VALUES (1, 1, 1)"});
        Connection c;
        c.setConnectionString(Connection::BuildConnectionString(file));
        c.Open();
        QSqlQuery q(c.database());
        QVERIFY(q.exec(QStringLiteral("SELECT Save_Flag FROM Table_Date_Krv")) && q.next());
        QCOMPARE(q.value(0).toInt(), 0);
        QVERIFY(q.exec(QStringLiteral("SELECT Flag_Izmer FROM Tabl_Izmer_Krv")) && q.next());
        QCOMPARE(q.value(0).toInt(), 0);
        // Ends the read that is still active before its connection is closed.
        q.finish();
        c.Close();
    }

    // The generator gives the same bytes from the same sources, and stops on a bad source
    // without leaving a file behind.
    void generatorIsDeterministic() {
        // Two separate runs of the generator must agree with each other and with the file from the
        // build. The last comparison also fails when etalon.ett was built from sources that have
        // changed since.
        QTemporaryDir dir;
        const QString data = fixtures::sourcePath(QStringLiteral("data"));
        for (const char* name : {"a.ett", "b.ett"}) {
            QProcess p;
            // The generator takes the schema, the systems, the points and then the output file, in
            // this order.
            p.start(QStringLiteral(MAKEETALON),
                    {data + "/schema.sql", data + "/systems.csv", data + "/points.csv",
                     dir.filePath(QLatin1String(name))});
            // Also false when the program could not be started. The exit code means something only
            // after the process has finished.
            QVERIFY(p.waitForFinished(60000));
            QCOMPARE(p.exitCode(), 0);
        }
        QFile a(dir.filePath("a.ett")), b(dir.filePath("b.ett")), built(kTemplate);
        QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly) &&
                built.open(QIODevice::ReadOnly));
        // Kept in a variable because reading moves the file to its end: a second readAll of the
        // same file would give nothing.
        const QByteArray bytes = a.readAll();
        QCOMPARE(b.readAll(), bytes);
        QCOMPARE(built.readAll(), bytes);
    }

    // Each line breaks one thing. The first has nine fields, without the place at the end, where
    // the others have ten; the second has a name one character over 70; the last has 256 where a
    // byte is expected.
    void generatorRefusesBadSources_data() {
        QTest::addColumn<QString>("line");
        QTest::newRow("missing field") << "1;Name;0;1;10;10;0;0;255";
        QTest::newRow("name too long") << "1;" + QString(71, 'n') + ";0;1;10;10;0;0;255;Place";
        QTest::newRow("not a number") << "1;Name;zero;1;10;10;0;0;255;Place";
        QTest::newRow("byte out of range") << "1;Name;0;1;10;10;0;0;256;Place";
    }
    void generatorRefusesBadSources() {
        QFETCH(QString, line);
        QTemporaryDir dir;
        QFile f(dir.filePath("points.csv"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(("# header\n" + line + "\n").toUtf8());
        // Closing writes out the buffered text. The generator is another process and would
        // otherwise find an empty or partial file.
        f.close();
        const QString data = fixtures::sourcePath(QStringLiteral("data"));
        QProcess p;
        // The schema and the systems are the real ones, so the refusal can be put down to the
        // points file.
        p.start(QStringLiteral(MAKEETALON), {data + "/schema.sql", data + "/systems.csv",
                                             f.fileName(), dir.filePath("out.ett")});
        QVERIFY(p.waitForFinished(60000));
        QVERIFY(p.exitCode() != 0);
        // The folder must hold nothing but the input, so neither out.ett nor a temporary file may
        // remain after the refusal.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"points.csv"});
    }

    // The copy is exact and replaces an older file; a copy that cannot be made leaves nothing.
    void copyTemplate() {
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("new.vlm"));
        {
            // The target exists beforehand with other content. Any of it left after the copy would
            // show in the byte comparison below.
            QFile old(target);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write(QByteArray(100000, 'o'));
        }
        CopyTemplate(kTemplate, target);
        QFile a(kTemplate), b(target);
        QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
        QCOMPARE(b.readAll(), a.readAll());

        const QString nowhere = dir.filePath(QStringLiteral("no such folder/new.vlm"));
        // Here the target cannot be created, since its folder does not exist; below, the source is
        // missing. Both must end in a KorvexError.
        QVERIFY_THROWS_EXCEPTION(KorvexError, CopyTemplate(kTemplate, nowhere));
        QString message;
        try {
            // The temporary folder has no etalon.ett. The message must name that path, and if
            // nothing is thrown it stays empty and the check after it fails.
            CopyTemplate(dir.filePath(QStringLiteral("etalon.ett")), target);
        } catch (const KorvexError& e) {
            message = e.message();
        }
        QVERIFY2(message.contains(dir.filePath(QStringLiteral("etalon.ett"))), qPrintable(message));
        // Folders are listed as well, so this also shows that the missing folder was not created
        // on the way.
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList{"new.vlm"});
        b.seek(0);
        QCOMPARE(b.size(), a.size()); // the failed copy did not touch the existing file
    }

    // A measurement row whose point is not in the point table is left out by the joins.
    void joinsLeaveOutRowsWithoutPoint() {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("copy.vlm"));
        QVERIFY(QFile::copy(kTemplate, file));
        // Both rows belong to the same card and differ in the point: 3 exists, while 200 is beyond
        // the 87 points. Only the join condition can separate them.
        fixtures::execSql(file, {"INSERT INTO Tabl_Izmer_Krv (Ind_kl, Ind_izmer, Base_Left, "
                                 "Base_Right, Ind_Toch) VALUES (1, 1, 5, 6, 3)",
                                 "INSERT INTO Tabl_Izmer_Krv (Ind_kl, Ind_izmer, Base_Left, "
                                 "Base_Right, Ind_Toch) VALUES (1, 1, 7, 8, 200)"});
        Connection c;
        c.setConnectionString(Connection::BuildConnectionString(file));
        c.Open();
        // The two column lists are those of ADODataSet4 and ADODataSet5; the rest of the statement
        // is the same for both.
        for (const QString& head :
             {QStringLiteral("select TI.*, TT.Name_Toch,Nomer_Toch,Place, Sys_Nomer, "
                             "Mar1,Mar2,Mar3,Mar4,Mar5,X1,Y1, Sys_Nomer_Grup"),
              QStringLiteral("select TI.*, TT.Name_Toch,Nomer_Toch,Place, Sys_Nomer, "
                             "Sys_Nomer_Grup")}) {
            DataSet ds(&c, QStringLiteral("ds"));
            ds.setCommandText(head + QStringLiteral(" from Tabl_Izmer_Krv TI, Table_Toch_Krv TT "
                                                    "WHERE (TI.Ind_kl =  1 ) AND "
                                                    "(TT.Nomer_Toch=TI.Ind_Toch)  "));
            ds.Open();
            QCOMPARE(ds.RecordCount(), 1);
            QCOMPARE(ds.asInteger(QStringLiteral("Ind_Toch")), 3);
            // Point 3 is at index 2. The names were read from the template, and the copy has the
            // same point table.
            QCOMPARE(ds.asString(QStringLiteral("Name_Toch")), points[2].name);
            ds.Close();
        }
        c.Close();
    }
};

// Supplies main() with an application object and runs the slots in the order of their declaration,
// with cleanupTestCase last.
QTEST_MAIN(TstTemplate)
#include "tst_template.moc"
