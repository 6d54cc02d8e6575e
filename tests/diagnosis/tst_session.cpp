// The diagnosis session without a window: the in-process simulated device, the program's frame
// decoder and measurement engine, a virtual clock and a real database file made from the built
// template, with two saved diagnoses of card 1 that no command during a start or a diagnosis
// may change.
#include "base/commandboundary.h"
#include "base/timeservice.h"
#include "base/virtualtime.h"
#include "db/connection.h"
#include "device/framedecoder.h"
#include "device/simulateddevicelink.h"
#include "diagnosis/diagnosislistmodel.h"
#include "diagnosis/diagnosisrecords.h"
#include "diagnosis/diagnosissession.h"
#include "diagnosis/pointtablemodel.h"
#include "measure/measurementengine.h"
#include "measure/recordingports.h"
#include "support/clockdriver.h"
#include "support/fixtures.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "support/privatecluster.h"
#include "support/serverdb.h"
#include <QScopeGuard>
#include <memory>

namespace {

// Builds the statements for one card with two diagnoses of 87 points each. BEGIN and COMMIT put
// the inserts into one transaction, which spares SQLite a commit for each of the 174 point rows.
QStringList savedDiagnoses() {
    QStringList sql{QStringLiteral("BEGIN"),
                    QStringLiteral("INSERT INTO Card_Index (Number, Famili) VALUES (1, 'Test')")};
    for (int n = 1; n <= 2; ++n) {
        // arg(n) replaces both places marked %1, so diagnosis 1 gets Utest 2.1 and diagnosis 2
        // gets 2.2.
        sql << QStringLiteral("INSERT INTO Table_Date_Krv (Nomer_Izm, Ind_Kl, Utest, Data_Izmer) "
                              "VALUES (%1, 1, 2.%1, 46000)")
                   .arg(n);
        // The remainders keep each score between 1 and 15: for n = 1, k = 1 the left is 1 + 2 = 3
        // and the right 1 + 1 = 2. No score is 0, so a saved row that gets cleared shows up in the
        // comparison.
        for (int k = 1; k <= 87; ++k)
            sql << QStringLiteral("INSERT INTO Tabl_Izmer_Krv (Ind_kl, Ind_izmer, Ind_Toch, "
                                  "Base_Left, Base_Right) VALUES (1, %1, %2, %3, %4)")
                       .arg(n)
                       .arg(k)
                       .arg(1 + (k + n) % 15)
                       .arg(1 + (k * n) % 15);
    }
    sql << QStringLiteral("COMMIT");
    return sql;
}

// The session, the engine and the device as the program connects them.
struct Rig : SessionView {
    VirtualTime clock;
    TimeServiceScope scope{clock};
    QTemporaryDir dir;
    QString path;
    std::unique_ptr<TestDatabase> db; // the file, or a server database with its rows
    Connection conn;
    DiagnosisListModel list{&conn};
    PointTableModel points{&conn};
    DiagnosisRecords records{&conn, &list, &points};
    DeviceModel::Options device;
    std::unique_ptr<SimulatedDeviceLink> link;
    RunState run;
    FrameDecoder decoder{run};
    RecordingPorts ports;
    std::unique_ptr<DiagnosisSession> session;
    std::unique_ptr<MeasurementEngine> engine;
    QStringList events;
    QStringList attentions;
    QStringList storeFailures; // what the doctor was told of each score not stored
    // What AskCancel returns; a test sets it to false to play a user who answers No.
    bool answerCancel = true;

