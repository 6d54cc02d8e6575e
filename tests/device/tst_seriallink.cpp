// The serial link against a real pseudo-terminal pair, alone and inside the main window.
#include "base/delay.h"
#include "base/korvexerror.h"
#include "base/timeservice.h"
#include "device/framedecoder.h"
#include "device/portmap.h"
#include "device/seriallink.h"
#include "ptypair.h"
#include "shell/prompts.h"
#include "windowfixture.h"

#include <QAction>
#include <QDir>
#include <QMenu>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <memory>

// Drives a serial link through pseudo-terminal pairs on which the test plays the device: bytes
// sent from the far end must arrive as rxChar notifications, and bytes the link writes must turn
// up in received(). The first tests hold a bare link; the later ones mostly build the main window
// in a Sandbox and follow the bytes into run state, status bar and port menu. Scripted prompts go
// in before makeWindow, because a missing port is reported while the window is being made, and
// come out right after. Asynchronous results are awaited with QTRY macros, and a fixed qWait
// stands where nothing more may arrive.
class TestSerialLink : public QObject {
    Q_OBJECT
private slots:
    void openWriteClose();
    void openMissingDeviceNamesReason();
    void oneNotificationPerArrival();
    void noReentryDuringDelayAndBacklogAsOne();
    void bytesLeftQueuedAreAnnouncedAgain();
    void hangUpClosesTheLink();

    void windowDecodesModeReport();
    void windowCloseEventSetsLinkMarker();
    // Qt Test runs a slot once for each row of the slot with the same name plus _data, so the two
    // names have to change together.
    void startupMessageForMissingPort_data();
    void startupMessageForMissingPort();
    void portMenuMarks();
    void windowWithSimulator();
    void statusBarSaysNoConnectionWhenPortCloses_data();
    void statusBarSaysNoConnectionWhenPortCloses();
    void deviceBackAndChosenFromMenu();
    void portMenuRescansWhenOpened();
    void sandboxKeepsMachinePortsOut();

private:
    // Records notification counts; reads everything unless told otherwise.
    struct Recorder {
        // Byte count of each rxChar in order of arrival; the size is also the number of
        // notifications so far.
        QList<int> counts;
        // Handlers running at this moment: raised on entry and lowered on exit, so a nested call
        // would take it to 2.
        int depth = 0;
        // Highest depth seen; it stays at 1 as long as no handler runs inside another.
        int maxDepth = 0;
    };
};

void TestSerialLink::openWriteClose() {
    PtyPair pty;
    QVERIFY(pty.ok());
    SerialLink link;
    link.SetDevicePath(pty.portPath());
    QSignalSpy closed(&link, &SerialLink::closed);

    link.WriteChar('X'); // closed: nothing goes out, no error
    QVERIFY(!link.Active());
    link.Open();
    QVERIFY(link.Active());
    link.WriteChar('R');
    QTRY_COMPARE(pty.received(), QByteArray("R"));

    // Emptied so that the last check sees only what is written after the close.
    pty.clearReceived();
    link.Close();
    QVERIFY(!link.Active());
    QCOMPARE(closed.count(), 1);
    link.Close(); // already closed: no second event
    QCOMPARE(closed.count(), 1);
    link.WriteChar('B');
    // Leaves a stray byte time to come through; an empty buffer checked at once would prove
    // nothing.
    QTest::qWait(20);
    QCOMPARE(pty.received(), QByteArray());
}

void TestSerialLink::openMissingDeviceNamesReason() {
    Sandbox dir;
    SerialLink link;
    // Number and path are set separately, and the error message has to name both.
    link.SetPortNum(4);
    const QString path = dir.filePath(QStringLiteral("ttyNothing"));
    link.SetDevicePath(path);
    try {
        link.Open();
        QFAIL("opening a missing device must fail");
    } catch (const KorvexError& e) {
        QVERIFY2(e.message().contains(QStringLiteral("COM4")), qPrintable(e.message()));
        QVERIFY2(e.message().contains(path), qPrintable(e.message()));
    }
    QVERIFY(!link.Active());
    // The reason stays readable on the link after the exception has been handled.
    QVERIFY(!link.LastError().isEmpty());
}

