// Every kind of handler that Qt calls, driven into a failing write (a read-only database, a
// refused settings write): the error's message is shown exactly once, the program's state is
// what it was before, and the next command works. The failures travel through the command
// boundary, never through Qt's signal emission.
#include "base/commandboundary.h"
#include "base/timeservice.h"
#include "base/virtualtime.h"
#include "cards/cardgrid.h"
#include "cards/deletecard.h"
#include "cards/editcard.h"
#include "cards/newcard.h"
#include "db/connection.h"
#include "db/dataset.h"
#include "db/statements.h"
#include "device/devicelink.h"
#include "device/simulateddevicelink.h"
#include "support/modal.h"
#include "support/windowfixture.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {
using fixtures::withModal;

// Drops the owner's write permission, so the program can still read the file and a write to it
// fails. The last line of the test gives the permission back.
void markReadOnly(WindowFixture& f) {
    QFile::setPermissions(f.file(QStringLiteral("data.vlm")), QFile::ReadOwner | QFile::ReadGroup);
}

// Every later write of the settings is refused: the settings file becomes a folder (refused
// for every user, the administrator included).
void refuseSettingsWrites(WindowFixture& f) {
    const QString ini = f.file(QStringLiteral("settings.ini"));
    // The file has to go first: mkdir fails while something else holds that name.
    QVERIFY(QFile::remove(ini));
    QVERIFY(QDir().mkdir(ini));
}

// What a failed command must leave as it was.
struct Snapshot {
    QString dbPath;
    QString statement;
    int cards = 0;
    int current = -1;
    QString currentSurname;
    DataSet::State state = DataSet::State::Inactive;
    QStringList surnames;
    // The defaulted comparison takes in every field, so a field added here joins the check by
    // itself. It must be filled in snapshot(), and added to describe() by hand if a mismatch is to
    // show it.
    bool operator==(const Snapshot&) const = default;
};

// Reads the surnames from the list's model but the current surname from the data set, so a failed
// command that moves one of them without the other is noticed too.
Snapshot snapshot(QMainWindow* w) {
    Snapshot s;
    DataSet* cards = currentCard(w);
    CardListModel* list = cardList(w);
    s.dbPath = files(w)->Db_Path;
    s.statement = list->statement();
    s.cards = list->cardCount();
    s.current = list->currentRow();
    s.currentSurname = cards->asString(QStringLiteral("Famili"));
    s.state = cards->state();
    for (const QVariant& v : listColumn(list, CardListModel::Surname))
        s.surnames << v.toString();
    return s;
}

// The two-argument arg() fills %1 and %2 in one pass. Each later call fills the lowest marker
// still left, so the calls must stay in the order of the numbers.
QString describe(const Snapshot& s) {
    return QStringLiteral("%1 | %2 | %3 cards, row %4 (%5), state %6 | %7")
        .arg(s.dbPath, s.statement)
        .arg(s.cards)
        .arg(s.current)
        .arg(s.currentSurname)
        .arg(int(s.state))
        .arg(s.surnames.join(QLatin1Char(',')));
}

// Decides how writes are made to fail, when that is set up, and whether the settings can still be
// read for the final comparison.
enum class Failure { ReadOnlyDatabase, RefusedSettings };
} // namespace

// Lets a test data column hold the type. The macro specialises a Qt template, so it stands outside
// the unnamed namespace.
Q_DECLARE_METATYPE(Failure)

using Drive = std::function<void(WindowFixture&)>;
Q_DECLARE_METATYPE(Drive)

class TestHandlerFailures : public QObject {
    Q_OBJECT
private slots:
    void failingHandlerShowsOneMessageAndChangesNothing_data();
    void failingHandlerShowsOneMessageAndChangesNothing();
};