    Rig() {
        path = dir.filePath(QStringLiteral("data.vlm"));
        if (!QFile::copy(QStringLiteral(KORVEX_APP_DIR "/etalon.ett"), path))
            qFatal("no template: build the etalon target");
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        fixtures::execSql(path, savedDiagnoses());
        db = std::make_unique<TestDatabase>(path);
        conn.setConnectionString(db->connectionString());
        conn.Open();
        records.OpenList(1);
        records.ShowCurrent(1);

        device.mode = '2';
        device.utest = 2.35;
        plug();
        ports.keepLog = false;
        ports.onWrite = [this](char c) {
            if (link) link->WriteChar(c);
        };
        session =
            std::make_unique<DiagnosisSession>(run, records, *this, [this] { return link.get(); });
        engine = std::make_unique<MeasurementEngine>(run, ports, session->Store(), ports);
        engine->SetModesAtStart(true, false);
        session->SetEngine(engine.get());
        decoder.setFrameHandler(
            [this](const DecodedFrame& f, FrameUse& use) { engine->HandleFrame(f, use); });
        run.StableThreshold = 70;
        run.PauseMs = 2400;
    }
    ~Rig() override {
        engine.reset();
        session.reset();
    }

    // A device on the cable (a new one when the old one was unplugged), its port open.
    void plug() {
        // Assigning the new link destroys the old one, and with it the connections that had it as
        // sender and context. The decoder, the session and the engine stay, so a replugged device
        // meets them in the state the old one left.
        link = std::make_unique<SimulatedDeviceLink>(device);
        CommandBoundary::Connect(link.get(), &DeviceLink::rxChar, link.get(), [this](int count) {
            SessionByteTap tap(*link, session.get());
            decoder.onReceived(tap, count);
        });
        QObject::connect(link.get(), &DeviceLink::closed, link.get(), [this] {
            // There is no session yet when the constructor plugs in the first device, and none any
            // more once the destructor has reset it.
            if (session) session->LinkClosed();
        });
        // The port is opened last, when both handlers are connected, so that no signal from the
        // opening is missed.
        link->Open();
    }

    // The limit counts in virtual milliseconds. The result is false when the time runs out first,
    // so callers wrap it in QVERIFY or count it.
    bool until(const std::function<bool()>& done, qint64 limitMs = 10000) {
        return RunClockUntil(clock, done, limitMs);
    }
    bool reach(SessionState state, qint64 limitMs = 10000) {
        return until([&] { return session->State() == state; }, limitMs);
    }
    // Utest determined by the device and the settling over: points can be taken.
    bool measuring() {
        // The state alone is not enough, since the engine can still be settling when Measuring is
        // reported. The 100 ms on top of kSettleMs leave room for the end of the settling to be
        // noticed.
        return reach(SessionState::Measuring) &&
               until([&] { return !engine->Settling(); }, MeasurementEngine::kSettleMs + 100);
    }
    void touch(double current) {
        link->Command(QStringLiteral("touch %1 90 0").arg(current));
        // With the pause of 2400 ms set in the constructor this is 910 + 2400 + 500 = 3810 ms for
        // one touch. PauseMs is read from run, so the wait follows if a test sets another pause.
        // After it the score is stored and the next touch goes to the next row.
        clock.advance(91 * 10 + run.PauseMs + 500);
    }

    // Every stored value of the saved diagnoses 1 and 2, in one text.
    QString saved() const {
        return dump(QStringLiteral("Nomer_Izm <= 2"), QStringLiteral("Ind_izmer <= 2"));
    }
    QString dump(const QString& diagnoses, const QString& rows) const {
        QString out;
        for (const QString& sql : {QStringLiteral("SELECT * FROM Table_Date_Krv WHERE ") +
                                       diagnoses + QStringLiteral(" ORDER BY Nomer_Izm"),
                                   QStringLiteral("SELECT * FROM Tabl_Izmer_Krv WHERE ") + rows +
                                       QStringLiteral(" ORDER BY Ind_izmer, Ind_Toch")})
            for (const QVariantList& row : db->rows(sql))
                for (const QVariant& v : row)
                    out += v.toString() + QLatin1Char('|');
        return out;
    }
    QVariant value(const QString& sql) const { return db->value(sql); }
    int diagnosisCount() const {
        return value(QStringLiteral("SELECT count(*) FROM Table_Date_Krv")).toInt();
    }
    QVariant score(int number, int point, bool left = true) const {
        return value(QStringLiteral("SELECT %1 FROM Tabl_Izmer_Krv WHERE Ind_izmer = %2 AND "
                                    "Ind_Toch = %3")
                         .arg(left ? "Base_Left" : "Base_Right")
                         .arg(number)
                         .arg(point));
    }