void TestSerialLink::oneNotificationPerArrival() {
    PtyPair pty;
    SerialLink link;
    link.SetDevicePath(pty.portPath());
    link.Open();
    QList<int> counts;
    connect(&link, &SerialLink::rxChar, this, [&](int count) {
        counts << count;
        // Empties the queue, since bytes left in it would be announced again and add counts of
        // their own.
        link.ReadText();
    });
    // Lengths 4, 4 and 2, the counts expected at the end.
    const QByteArray frames[3] = {QByteArray::fromHex("eb1200f5"), QByteArray::fromHex("e80500ff"),
                                  QByteArray("R2")};
    for (int i = 0; i < 3; ++i) {
        pty.send(frames[i]);
        // Each arrival is awaited before the next send; otherwise two could be announced together,
        // as 8 instead of 4 and 4.
        QTRY_COMPARE(counts.size(), i + 1);
    }
    QTest::qWait(30);
    QCOMPARE(counts, (QList<int>{4, 4, 2}));
}

// The handler of the first notification stays busy while 2 + 3 + 7 = 12 more bytes come in. They
// must neither call the handler again from inside Delay nor be announced piece by piece, but come
// as a single count of 12 once it has returned.
void TestSerialLink::noReentryDuringDelayAndBacklogAsOne() {
    PtyPair pty;
    SerialLink link;
    link.SetDevicePath(pty.portPath());
    link.Open();
    Recorder rec;
    connect(&link, &SerialLink::rxChar, this, [&](int count) {
        ++rec.depth;
        rec.maxDepth = std::max(rec.maxDepth, rec.depth);
        rec.counts << count;
        // Takes the two bytes of "R2" first, so that BytesWaiting further down counts only the new
        // ones.
        link.ReadText();
        // Only the first call sends; otherwise the notification for the backlog would start
        // another round.
        if (rec.counts.size() == 1) {
            // Bytes arriving in three pieces while the handler waits in Delay, which it does
            // until the line has brought all of them, however slow the machine is.
            pty.send("ab");
            Delay(10);
            pty.send("cde");
            Delay(10);
            pty.send("fghijkl");
            // At most 1000 rounds of 10 ms, about ten seconds, so that lost bytes end in a failed
            // comparison and not in an endless loop.
            for (int i = 0; i < 1000 && link.BytesWaiting() < 12; ++i)
                Delay(10);
        }
        --rec.depth;
    });
    pty.send("R2");
    QTRY_COMPARE(rec.counts.size(), 2);
    QTest::qWait(50);
    QCOMPARE(rec.maxDepth, 1);
    QCOMPARE(rec.counts, (QList<int>{2, 12}));
}

// A count tells how many bytes are waiting at that moment, not how many are new: of "xyz" one byte
// is taken per call, so the same three bytes are announced as 3, then 2, then 1.
void TestSerialLink::bytesLeftQueuedAreAnnouncedAgain() {
    PtyPair pty;
    SerialLink link;
    link.SetDevicePath(pty.portPath());
    link.Open();
    QList<int> counts;
    QByteArray taken;
    connect(&link, &SerialLink::rxChar, this, [&](int count) {
        counts << count;
        char c;
        if (link.ReadChar(c)) taken += c; // one byte per notification, the rest stays queued
    });
    pty.send("xyz");
    QTRY_COMPARE(counts.size(), 3);
    QTest::qWait(30);
    QCOMPARE(counts, (QList<int>{3, 2, 1}));
    QCOMPARE(taken, QByteArray("xyz"));
}

void TestSerialLink::hangUpClosesTheLink() {
    PtyPair pty;
    SerialLink link;
    link.SetDevicePath(pty.portPath());
    link.Open();
    QSignalSpy closed(&link, &SerialLink::closed);
    // Nobody calls Close here; the link has to notice the lost line by itself.
    pty.hangUp();
    QTRY_COMPARE(closed.count(), 1);
    QVERIFY(!link.Active());
    QTest::qWait(50);
    QCOMPARE(closed.count(), 1);
}