// Qt Test calls this first and then runs the test once for each row. The lambdas are only stored
// here; they run later, between the two snapshots, so whatever a row changes by itself it must
// also put back.
void TestHandlerFailures::failingHandlerShowsOneMessageAndChangesNothing_data() {
    QTest::addColumn<Failure>("failure");
    QTest::addColumn<Drive>("drive");
    QTest::addColumn<QString>("message"); // a part of the one message expected
    // The card list's statement afterwards when the command documents another one before its
    // first write ("" = the list as it was).
    QTest::addColumn<QString>("listAfter");

    QTest::newRow("menu item: File > Open, the new Path refused")
        << Failure::RefusedSettings << Drive([](WindowFixture& f) {
               fixtures::makeDatabase(f.file(QStringLiteral("other.vlm")));
               // The answer for the file prompt is queued before the trigger, since the command
               // asks while trigger() is still running.
               f.prompts.files << f.file(QStringLiteral("other.vlm"));
               action(f.w, "N4")->trigger();
           })
        << QStringLiteral("Failed to set data for 'Path'") << QString();

    QTest::newRow("tool button: New card, its Ok on a read-only database")
        << Failure::ReadOnlyDatabase << Drive([](WindowFixture& f) {
               QVERIFY(withModal([&] { button(f.w, "ToolButton6")->click(); },
                                 [](QDialog* d) {
                                     // The cast is not checked at run time: the button clicked
                                     // above must be the one that opens this window.
                                     auto* n = static_cast<TForm2*>(d);
                                     n->Edit1->setText(QStringLiteral("Zorina"));
                                     n->Edit4->setText(QStringLiteral("1970"));
                                     n->Button1->click();
                                 }));
           })
        << QStringLiteral("readonly") << statements::CardsByNumber();

    QTest::newRow("dialog button: Edit card's Ok on a read-only database")
        << Failure::ReadOnlyDatabase << Drive([](WindowFixture& f) {
               // The last column of this row is empty, so the list's statement, order and current
               // row must all come out unchanged.
               QVERIFY(withModal([&] { button(f.w, "ToolButton16")->click(); },
                                 [](QDialog* d) {
                                     auto* e = static_cast<TForm5*>(d);
                                     e->Edit1->setText(QStringLiteral("Renamed"));
                                     e->Edit4->setText(QStringLiteral("1980"));
                                     e->Button1->click();
                                 }));
           })
        << QStringLiteral("readonly") << QString();

    QTest::newRow("grid key: Del, the delete window's Ok on a read-only database")
        << Failure::ReadOnlyDatabase << Drive([](WindowFixture& f) {
               ::cards(f.w)->DBGrid4->setFocus();
               QVERIFY(withModal([&] { QTest::keyClick(::cards(f.w)->DBGrid4, Qt::Key_Delete); },
                                 [](QDialog* d) { static_cast<TForm3*>(d)->Button1->click(); }));
           })
        << QStringLiteral("readonly") << QString();

    QTest::newRow("grid row change storing a typed history text on a read-only database")
        << Failure::ReadOnlyDatabase << Drive([](WindowFixture& f) {
               DataSet* cards = currentCard(f.w);
               cards->Edit();
               cards->setValue(QStringLiteral("Zakl"), QStringLiteral("typed"));
               // Any row but the current one will do: from row 0 it goes to 1, from row 1 or 2 to
               // 0. Selecting the same row would be no row change, and nothing would be stored.
               const int other = cardList(f.w)->currentRow() == 0 ? 1 : 0;
               ::cards(f.w)->DBGrid4->selectRow(other);
               // The grid stays on the card the list is on.
               QCOMPARE(::cards(f.w)->DBGrid4->currentIndex().row(), cardList(f.w)->currentRow());
               // The typed text is still there; the doctor drops it here.
               QCOMPARE(cards->state(), DataSet::State::Edit);
               // Without this the data set would still be in the Edit state when the second
               // snapshot is taken.
               cards->Cancel();
           })
        << QStringLiteral("readonly") << QString();

    QTest::newRow("timer of the time service writing to a read-only database")
        << Failure::ReadOnlyDatabase << Drive([](WindowFixture& f) {
               VirtualTime clock;
               // Must come before createTimer(), which asks the current time service for the
               // timer. The owner is declared after the scope and so is destroyed before it.
               TimeServiceScope scope(clock);
               QObject owner;
               ClockTimer* timer = TimeService::current().createTimer(&owner);
               timer->setInterval(100);
               timer->setSingleShot(true);
               QObject::connect(timer, &ClockTimer::timeout, &owner, [&] {
                   files(f.w)->ADOConnection1->Execute(
                       QStringLiteral("UPDATE Card_Index SET Famili = 'X'"));
               });
               timer->start();
               // The timer is due at 100, so moving the clock by 150 passes it once and the write
               // fails inside this call.
               clock.advance(150);
           })
        << QStringLiteral("readonly") << QString();

    // The main window's own link is the serial link; the received-data handler is driven on
    // the in-process simulated link, through the same boundary.
    QTest::newRow("received-data notification writing to a read-only database")
        << Failure::ReadOnlyDatabase << Drive([](WindowFixture& f) {
               VirtualTime clock;
               TimeServiceScope scope(clock);
               SimulatedDeviceLink link;
               link.Open();
               int notifications = 0;
               QObject::connect(&link, &DeviceLink::rxChar, &link, [&](int) {
                   // Counted before the write, so the notification whose write fails is included.
                   ++notifications;
                   link.ReadText();
                   // Only the first notification writes. The second just counts and reads, which
                   // keeps the row at one message.
                   if (notifications == 1)
                       files(f.w)->ADOConnection1->Execute(
                           QStringLiteral("UPDATE Card_Index SET Famili = 'X'"));
               });
               link.Command(QStringLiteral("report"));
               clock.advance(200);
               link.Command(QStringLiteral("send EB 12 00 F5"));
               clock.advance(200);
               QCOMPARE(notifications, 2); // the next notification arrives as usual
           })
        << QStringLiteral("readonly") << QString();
}