    // ---- SessionView ----
    void StateChanged(SessionState s) override { events << SessionStateName(s); }
    void ShowSelectionView() override { events << QStringLiteral("selection view"); }
    void UndoStart() override { events << QStringLiteral("undo"); }
    void ShowStarted() override { events << QStringLiteral("started"); }
    void ChooseRoute() override { events << QStringLiteral("route"); }
    void ShowSaving() override { events << QStringLiteral("saving"); }
    void ShowSaved() override { events << QStringLiteral("saved"); }
    void ShowCancelling() override { events << QStringLiteral("cancelling"); }
    void ShowCancelled() override { events << QStringLiteral("cancelled"); }
    void ShowDeviceLost(const QString&) override { events << QStringLiteral("lost"); }
    void ShowDeviceBack(const QString&) override { events << QStringLiteral("back"); }
    void ShowTarget(int row) override { points.setCurrentRow(row); }
    void ShowAttention(const QString& text) override { attentions << text; }
    void ShowStoreFailed(int point, PointSide, const QString& why, bool first) override {
        events << QStringLiteral("not stored %1%2").arg(point).arg(first ? " first" : "");
        storeFailures << why;
    }
    void ShowStoredAgain() override { events << QStringLiteral("stored again"); }
    void ShowRouteComplete() override { events << QStringLiteral("complete"); }
    bool AskCancel() override {
        events << QStringLiteral("ask");
        return answerCancel;
    }
};

// The first five follow one another in a normal start; DeviceLost is reached from Measuring by
// closing the port.
enum class Moment { BeforeB, AwaitingAnswer, SelectionView, UtestSelection, Measuring, DeviceLost };

// Starts New diagnosis and lets the clock run to the moment.
bool runTo(Rig& rig, Moment moment) {
    // Each case checks the state it has reached, so a changed delay in the session fails here and
    // does not let a test run at the wrong moment.
    if (!rig.session->New(1)) return false;
    switch (moment) {
    case Moment::BeforeB:
        rig.clock.advance(100);
        return rig.session->State() == SessionState::DeviceCheck && rig.link->Written().isEmpty();
    case Moment::AwaitingAnswer:
        // By now the purge wait is over and "B" has gone out, but no further byte: the session is
        // waiting for the answer to it.
        rig.clock.advance(DiagnosisSession::kPurgeWaitMs + 500);
        return rig.session->State() == SessionState::DeviceCheck && rig.link->Written() == "B";
    case Moment::SelectionView:
        return rig.reach(SessionState::DataCheck);
    case Moment::UtestSelection:
        return rig.reach(SessionState::UtestSelection);
    case Moment::Measuring:
        return rig.measuring();
    case Moment::DeviceLost:
        if (!rig.measuring()) return false;
        // The clock does not move between closing and the check, so the session has to change its
        // state within the closed signal.
        rig.link->Close();
        return rig.session->State() == SessionState::DeviceLost;
    }
    return false;
}

} // namespace

// QFETCH and addColumn carry the value in a QVariant, which needs the type declared. The macro has
// to stand outside any namespace, hence its place after the closing brace.
Q_DECLARE_METATYPE(Moment)

class TestSession : public QObject {
    Q_OBJECT
private slots:
    void wholeDiagnosisThenNothingLeftArmed();
    void commandsDuringTheStart_data();
    void commandsDuringTheStart();
    void cancelAtEveryState_data();
    void cancelAtEveryState();
    void portClosingAtEveryState_data();
    void portClosingAtEveryState();
    void diagnosisGoesOnWithAReplugedDevice();
    void answerFoundAfterStandbyFrames();
    void silentDeviceFailsAfterThreeSeconds();
    void failedStoresAreSaidOnceAndTheRowWaits();
    void serverStoppedAndBack_data();
    void serverStoppedAndBack();
};