void TestSerialLink::windowDecodesModeReport() {
    Sandbox dir;
    PtyPair pty;
    ScriptedPrompts prompts;
    Prompts::install(&prompts);
    auto w = windowfixture::makeWindow(dir, QStringLiteral("1"), {{1, pty.portPath()}});
    // The hook holds the address of a local object, so it is cleared once the window stands; the
    // recorded messages can still be read from that object.
    Prompts::install(nullptr);
    QVERIFY(prompts.messages.isEmpty());
    QVERIFY(line(w)->Link()->Active());
    QVERIFY(ports(w)->PortMenuItem(1)->isChecked());
    QVERIFY(ports(w)->PortMenuItem(1)->isEnabled());
    // Only number 1 is in the table given to makeWindow, so item 2 has no port behind it.
    QVERIFY(!ports(w)->PortMenuItem(2)->isEnabled());

    line(w)->Send('R');
    QTRY_COMPARE(pty.received(), QByteArray("R"));
    // The answer to 'R': its second character becomes DeviceMode.
    pty.send("R2");
    QTRY_COMPARE(runState(w).DeviceMode, QLatin1Char('2'));
    QVERIFY(runState(w).DeviceHeard);
    QCOMPARE(runState(w).FrameBytes.toByteArray(), QByteArray("R2"));
    QCOMPARE(statusPanels(w)->panelText(0), QStringLiteral("   Device in KORVEX mode"));
    // One state for the window and its decoder: what others change (New diagnosis clears
    // DeviceHeard and sets DeviceMode) is what the decoder goes on from.
    runState(w).DeviceHeard = false;
    // A value that neither report sets, so the check that follows shows the sharing and the later
    // change to '0' can only come from "R0".
    runState(w).DeviceMode = QLatin1Char('x');
    QCOMPARE(line(w)->Decoder()->shared().DeviceMode, QLatin1Char('x'));
    // Cleared so that the final check sees "R0" alone and nothing of "R2".
    runState(w).FrameBytes.clear();
    pty.send("R0");
    QTRY_COMPARE(runState(w).DeviceMode, QLatin1Char('0'));
    QVERIFY(runState(w).DeviceHeard);
    QCOMPARE(runState(w).FrameBytes.toByteArray(), QByteArray("R0"));
}

void TestSerialLink::windowCloseEventSetsLinkMarker() {
    Sandbox dir;
    PtyPair pty;
    ScriptedPrompts prompts;
    Prompts::install(&prompts);
    auto w = windowfixture::makeWindow(dir, QStringLiteral("1"), {{1, pty.portPath()}});
    Prompts::install(nullptr);
    QVERIFY(line(w)->Link()->Active());
    // Any value other than "1" would do, as the close event has to bring the marker back to "1".
    line(w)->SetLinkMarker(QStringLiteral("8"));
    QCOMPARE(label(w, "Label3")->text(), QStringLiteral("8"));
    // Started so that the close event has a running timer to stop; with an idle one the isActive
    // check would pass without proving anything.
    diagnosis(w)->Live->Timer5->start();
    pty.hangUp(); // the cable is pulled
    QTRY_COMPARE(runState(w).LinkMarker, QStringLiteral("1"));
    QCOMPARE(label(w, "Label3")->text(), QStringLiteral("1"));
    QVERIFY(!diagnosis(w)->Live->Timer5->isActive());
    QVERIFY(!line(w)->Link()->Active());
}

void TestSerialLink::startupMessageForMissingPort_data() {
    QTest::addColumn<QString>("comPort");
    QTest::addColumn<int>("checkedItem"); // 0 = none
    QTest::newRow("COM3 absent") << QStringLiteral("3") << 3;
    // The menu has items 1 to 8, so number 9 finds none to mark.
    QTest::newRow("number 9") << QStringLiteral("9") << 0;
}

