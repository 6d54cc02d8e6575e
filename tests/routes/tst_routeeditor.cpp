// The Routes page in the real main window, on a database made from the built template (87
// points, route 1 stored, routes 2 to 5 empty): the lists, the move buttons, dragging, Save
// route with the names in the settings and the route read back from the file.
#include "base/settingsstore.h"
#include "db/dataset.h"
#include "routes/routeeditor.h"
#include "support/windowfixture.h"
#include "support/windowparts.h"

#include <QApplication>
#include <QComboBox>
#include <QDropEvent>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>
#include <QUuid>
#include <memory>

namespace {

const QString kTemplate = QStringLiteral(KORVEX_APP_DIR "/etalon.ett");

QList<QVariantList> rows(const QString& file, const QString& sql) {
    const QString name = QUuid::createUuid().toString();
    QList<QVariantList> out;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        db.open();
        QSqlQuery q(db);
        if (!q.exec(sql)) qFatal("%s", qPrintable(sql));
        while (q.next()) {
            QVariantList r;
            for (int i = 0; i < q.record().count(); ++i)
                r << q.value(i);
            out << r;
        }
    }
    QSqlDatabase::removeDatabase(name);
    return out;
}

// Name -> stored position of every point in route `k` (1..5), read from the file.
QMap<QString, int> storedRoute(const QString& file, int k) {
    QMap<QString, int> out;
    for (const QVariantList& r :
         rows(file, QStringLiteral("select Name_Toch, Mar%1 from Table_Toch_Krv").arg(k)))
        out.insert(r[0].toString(), r[1].toInt());
    return out;
}

// The names of route k in stored order.
QStringList storedOrder(const QString& file, int k) {
    QStringList out;
    for (const QVariantList& r :
         rows(file, QStringLiteral("select Name_Toch from Table_Toch_Krv where Mar%1 < 255 "
                                   "order by Mar%1")
                        .arg(k)))
        out << r[0].toString();
    return out;
}

QStringList allNames(const QString& file) {
    QStringList out;
    for (const QVariantList& r : rows(file, QStringLiteral("select Name_Toch from Table_Toch_Krv")))
        out << r[0].toString();
    return out;
}

QStringList entries(const QListWidget* list) {
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

// Alphabetical, capitals and small letters alike.
bool isAlphabetical(const QStringList& names) {
    for (int i = 1; i < names.size(); ++i)
        if (QString::compare(names[i - 1], names[i], Qt::CaseInsensitive) > 0) return false;
    return true;
}

// Selects exactly the entries `names`; false when one of them is not in the list.
bool select(QListWidget* list, const QStringList& names) {
    list->clearSelection();
    for (const QString& n : names) {
        const auto found = list->findItems(n, Qt::MatchExactly);
        if (found.size() != 1) return false;
        found.first()->setSelected(true);
    }
    return true;
}

// The program on a copy of the built template changed by `sql`, its window shown.
struct Program {
    std::unique_ptr<WindowFixture> fx;
    explicit Program(const QStringList& sql = {}) {
        fx = std::make_unique<WindowFixture>(WindowFixture::threeCards(), [&](WindowFixture& f) {
            const QString data = f.file(QStringLiteral("data.vlm"));
            QFile::remove(data);
            if (!QFile::copy(kTemplate, data)) qFatal("template %s missing", qPrintable(kTemplate));
            QFile::setPermissions(data, QFile::ReadOwner | QFile::WriteOwner);
            fixtures::execSql(data, WindowFixture::threeCards() + sql);
        });
        w()->resize(1280, 900); // the window is maximised on the doctor's screen
        w()->show();
        QApplication::setActiveWindow(w());
        shell(w())->Activate(Page::Routes);
    }
    QMainWindow* w() const { return fx->w; }
    RouteEditor* page() const {
        return w()->findChild<RouteEditor*>(QStringLiteral("RouteEditor"));
    }
    QString data() const { return fx->file(QStringLiteral("data.vlm")); }
    void chooseRoute(int item) {
        page()->ComboBox1->setCurrentIndex(item);
        emit page()->ComboBox1->activated(item); // as when the doctor picks it from the list
    }
    void click(QPushButton* b) { QTest::mouseClick(b, Qt::LeftButton); }
    QString setting(const QString& name) const {
        SettingsStore s;
        s.OpenKey(SettingsStore::KrvKey, true);
        return s.ReadString(name);
    }
};

} // namespace

class RouteEditorTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY2(QFile::exists(kTemplate), qPrintable(kTemplate)); }

    // A fresh template: route 1 in stored order, every other point available, alphabetically.
    void freshTemplateView() {
        Program p;
        RouteEditor* r = p.page();
        const QStringList route = storedOrder(p.data(), 1);
        QCOMPARE(route.size(), 22);
        QCOMPARE(entries(r->ListBox2), route);
        QStringList available = entries(r->ListBox1);
        QVERIFY2(isAlphabetical(available), qPrintable(available.join(", ")));
        QStringList expected = allNames(p.data());
        for (const QString& n : route)
            expected.removeOne(n);
        available.sort();
        expected.sort();
        QCOMPARE(available, expected);
        QCOMPARE(r->currentRoute(), 0);
        QCOMPARE(r->ComboBox1->currentIndex(), 0);
        QStringList names;
        for (int i = 0; i < r->ComboBox1->count(); ++i)
            names << r->ComboBox1->itemText(i);
        QCOMPARE(names, (QStringList{"Маршрут1", "Маршрут2", "Маршрут3", "Маршрут4", "Маршрут5"}));
        QVERIFY(toolBar(p.w(), 5)->isVisible());
        QVERIFY(!toolBar(p.w(), 2)->isVisible());
    }

    // Moves with the buttons, then Save route: the route holds positions 0, 1, 2, ... in the
    // order of the route list and 255 for every other point; the other routes stay as they are.
    void moveAndSave_data() {
        QTest::addColumn<int>("route");
        QTest::addColumn<QStringList>("steps"); // "<button>:<name>|<name>..."
        // The route list expected: `expected` after the points of `base` ("route 1": route 1
        // as stored, without the expected names; "all points": every point, alphabetically).
        QTest::addColumn<QString>("base");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("three points at once into route 2")
            << 1 << QStringList{">:Shenmen|Heart|Knee"} << QString()
            << QStringList{"Heart", "Knee", "Shenmen"};
        QTest::newRow("three points one by one into route 2")
            << 1 << QStringList{">:Shenmen", ">:Heart", ">:Knee"} << QString()
            << QStringList{"Shenmen", "Heart", "Knee"};
        QTest::newRow("a point of route 1 back and again goes to the end")
            << 0 << QStringList{"<:Ear Apex", ">:Ear Apex"} << "route 1" << QStringList{"Ear Apex"};
        QTest::newRow("route 1 emptied") << 0 << QStringList{"<<:"} << QString() << QStringList{};
        QTest::newRow("every point into route 5")
            << 4 << QStringList{">>:"} << "all points" << QStringList{};
    }
    void moveAndSave() {
        QFETCH(int, route);
        QFETCH(QStringList, steps);
        QFETCH(QString, base);
        QFETCH(QStringList, expected);
        Program p;
        RouteEditor* r = p.page();
        const QStringList everything = allNames(p.data());
        QList<QMap<QString, int>> before;
        for (int k = 1; k <= 5; ++k)
            before << storedRoute(p.data(), k);
        if (route != 0) p.chooseRoute(route);
        QCOMPARE(r->currentRoute(), route);

        const QMap<QString, QPushButton*> buttons{
            {">", r->Button2}, {">>", r->Button3}, {"<", r->Button5}, {"<<", r->Button4}};
        for (const QString& step : steps) {
            const QString button = step.section(QLatin1Char(':'), 0, 0);
            const QString names = step.section(QLatin1Char(':'), 1);
            QListWidget* from = button.startsWith(QLatin1Char('>')) ? r->ListBox1 : r->ListBox2;
            if (!names.isEmpty()) QVERIFY(select(from, names.split(QLatin1Char('|'))));
            p.click(buttons.value(button));
            // Nothing lost or doubled; the available list stays alphabetical.
            QStringList both = entries(r->ListBox1) + entries(r->ListBox2);
            both.sort();
            QStringList all = everything;
            all.sort();
            QCOMPARE(both, all);
            QVERIFY(isAlphabetical(entries(r->ListBox1)));
        }
        if (base == QLatin1String("route 1")) {
            QStringList route1 = storedOrder(p.data(), 1);
            for (const QString& n : expected)
                route1.removeOne(n);
            expected = route1 + expected;
        } else if (base == QLatin1String("all points")) {
            expected = everything;
            std::sort(expected.begin(), expected.end(), [](const QString& a, const QString& b) {
                return QString::compare(a, b, Qt::CaseInsensitive) < 0;
            });
        }
        QCOMPARE(entries(r->ListBox2), expected);

        p.click(r->Button1);
        QCOMPARE(p.fx->messageTexts(), QStringList{"Route is saved"});
        const QMap<QString, int> stored = storedRoute(p.data(), route + 1);
        QCOMPARE(stored.size(), everything.size());
        for (auto it = stored.cbegin(); it != stored.cend(); ++it) {
            const int want = int(expected.indexOf(it.key()));
            QCOMPARE(it.value(), want < 0 ? 255 : want);
        }
        for (int k = 1; k <= 5; ++k)
            if (k != route + 1) QCOMPARE(storedRoute(p.data(), k), before[k - 1]);
        QCOMPARE(entries(r->ListBox2), expected);
        QCOMPARE(r->ComboBox1->currentIndex(), route);
    }

    // A name typed into the route-name box renames the current route: in the settings and in
    // the box; the other names stay.
    void renameRoute2() {
        Program p;
        RouteEditor* r = p.page();
        p.chooseRoute(1);
        QLineEdit* edit = r->ComboBox1->lineEdit();
        QVERIFY(edit);
        edit->selectAll();
        QTest::keyClicks(edit, QStringLiteral("Knee route"));
        p.click(r->Button1);
        QCOMPARE(p.fx->messageTexts(), QStringList{"Route is saved"});
        QCOMPARE(p.setting(QStringLiteral("Mar2")), QStringLiteral("Knee route"));
        for (int k : {1, 3, 4, 5})
            QCOMPARE(p.setting(QStringLiteral("Mar%1").arg(k)), QStringLiteral("Маршрут%1").arg(k));
        QCOMPARE(r->ComboBox1->count(), 5);
        QCOMPARE(r->ComboBox1->itemText(1), QStringLiteral("Knee route"));
        QCOMPARE(r->ComboBox1->currentIndex(), 1);
        QCOMPARE(r->ComboBox1->currentText(), QStringLiteral("Knee route"));
        QCOMPARE(r->currentRoute(), 1);
        QCOMPARE(r->ComboBox1->itemText(0), QStringLiteral("Маршрут1"));
    }

    // The name of another route typed for route 2: when the box loses the focus or Enter is
    // pressed, route 2 stays the route being edited; Save route renames it and stores its
    // points, and route 3 keeps its name and contents.
    void typedNameOfAnotherRouteRenamesTheCurrent_data() {
        QTest::addColumn<bool>("enter");
        QTest::newRow("focus goes to Save route") << false;
        QTest::newRow("Enter in the box") << true;
    }
    void typedNameOfAnotherRouteRenamesTheCurrent() {
        QFETCH(bool, enter);
        Program p({QStringLiteral("UPDATE Table_Toch_Krv SET Mar3 = 0 WHERE Name_Toch = 'Lung'")});
        RouteEditor* r = p.page();
        p.chooseRoute(1);
        QVERIFY(select(r->ListBox1, {QStringLiteral("Knee")}));
        p.click(r->Button2);
        QLineEdit* edit = r->ComboBox1->lineEdit();
        edit->setFocus();
        QTRY_VERIFY(edit->hasFocus());
        edit->selectAll();
        edit->insert(QStringLiteral("Маршрут3")); // typed (key clicks take Latin-1 only)
        if (enter) QTest::keyClick(edit, Qt::Key_Return);
        r->Button1->setFocus(); // the focus leaves the box, as a click on the button moves it
        QCOMPARE(r->currentRoute(), 1);
        QCOMPARE(entries(r->ListBox2), QStringList{"Knee"});
        p.click(r->Button1);
        QCOMPARE(p.fx->messageTexts(), QStringList{"Route is saved"});
        QCOMPARE(storedOrder(p.data(), 2), QStringList{"Knee"});
        QCOMPARE(storedOrder(p.data(), 3), QStringList{"Lung"});
        QCOMPARE(p.setting(QStringLiteral("Mar2")), QStringLiteral("Маршрут3"));
        QCOMPARE(p.setting(QStringLiteral("Mar3")), QStringLiteral("Маршрут3"));
        QCOMPARE(r->ComboBox1->currentIndex(), 1);
        QCOMPARE(r->currentRoute(), 1);
    }

    // Route 3 chosen and changed, another page, back: the page shows route 1 again and Save
    // route writes route 1, not route 3.
    void leavingThePageReturnsToRoute1() {
        Program p({QStringLiteral("UPDATE Table_Toch_Krv SET Mar3 = 0 WHERE Name_Toch = 'Heart'"),
                   QStringLiteral("UPDATE Table_Toch_Krv SET Mar3 = 1 WHERE Name_Toch = 'Lung'")});
        RouteEditor* r = p.page();
        const QStringList route1 = storedOrder(p.data(), 1);
        p.chooseRoute(2);
        QCOMPARE(entries(r->ListBox2), (QStringList{"Heart", "Lung"}));
        QVERIFY(select(r->ListBox1, {QStringLiteral("Knee")}));
        p.click(r->Button2);

        shell(p.w())->Activate(Page::Cards);
        shell(p.w())->Activate(Page::Routes);
        QCOMPARE(r->currentRoute(), 0);
        QCOMPARE(r->ComboBox1->currentIndex(), 0);
        QCOMPARE(r->ComboBox1->currentText(), QStringLiteral("Маршрут1"));
        QCOMPARE(entries(r->ListBox2), route1);
        // A name typed for route 1 and not saved is gone as well.
        r->ComboBox1->lineEdit()->selectAll();
        QTest::keyClicks(r->ComboBox1->lineEdit(), QStringLiteral("Never saved"));
        shell(p.w())->Activate(Page::Cards);
        shell(p.w())->Activate(Page::Routes);
        QCOMPARE(r->ComboBox1->currentText(), QStringLiteral("Маршрут1"));

        p.click(r->Button1);
        QCOMPARE(storedOrder(p.data(), 1), route1);
        QCOMPARE(storedOrder(p.data(), 3), (QStringList{"Heart", "Lung"}));
        for (int k = 1; k <= 5; ++k)
            QCOMPARE(p.setting(QStringLiteral("Mar%1").arg(k)), QStringLiteral("Маршрут%1").arg(k));
    }

    // A save that fails half-way (the file refuses the third position) shows the engine's
    // message and leaves the stored route exactly as it was; the lists keep the composed route.
    void failedSaveLeavesTheStoredRoute() {
        Program p({QStringLiteral(
            "CREATE TRIGGER refuse_third BEFORE UPDATE OF Mar1 ON Table_Toch_Krv "
            "WHEN NEW.Mar1 = 2 BEGIN SELECT RAISE(ABORT, 'the disk refused the write'); END")});
        RouteEditor* r = p.page();
        const QMap<QString, int> before = storedRoute(p.data(), 1);
        const QStringList route1 = storedOrder(p.data(), 1);
        QVERIFY(select(r->ListBox1, {QStringLiteral("Rectum")}));
        p.click(r->Button2);
        const QStringList composed = entries(r->ListBox2);

        p.click(r->Button1);
        const QStringList messages = p.fx->messageTexts();
        QCOMPARE(messages.size(), 1);
        QVERIFY2(messages.first().contains(QLatin1String("the disk refused the write")),
                 qPrintable(messages.first()));
        QCOMPARE(storedRoute(p.data(), 1), before);
        QCOMPARE(entries(r->ListBox2), composed);
        // The program's own rows agree with the file: route 1 loads as stored.
        p.chooseRoute(0);
        QCOMPARE(entries(r->ListBox2), route1);
    }

    // An entry names its point by the whole name: a point whose name begins another point's
    // name is stored on itself only.
    void entryLocatesItsPointByTheWholeName() {
        Program p({QStringLiteral("INSERT INTO Table_Toch_Krv (Nomer_Toch, Name_Toch) VALUES "
                                  "(88, 'Ear')")});
        RouteEditor* r = p.page();
        p.chooseRoute(1);
        QVERIFY(select(r->ListBox1, {QStringLiteral("Ear")}));
        p.click(r->Button2);
        p.click(r->Button1);
        const QMap<QString, int> stored = storedRoute(p.data(), 2);
        QCOMPARE(stored.value(QStringLiteral("Ear")), 0);
        QCOMPARE(stored.value(QStringLiteral("Ear Center")), 255);
        QCOMPARE(stored.value(QStringLiteral("Ear Apex")), 255);
        QCOMPARE(storedOrder(p.data(), 2), QStringList{"Ear"});
    }

    // Dragging: a list takes a drop only from the other list; the drop moves the dragged
    // entries as the buttons do, whatever the drop position.
    void dragOnlyBetweenTheLists() {
        Program p;
        RouteEditor* r = p.page();
        QCOMPARE(r->ListBox1DragOver(r->ListBox2), true);
        QCOMPARE(r->ListBox2DragOver(r->ListBox1), true);
        for (QObject* other :
             {static_cast<QObject*>(nullptr), static_cast<QObject*>(r->ComboBox1)}) {
            QCOMPARE(r->ListBox1DragOver(other), false);
            QCOMPARE(r->ListBox2DragOver(other), false);
        }
        QCOMPARE(r->ListBox1DragOver(r->ListBox1), false);
        QCOMPARE(r->ListBox2DragOver(r->ListBox2), false);

        const QStringList route = entries(r->ListBox2);
        QVERIFY(select(r->ListBox1, {QStringLiteral("Rectum")}));
        r->ListBox2DragDrop(r->ListBox1);
        QCOMPARE(entries(r->ListBox2), route + QStringList{"Rectum"});
        QVERIFY(!entries(r->ListBox1).contains(QStringLiteral("Rectum")));

        // A drop of the route list on itself reorders nothing.
        QVERIFY(select(r->ListBox2, {route.first()}));
        r->ListBox2DragDrop(r->ListBox2);
        QCOMPARE(entries(r->ListBox2), route + QStringList{"Rectum"});

        r->ListBox1DragDrop(r->ListBox2);
        QCOMPARE(entries(r->ListBox2), route.mid(1) + QStringList{"Rectum"});
        QVERIFY(entries(r->ListBox1).contains(route.first()));
        QVERIFY(isAlphabetical(entries(r->ListBox1)));

        // Entries dropped from outside the page (another program's drag) are refused.
        const QStringList available = entries(r->ListBox1);
        const QStringList routeNow = entries(r->ListBox2);
        QVERIFY(select(r->ListBox1, {QStringLiteral("Urethra")}));
        std::unique_ptr<QMimeData> mime(
            r->ListBox1->model()->mimeData(r->ListBox1->selectionModel()->selectedIndexes()));
        QWidget* target = r->ListBox2->viewport();
        const QPoint at = target->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, mime.get(), Qt::LeftButton,
                              Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        QVERIFY(!enter.isAccepted());
        QDropEvent drop(QPointF(at), Qt::CopyAction | Qt::MoveAction, mime.get(), Qt::LeftButton,
                        Qt::NoModifier);
        QApplication::sendEvent(target, &drop);
        QVERIFY(!drop.isAccepted());
        QCOMPARE(entries(r->ListBox2), routeNow);
        QCOMPARE(entries(r->ListBox1), available);
    }
};

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    RouteEditorTest tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}
#include "tst_routeeditor.moc"