void TestSession::wholeDiagnosisThenNothingLeftArmed() {
    Rig rig;
    const QString before = rig.saved();
    QVERIFY(rig.session->New(1));
    QVERIFY(rig.measuring());
    // Diagnoses 1 and 2 are in the file already, so the new one gets number 3.
    QCOMPARE(rig.session->Number(), 3);
    QCOMPARE(rig.value(QStringLiteral("SELECT Utest FROM Table_Date_Krv WHERE Nomer_Izm = 3"))
                 .toDouble(),
             2.35);
    QCOMPARE(rig.link->Written(), QByteArray("BRI"));
    // Touch k gives the value k + 2, so points 1 to 5 hold 3 to 7. Each value differs from its
    // neighbours, and a skipped or doubled row would show.
    for (int k = 1; k <= 5; ++k)
        rig.touch(k + 2);
    for (int k = 1; k <= 5; ++k)
        QCOMPARE(rig.score(3, k).toInt(), k + 2);
    QVERIFY(rig.score(3, 6).isNull() || rig.score(3, 6).toInt() == 0);

    QVERIFY(rig.session->Save());
    QVERIFY(!rig.session->Save()); // Closing refuses everything
    QVERIFY(rig.reach(SessionState::Browsing));
    // Written() keeps everything since the link was made: "BRI" is from the start, "iRZ" was added
    // by saving.
    QCOMPARE(rig.link->Written(), QByteArray("BRIiRZ"));
    QVERIFY(!rig.run.DiagnosisActive);
    QVERIFY(!rig.run.ResumePending);
    QVERIFY(!rig.engine->Settling());
    QVERIFY(!rig.engine->Timer8()->isActive());
    // The device idles in standby afterwards: it is not started again, nothing is stored.
    rig.link->Command(QStringLiteral("standby"));
    // Ten virtual seconds give any timer that is still armed the time to fire; a restart would add
    // bytes to Written().
    rig.clock.advance(10000);
    QCOMPARE(rig.link->Written(), QByteArray("BRIiRZ"));
    QCOMPARE(rig.saved(), before);
    QCOMPARE(rig.score(3, 6).toInt(), 0);
}

// Every command the doctor can give while the start waits: Esc (Cancel) ends the start with
// nothing stored; the others are refused and do nothing. The saved diagnoses never change.
void TestSession::commandsDuringTheStart_data() {
    QTest::addColumn<Moment>("moment");
    QTest::addColumn<QString>("command");
    const QList<QPair<const char*, Moment>> moments{{"before B", Moment::BeforeB},
                                                    {"awaiting R2", Moment::AwaitingAnswer},
                                                    {"selection view", Moment::SelectionView}};
    // Three moments with seven commands each give 21 rows, named like "before B, Esc".
    for (const auto& [name, moment] : moments)
        for (const char* command :
             {"Esc", "Del", "F4 Utest", "F4 point", "card change", "F5", "F2"})
            QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(name, command)))
                << moment << QString::fromLatin1(command);
}

void TestSession::commandsDuringTheStart() {
    QFETCH(Moment, moment);
    QFETCH(QString, command);
    Rig rig;
    const QString before = rig.saved();
    QVERIFY(runTo(rig, moment));
    DiagnosisSession& s = *rig.session;
    bool ends = false;
    if (command == "Esc") {
        QVERIFY(s.Cancel());
        ends = true;
    } else if (command == "Del") {
        QVERIFY(!s.Allows(SessionCommand::DeleteDiagnosis));
    } else if (command == "F4 Utest") {
        QVERIFY(!s.StoreTypedUtest(1.5));
    } else if (command == "F4 point") {
        QVERIFY(!s.StoreTypedPoint(9));
    } else if (command == "card change") {
        QVERIFY(!s.Allows(SessionCommand::ChangeCard));
        QVERIFY(!s.Allows(SessionCommand::ChangePage));
    } else if (command == "F5") {
        QVERIFY(!s.New(1));
    } else if (command == "F2") {
        QVERIFY(!s.Save());
    }
    // Time for late effects: a cancelled start must not come back to life, and one that refused a
    // command must get past the start.
    rig.clock.advance(5000);
    QCOMPARE(rig.saved(), before);
    if (ends) {
        QCOMPARE(s.State(), SessionState::Browsing);
        QCOMPARE(rig.diagnosisCount(), 2);
        QVERIFY(!rig.events.contains("route"));
        QVERIFY(!rig.run.DiagnosisActive);
        QVERIFY(rig.attentions.isEmpty());
        // Only the selection view has changed something on the screen that must be taken back; a
        // start cancelled before it has nothing to undo.
        QCOMPARE(rig.events.contains("undo"), moment == Moment::SelectionView);
    } else {
        // The start goes on as if nothing had been pressed.
        QVERIFY(s.State() == SessionState::Measuring || s.State() == SessionState::UtestSelection);
        QCOMPARE(s.Number(), 3);
        QCOMPARE(rig.diagnosisCount(), 3);
    }
}