void TestSerialLink::startupMessageForMissingPort() {
    QFETCH(QString, comPort);
    QFETCH(int, checkedItem);
    Sandbox dir;
    PtyPair pty;
    ScriptedPrompts prompts;
    Prompts::install(&prompts);
    auto w = windowfixture::makeWindow(dir, comPort, {{1, pty.portPath()}});
    Prompts::install(nullptr);
    QCOMPARE(prompts.messages.size(), 1);
    QCOMPARE(prompts.messages[0].kind, Prompts::Kind::Information);
    QCOMPARE(prompts.messages[0].text,
             QStringLiteral("Port is absent or busy COM") + comPort +
                 QStringLiteral(".\n\r To fix the problem or choose another com-port."));
    QVERIFY(!line(w)->Link()->Active());
    for (int n = 1; n <= 8; ++n) {
        // Mark and availability are independent: with "3" stored, item 3 is checked although it is
        // disabled, and item 1 is enabled without a mark.
        QCOMPARE(ports(w)->PortMenuItem(n)->isChecked(), n == checkedItem);
        QCOMPARE(ports(w)->PortMenuItem(n)->isEnabled(), n == 1);
    }
    QCOMPARE(ports(w)->PortMenuItem(1)->objectName(), QStringLiteral("Com11"));
    QCOMPARE(ports(w)->PortMenuItem(8)->text(), QStringLiteral("Com8"));
    line(w)->Send('R'); // closed: dropped silently
    QTest::qWait(20);
    QCOMPARE(pty.received(), QByteArray());
}

// Two kinds of item are covered. Choosing 1, 2 or 3 moves one mark among them, while item 6 gets a
// mark of its own that no later choice here takes away. Triggering 2, 6, 6 and 1 therefore ends
// with items 1 and 6 marked.
void TestSerialLink::portMenuMarks() {
    Sandbox dir;
    PtyPair pty;
    ScriptedPrompts prompts;
    Prompts::install(&prompts);
    // All three numbers lead to the same terminal, since this test looks at marks, port number and
    // stored choice, not at data.
    auto w = windowfixture::makeWindow(
        dir, QStringLiteral("1"), {{1, pty.portPath()}, {2, pty.portPath()}, {6, pty.portPath()}});
    Prompts::install(nullptr);
    auto marks = [&] {
        QString s;
        for (int n = 1; n <= 8; ++n)
            s += ports(w)->PortMenuItem(n)->isChecked() ? QLatin1Char('x') : QLatin1Char('.');
        return s;
    };
    QCOMPARE(marks(), QStringLiteral("x......."));
    ports(w)->PortMenuItem(2)->trigger();
    QCOMPARE(marks(), QStringLiteral(".x......"));
    ports(w)->PortMenuItem(6)->trigger(); // plain item: the radio mark stays
    QCOMPARE(marks(), QStringLiteral(".x...x.."));
    ports(w)->PortMenuItem(6)->trigger(); // clicking a marked plain item keeps its mark
    QCOMPARE(marks(), QStringLiteral(".x...x.."));
    ports(w)->PortMenuItem(1)->trigger();
    QCOMPARE(marks(), QStringLiteral("x....x.."));
    QVERIFY(line(w)->Link()->Active());
    QCOMPARE(line(w)->Link()->PortNum(), 1);
    SettingsStore store;
    store.OpenKey(SettingsStore::MainKey, false);
    QCOMPARE(store.ReadString(QStringLiteral("Com_Port")), QStringLiteral("1"));

    // A port that cannot be opened: the error ends the command after the choice was stored.
    QVERIFY_THROWS_EXCEPTION(KorvexError, ports(w)->ComClick(3));
    // The failed choice is not rolled back: the mark has left item 1 for item 3, and port 1 is no
    // longer open either.
    QCOMPARE(marks(), QStringLiteral("..x..x.."));
    QCOMPARE(store.ReadString(QStringLiteral("Com_Port")), QStringLiteral("3"));
    QVERIFY(!line(w)->Link()->Active());
}