void TestHandlerFailures::failingHandlerShowsOneMessageAndChangesNothing() {
    QFETCH(Failure, failure);
    QFETCH(Drive, drive);
    QFETCH(QString, message);
    QFETCH(QString, listAfter);

    // The database becomes read-only through the fixture's callback, while the settings are
    // refused only once the window is shown and the old messages are cleared.
    WindowFixture f(WindowFixture::threeCards(), [&](WindowFixture& fx) {
        if (failure == Failure::ReadOnlyDatabase) markReadOnly(fx);
    });
    const QString dataFile = f.file(QStringLiteral("data.vlm"));
    // Reads the file afresh at each call; a file that cannot be opened gives an empty array.
    const auto fileBytes = [&] {
        QFile file(dataFile);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    f.w->show();
    QCoreApplication::processEvents();
    // Messages from the start of the window do not count; what is shown from here on belongs to
    // the driven handler.
    f.prompts.messages.clear();
    if (failure == Failure::RefusedSettings) refuseSettingsWrites(f);
    // With the settings file turned into a folder there is no value to read back, so the
    // comparison near the end is left out for that failure.
    const QString pathSetting =
        failure == Failure::RefusedSettings ? QString() : f.setting(QStringLiteral("Path"));
    const Snapshot before = snapshot(f.w);
    const QByteArray bytesBefore = fileBytes();

    drive(f);
    // Delivers what the handler left in the event queue, so that a late second message is counted
    // too.
    QCoreApplication::processEvents();

    const QStringList shown = f.messageTexts();
    QVERIFY2(shown.size() == 1, qPrintable(shown.join(QStringLiteral(" || "))));
    QVERIFY2(shown.first().contains(message), qPrintable(shown.first()));
    Snapshot after = snapshot(f.w);
    if (!listAfter.isEmpty()) {
        // Read by number before the write: the same cards, in that order.
        QCOMPARE(after.statement, listAfter);
        // Sorted copies compare the names without their order. Duplicates stay, so a lost or
        // doubled card still shows.
        QStringList a = after.surnames, b = before.surnames;
        a.sort();
        b.sort();
        QCOMPARE(a, b);
        // The differences this row allows are evened out, which leaves the path, the number of
        // cards and the state for the comparison below.
        after.statement = before.statement;
        after.surnames = before.surnames;
        after.current = before.current;
        after.currentSurname = before.currentSurname;
    }
    QVERIFY2(after == before, qPrintable(describe(before) + "\n  became\n" + describe(after)));
    // The snapshot sees only what the program holds in memory; the bytes show that nothing reached
    // the file, not even in part.
    QCOMPARE(fileBytes(), bytesBefore);
    if (failure == Failure::ReadOnlyDatabase)
        QCOMPARE(f.setting(QStringLiteral("Path")), pathSetting);

    // The next command works: the list in alphabetical order, without a message.
    f.prompts.messages.clear();
    // A read-only database is still read-only here, so this command has to manage with reading
    // alone.
    button(f.w, "ToolButton18")->click();
    QCoreApplication::processEvents();
    QVERIFY2(f.messageTexts().isEmpty(), qPrintable(f.messageTexts().join(" || ")));
    QCOMPARE(cardList(f.w)->statement(), statements::CardsAlphabetical());
    QCOMPARE(cardList(f.w)->cardCount(), before.cards);
    QCOMPARE(files(f.w)->ADODataSet1->asString(QStringLiteral("Famili")),
             QStringLiteral("Ivanova"));

    // Done while the fixture still exists, as its destructor runs after this line.
    QFile::setPermissions(dataFile, QFile::ReadOwner | QFile::WriteOwner);
}

QTEST_MAIN(TestHandlerFailures)
#include "tst_handlerfailures.moc"