void TestSession::cancelAtEveryState_data() {
    // The question comes only from Utest selection on, when there is a diagnosis to lose. Before
    // that Cancel acts at once.
    QTest::addColumn<Moment>("moment");
    QTest::addColumn<bool>("asked");
    QTest::newRow("before B") << Moment::BeforeB << false;
    QTest::newRow("awaiting R2") << Moment::AwaitingAnswer << false;
    QTest::newRow("selection view") << Moment::SelectionView << false;
    QTest::newRow("Utest selection") << Moment::UtestSelection << true;
    QTest::newRow("measuring") << Moment::Measuring << true;
    QTest::newRow("device lost") << Moment::DeviceLost << true;
}

void TestSession::cancelAtEveryState() {
    QFETCH(Moment, moment);
    QFETCH(bool, asked);
    Rig rig;
    const QString before = rig.saved();
    QVERIFY(runTo(rig, moment));
    if (asked) {
        // No: the diagnosis goes on.
        rig.answerCancel = false;
        QVERIFY(!rig.session->Cancel());
        QVERIFY(rig.session->HasDiagnosis());
        rig.answerCancel = true;
    }
    QVERIFY(rig.session->Cancel());
    QCOMPARE(rig.events.contains("ask"), asked);
    // Cancel() returning true means only that it was accepted; the session may need some virtual
    // time to get back to Browsing.
    QVERIFY(rig.reach(SessionState::Browsing));
    rig.clock.advance(3000);
    // Both the diagnosis and its point rows must be gone, so no rows with number 3 are left for
    // the next diagnosis to run into.
    QCOMPARE(rig.diagnosisCount(), 2);
    QCOMPARE(rig.value(QStringLiteral("SELECT count(*) FROM Tabl_Izmer_Krv WHERE Ind_izmer = 3"))
                 .toInt(),
             0);
    QCOMPARE(rig.saved(), before);
    QVERIFY(!rig.run.DiagnosisActive);
    QVERIFY(!rig.run.ResumePending);
    // A lost device is left out because its port is closed and the closing bytes are not expected
    // there.
    if (asked && moment != Moment::DeviceLost) QVERIFY(rig.link->Written().endsWith("iZBRZ"));
}

// The port closes: during the start, the start fails as without a device; during the
// diagnosis, the session waits for the port, reopens it, and the same diagnosis goes on.
void TestSession::portClosingAtEveryState_data() {
    QTest::addColumn<Moment>("moment");
    QTest::addColumn<bool>("survives");
    QTest::newRow("awaiting R2") << Moment::AwaitingAnswer << false;
    QTest::newRow("selection view") << Moment::SelectionView << false;
    QTest::newRow("Utest selection") << Moment::UtestSelection << true;
    QTest::newRow("measuring") << Moment::Measuring << true;
}