void TestSerialLink::windowWithSimulator() {
    QProcess devsim;
    devsim.start(QStringLiteral(KORVEX_APP_DIR "/devsim"),
                 {QStringLiteral("--utest"), QStringLiteral("0.60")});
    QVERIFY(devsim.waitForStarted());
    // The first line of output is the path of the simulated port, so waiting for it also makes
    // sure the path is known before the window is built.
    QVERIFY(devsim.waitForReadyRead(5000));
    const QString simPath = QString::fromLocal8Bit(devsim.readLine()).trimmed();

    Sandbox dir;
    ScriptedPrompts prompts;
    Prompts::install(&prompts);
    auto w = windowfixture::makeWindow(dir, QStringLiteral("1"), {{1, simPath}});
    Prompts::install(nullptr);
    QVERIFY(line(w)->Link()->Active());
    line(w)->Send('B');
    QTRY_COMPARE(statusPanels(w)->panelText(0), QStringLiteral("   Device in KORVEX mode"));
    QCOMPARE(runState(w).DeviceMode, QLatin1Char('2'));
    // The sweep and the standby frames follow, one frame per notification.
    const quint64 before = line(w)->Link()->NotificationCount();
    // Measured from a snapshot taken after the mode report, so only later traffic counts towards
    // the five.
    QTRY_VERIFY(line(w)->Link()->NotificationCount() >= before + 5);

    line(w)->SetLinkMarker(QStringLiteral("10"));
    devsim.write("unplug\n"); // the cable is pulled
    QTRY_COMPARE(runState(w).LinkMarker, QStringLiteral("1"));
    QCOMPARE(label(w, "Label3")->text(), QStringLiteral("1"));
    QVERIFY(!line(w)->Link()->Active());
    // The process may already have ended by itself, and waitForFinished returns false for one that
    // is not running, so the state is asked first.
    QVERIFY(devsim.state() == QProcess::NotRunning || devsim.waitForFinished(5000));
}

namespace {
// The three leading spaces are part of the panel text, and the comparisons are exact.
const QString kNoConnection = QStringLiteral("   No connection with the device");
const QString kKorvexMode = QStringLiteral("   Device in KORVEX mode");

// Opens the "Port selection" submenu as a click on it does, and closes it again.
void openPortMenu(QMainWindow& w) {
    // popup() emits aboutToShow like a click but returns at once, where exec() would block until
    // the menu closes.
    menu(&w, "N10")->popup(QPoint(0, 0));
    menu(&w, "N10")->hide();
}
} // namespace

void TestSerialLink::statusBarSaysNoConnectionWhenPortCloses_data() {
    QTest::addColumn<bool>("cablePulled");
    QTest::newRow("cable pulled") << true;
    QTest::newRow("closed by the program") << false;
}

void TestSerialLink::statusBarSaysNoConnectionWhenPortCloses() {
    QFETCH(bool, cablePulled);
    Sandbox dir;
    PtyPair pty;
    ScriptedPrompts prompts;
    Prompts::install(&prompts);
    auto w = windowfixture::makeWindow(dir, QStringLiteral("1"), {{1, pty.portPath()}});
    Prompts::install(nullptr);
    pty.send("R2");
    QTRY_COMPARE(statusPanels(w)->panelText(0), kKorvexMode);
    // Two routes to the same end: the far end hangs up, which the link may notice only once events
    // are processed, or the program closes the port itself. The wait that follows serves the
    // first.
    if (cablePulled)
        pty.hangUp();
    else
        line(w)->Close();
    QTRY_VERIFY(!line(w)->Link()->Active());
    // As soon as the port is closed, not at the next page change.
    QCOMPARE(statusPanels(w)->panelText(0), kNoConnection);
}

void TestSerialLink::deviceBackAndChosenFromMenu() {
    Sandbox dir;
    // Held by pointer so that the pair can be destroyed in the middle of the test, which stands
    // for pulling the cable.
    auto pty = std::make_unique<PtyPair>();
    QVERIFY(dir.plugIn(1, pty->portPath()));
    ScriptedPrompts prompts;
    Prompts::install(&prompts);
    // The port table is empty; COM1 is found through the sandbox, where plugIn has put it.
    auto w = windowfixture::makeWindow(dir, QStringLiteral("1"), {});
    Prompts::install(nullptr);
    QVERIFY(line(w)->Link()->Active());
    pty->send("R2");
    QTRY_COMPARE(statusPanels(w)->panelText(0), kKorvexMode);

    pty.reset(); // the cable is pulled
    QTRY_COMPARE(statusPanels(w)->panelText(0), kNoConnection);

    // A new pair can have another path, so number 1 has to be plugged in anew.
    PtyPair back; // and plugged in again
    QVERIFY(dir.plugIn(1, back.portPath()));
    openPortMenu(*w);
    ports(w)->PortMenuItem(1)->trigger();
    QVERIFY(line(w)->Link()->Active());
    // Choosing the port asks the device for its mode; its report puts the status bar right.
    QTRY_COMPARE(back.received(), QByteArray("R"));
    back.send("R0");
    QTRY_COMPARE(statusPanels(w)->panelText(0), QStringLiteral("   Device in terapy mode"));
}

// Availability is read when the window is made and again when the menu opens, not in between.
// Starting from COM1 and COM2, plugging in 3 and removing 2 leaves "xx......" until the menu
// opens, and only then gives "x.x.....".
void TestSerialLink::portMenuRescansWhenOpened() {
    Sandbox dir;
    PtyPair one, two, three;
    QVERIFY(dir.plugIn(1, one.portPath()));
    QVERIFY(dir.plugIn(2, two.portPath()));
    ScriptedPrompts prompts;
    Prompts::install(&prompts);
    auto w = windowfixture::makeWindow(dir, QStringLiteral("1"), {});
    Prompts::install(nullptr);
    auto enabled = [&] {
        QString s;
        for (int n = 1; n <= 8; ++n)
            s += ports(w)->PortMenuItem(n)->isEnabled() ? QLatin1Char('x') : QLatin1Char('.');
        return s;
    };
    QCOMPARE(enabled(), QStringLiteral("xx......"));
    QVERIFY(line(w)->Link()->Active());

    // COM3 appears, COM2 goes away; COM1 stays the program's open port.
    QVERIFY(dir.plugIn(3, three.portPath()));
    dir.unplug(2);
    QCOMPARE(enabled(), QStringLiteral("xx......")); // nothing changes until the menu opens
    openPortMenu(*w);
    QCOMPARE(enabled(), QStringLiteral("x.x....."));
    QVERIFY(line(w)->Link()->Active());
    // The rescan touches the items only; the link keeps its port.
    QCOMPARE(line(w)->Link()->PortNum(), 1);

    // This works only after the rescan, because trigger() does nothing on a disabled action.
    ports(w)->PortMenuItem(3)->trigger();
    QVERIFY(line(w)->Link()->Active());
    QCOMPARE(line(w)->Link()->PortNum(), 3);
    QVERIFY(ports(w)->PortMenuItem(3)->isChecked());
    QTRY_COMPARE(three.received(), QByteArray("R"));
}

void TestSerialLink::sandboxKeepsMachinePortsOut() {
    const QString cwd = QDir::currentPath();
    // Kept apart from the value, because qgetenv gives an empty array for an unset variable as
    // well as for an empty one.
    const bool hadFolder = qEnvironmentVariableIsSet(portmap::FolderVariable);
    const QByteArray folder = qgetenv(portmap::FolderVariable);
    // Declared outside the block, as the path is still needed once the sandbox is gone.
    QString sandboxPath;
    {
        // The inner block ends the sandbox's life before the test does, so that what its
        // destructor restores and removes can be checked afterwards.
        Sandbox box;
        sandboxPath = box.path();
        box.enter();
        // This setting applies to the whole program, so it is set again before the block ends.
        SettingsStore::setDefaultFile(box.filePath(QStringLiteral("settings.ini")));
        // Every number maps into the sandbox, here and in the programs a test starts.
        for (int n = 1; n <= 8; ++n)
            QCOMPARE(portmap::devicePath(n), box.portPath(n));
        // Reads the environment that a started program inherits; the prefix is compared because
        // the folder may lie below the sandbox's own path.
        QVERIFY(QProcessEnvironment::systemEnvironment()
                    .value(QLatin1String(portmap::FolderVariable))
                    .startsWith(box.path()));
        // A plugged-in port opens the device it stands for.
        PtyPair pty;
        QVERIFY(box.plugIn(4, pty.portPath()));
        SerialLink link;
        // Only the number is given, so the link has to find the device through the mapping.
        link.SetPortNum(4);
        link.Open();
        link.WriteChar('R');
        QTRY_COMPARE(pty.received(), QByteArray("R"));
        link.Close();
        SettingsStore::setDefaultFile(QString());
    }
    // Gone: the working folder and the mapping are what they were.
    QCOMPARE(QDir::currentPath(), cwd);
    QCOMPARE(qEnvironmentVariableIsSet(portmap::FolderVariable), hadFolder);
    QCOMPARE(qgetenv(portmap::FolderVariable), folder);
    QVERIFY(!QDir(sandboxPath).exists());
}

// Supplies main() with the application object whose event loop delivers the notifications. The moc
// output is included after it because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestSerialLink)
#include "tst_seriallink.moc"