void TestSession::portClosingAtEveryState() {
    QFETCH(Moment, moment);
    QFETCH(bool, survives);
    Rig rig;
    const QString before = rig.saved();
    QVERIFY(runTo(rig, moment));
    // These two touches fill points 1 and 2, so that the test can later see them kept and the
    // third point written.
    if (moment == Moment::Measuring) {
        rig.touch(4);
        rig.touch(5);
    }
    rig.link->Close();
    // A start that loses its port ends at once, without the clock moving, and with exactly one
    // attention.
    if (!survives) {
        QCOMPARE(rig.session->State(), SessionState::Browsing);
        QCOMPARE(rig.attentions, QStringList{DiagnosisSession::NotTurnedOnText()});
        rig.clock.advance(3000);
        QCOMPARE(rig.diagnosisCount(), 2);
        QCOMPARE(rig.saved(), before);
        return;
    }
    QCOMPARE(rig.session->State(), SessionState::DeviceLost);
    QVERIFY(rig.events.contains("lost"));
    QVERIFY(rig.session->Allows(SessionCommand::PortChoice));
    // Lost before Utest was known, there is nothing to save yet: Save waits, Cancel does not.
    QCOMPARE(rig.session->Allows(SessionCommand::Save), moment == Moment::Measuring);
    if (moment != Moment::Measuring) QVERIFY(!rig.session->Save());
    QVERIFY(rig.session->Allows(SessionCommand::Cancel));
    QVERIFY(!rig.session->Allows(SessionCommand::NewDiagnosis));
    // The port comes back on the reopen timer; the diagnosis goes on from the target row.
    QVERIFY(rig.until([&] { return rig.session->State() != SessionState::DeviceLost; }, 3000));
    QVERIFY(rig.events.contains("back"));
    // Started again, the device selects Utest anew before the points go on.
    QVERIFY(rig.until([&] { return rig.link->Written().endsWith("iZBRRI"); }, 5000));
    QVERIFY(rig.measuring());
    rig.touch(9);
    // After the two touches the target was point 3; lost during Utest selection, the diagnosis had
    // no point yet and begins with 1.
    const int row = moment == Moment::Measuring ? 3 : 1;
    QCOMPARE(rig.score(3, row).toInt(), 9);
    if (moment == Moment::Measuring) {
        QCOMPARE(rig.score(3, 1).toInt(), 4);
        QCOMPARE(rig.score(3, 2).toInt(), 5);
    }
    QVERIFY(rig.session->Save());
    QVERIFY(rig.reach(SessionState::Browsing));
    QCOMPARE(rig.saved(), before);
}

// The cable pulled and another device plugged in (switched on anew, in standby): it is started
// again, selects Utest anew, and the points go on into the same diagnosis.
void TestSession::diagnosisGoesOnWithAReplugedDevice() {
    Rig rig;
    QVERIFY(runTo(rig, Moment::Measuring));
    rig.touch(6);
    rig.link->Command(QStringLiteral("unplug"));
    // An unplugged cable is noticed only after some time, so the clock has to run, unlike after
    // Close().
    QVERIFY(rig.until([&] { return rig.session->State() == SessionState::DeviceLost; }, 1000));
    rig.clock.advance(5000); // nothing to open yet
    QCOMPARE(rig.session->State(), SessionState::DeviceLost);
    // Set before plug(), which builds the new device from these options. It differs from the first
    // 2.35, so the stored value tells which device it came from.
    rig.device.utest = 3.1;
    rig.plug();
    rig.link->Command(QStringLiteral("standby"));
    QVERIFY(rig.until([&] { return rig.session->State() == SessionState::Measuring; }, 3000));
    // Started again as soon as the port is open, it selects Utest anew.
    QVERIFY(rig.until([&] { return rig.link->Written().contains("iZBR"); }, 5000));
    // Measuring is reported as soon as the port is back, while the new Utest is still to come. The
    // test therefore waits for 3.1 in the file and then for the settling before it touches a
    // point.
    QVERIFY(rig.until(
        [&] {
            return rig.value(QStringLiteral("SELECT Utest FROM Table_Date_Krv WHERE Nomer_Izm = 3"))
                       .toDouble() == 3.1;
        },
        6000));
    QVERIFY(rig.until([&] { return !rig.engine->Settling(); }, 7000));
    rig.touch(11);
    QCOMPARE(rig.score(3, 1).toInt(), 6);
    QCOMPARE(rig.score(3, 2).toInt(), 11);
    QCOMPARE(rig.value(QStringLiteral("SELECT Utest FROM Table_Date_Krv WHERE Nomer_Izm = 3"))
                 .toDouble(),
             3.1);
    QCOMPARE(rig.diagnosisCount(), 3);
}

// A device idling in standby before "B" (its frames may leave the decoder mid-frame): the
// answer is found every time.
void TestSession::answerFoundAfterStandbyFrames() {
    Rig rig;
    rig.link->Command(QStringLiteral("standby"));
    int started = 0;
    // All 50 rounds run on the same Rig, so the decoder takes what is left of one round into the
    // next.
    for (int i = 0; i < 50; ++i) {
        rig.clock.advance(5000);
        // Cleared in each round, so that an attention found below belongs to this round, whose
        // number is printed on failure.
        rig.attentions.clear();
        QVERIFY(rig.session->New(1));
        if (rig.reach(SessionState::UtestSelection)) ++started;
        QVERIFY2(rig.attentions.isEmpty(), qPrintable(QString::number(i)));
        QVERIFY(rig.session->Cancel());
        QVERIFY(rig.reach(SessionState::Browsing));
        rig.link->Command(QStringLiteral("standby"));
    }
    QCOMPARE(started, 50);
    QCOMPARE(rig.diagnosisCount(), 2);
}

void TestSession::silentDeviceFailsAfterThreeSeconds() {
    Rig rig;
    rig.link->Command(QStringLiteral("silent"));
    const QString before = rig.saved();
    const qint64 start = rig.clock.nowMs();
    QVERIFY(rig.session->New(1));
    QVERIFY(rig.until([&] { return !rig.attentions.isEmpty(); }, 5000));
    const qint64 took = rig.clock.nowMs() - start;
    // The time runs from New(), so a wait before "B" is counted too. The virtual clock makes a
    // window of only 20 ms possible, and a failure prints the measured time.
    QVERIFY2(took >= 3300 && took <= 3320, qPrintable(QString::number(took)));
    QCOMPARE(rig.session->State(), SessionState::Browsing);
    QCOMPARE(rig.saved(), before);
    QCOMPARE(rig.diagnosisCount(), 2);
}

// The file refuses writes for a while (as on a full disk): the first failure is said once, the
// target row waits, nothing the file lacks is shown as stored, and the points go on into the
// same rows once the file takes writes again.
void TestSession::failedStoresAreSaidOnceAndTheRowWaits() {
    Rig rig;
    QVERIFY(runTo(rig, Moment::Measuring));
    rig.touch(4);
    rig.db->exec(
        {QStringLiteral("CREATE TRIGGER disk_is_full BEFORE UPDATE ON Tabl_Izmer_Krv BEGIN "
                        "SELECT RAISE(ABORT, 'database or disk is full'); END")},
        {QStringLiteral("CREATE FUNCTION disk_full() RETURNS trigger LANGUAGE plpgsql "
                        "AS $$ BEGIN RAISE EXCEPTION 'could not extend file: No space "
                        "left on device'; END $$"),
         QStringLiteral("CREATE TRIGGER disk_is_full BEFORE UPDATE ON tabl_izmer_krv FOR EACH "
                        "ROW EXECUTE FUNCTION disk_full()")});
    rig.touch(5);
    rig.touch(6);
    QCOMPARE(rig.events.filter(QStringLiteral("not stored")),
             (QStringList{QStringLiteral("not stored 2 first"), QStringLiteral("not stored 2")}));
    QCOMPARE(rig.session->Store().Target().row, 1);
    QVERIFY(rig.score(3, 2).isNull() || rig.score(3, 2).toInt() == 0);
    QCOMPARE(rig.points.score(1, PointTableModel::Left), 0);
    QCOMPARE(rig.session->State(), SessionState::Measuring);

    rig.db->exec({QStringLiteral("DROP TRIGGER disk_is_full")},
                 {QStringLiteral("DROP TRIGGER disk_is_full ON tabl_izmer_krv")});
    rig.touch(7);
    QVERIFY(rig.events.contains(QStringLiteral("stored again")));
    QCOMPARE(rig.score(3, 1).toInt(), 4);
    QCOMPARE(rig.score(3, 2).toInt(), 7);
    QVERIFY(rig.session->Save());
    QVERIFY(rig.reach(SessionState::Browsing));
}

// The server stops under a diagnosis (its machine restarted, say) and comes back, on a cluster
// of the test's own: the doctor is told, naming the server; nothing half made is left; once the
// server answers again the doctor starts anew, or the points go on into the same rows with the
// card held against the other workstations again.
void TestSession::serverStoppedAndBack_data() {
    QTest::addColumn<Moment>("moment");
    QTest::newRow("while the device answers") << Moment::AwaitingAnswer;
    QTest::newRow("measuring") << Moment::Measuring;
}

void TestSession::serverStoppedAndBack() {
    if (!OnServerBackend()) QSKIP("the server's own case");
    QFETCH(Moment, moment);
    PrivateCluster cluster;
    QStringList errors;
    CommandBoundary::SetErrorSink([&](const QString& message) { errors << message; });
    const auto sinkBack = qScopeGuard([] { CommandBoundary::SetErrorSink(nullptr); });
    Rig rig;
    const QString before = rig.saved();
    const QString server = rig.conn.displayName();
    QVERIFY(runTo(rig, moment));
    if (moment == Moment::Measuring) rig.touch(4);
    cluster.stop();

    if (moment == Moment::AwaitingAnswer) {
        // The device answers, and the diagnosis cannot be made.
        QVERIFY(rig.reach(SessionState::Browsing));
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors[0].contains(server), qPrintable(errors[0]));
        QVERIFY(rig.events.contains(QStringLiteral("undo")));
        QVERIFY(!rig.run.DiagnosisActive);
    } else {
        rig.touch(5);
        rig.touch(6);
        QCOMPARE(
            rig.events.filter(QStringLiteral("not stored")),
            (QStringList{QStringLiteral("not stored 2 first"), QStringLiteral("not stored 2")}));
        QVERIFY2(rig.storeFailures[0].contains(server), qPrintable(rig.storeFailures[0]));
        QCOMPARE(rig.session->State(), SessionState::Measuring);
        QCOMPARE(rig.session->Store().Target().row, 1);
    }

    QVERIFY(cluster.resume());
    if (moment == Moment::AwaitingAnswer) {
        QCOMPARE(rig.diagnosisCount(), 2);
        QCOMPARE(rig.value(QStringLiteral("SELECT count(*) FROM Tabl_Izmer_Krv")).toInt(), 2 * 87);
        QVERIFY(rig.session->New(1));
        QVERIFY(rig.measuring());
        rig.touch(4);
        rig.touch(7);
    } else {
        rig.touch(7);
        QVERIFY(rig.events.contains(QStringLiteral("stored again")));
        Connection other;
        other.setConnectionString(rig.db->connectionString());
        other.Open();
        QCOMPARE(other.CardsHeldElsewhere({1}), QSet<qint64>{1});
    }
    QCOMPARE(rig.session->Number(), 3);
    QCOMPARE(rig.score(3, 1).toInt(), 4);
    QCOMPARE(rig.score(3, 2).toInt(), 7);
    QVERIFY(rig.session->Save());
    QVERIFY(rig.reach(SessionState::Browsing));
    QCOMPARE(rig.diagnosisCount(), 3);
    QCOMPARE(rig.value(QStringLiteral("SELECT count(*) FROM Tabl_Izmer_Krv WHERE Ind_izmer = 3"))
                 .toInt(),
             87);
    QCOMPARE(rig.saved(), before);
}

// No widgets are used here, so a QCoreApplication without a display is enough.
QTEST_GUILESS_MAIN(TestSession)
#include "tst_session.moc"
