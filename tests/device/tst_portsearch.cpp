// Port search: the receiver's own rules, and the whole search against the device simulator on
// COM3 with a silent port on COM1 and every other number missing.
#include "device/porttest.h"
#include "device/porttestreceiver.h"
#include "device/seriallink.h"
#include "portsearchsupport.h"
#include "ptypair.h"
#include "shell/prompts.h"
#include "shell/settingswindow.h"
#include "windowfixture.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

using portsearchtest::menuMarks;
using portsearchtest::Watcher;

namespace {
// An input queue in memory. A read with nothing waiting is counted: on a real port it waits
// out the read time-out (a quarter of a second) before it gives up.
class QueueSource : public ByteSource {
public:
    QByteArray bytes;
    int emptyReads = 0;
    int BytesWaiting() override { return int(bytes.size()); }
    bool ReadChar(char& c) override {
        if (bytes.isEmpty()) {
            ++emptyReads;
            return false;
        }
        c = bytes.front();
        bytes.remove(0, 1);
        return true;
    }
};
// WCAG contrast ratio of two colours (1 to 21; 4.5 is the least for normal text).
double contrast(const QColor& a, const QColor& b) {
    auto luminance = [](const QColor& c) {
        auto channel = [](double v) {
            return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) +
               0.0722 * channel(c.blueF());
    };
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

} // namespace

class TestPortSearch : public QObject {
    Q_OBJECT
private slots:
    void receiverRules_data();
    void receiverRules();
    void receiverKeepsStateAcrossPorts();
    void receiverSheds_floods();
    void receiverNoticesModeReport_data();
    void receiverNoticesModeReport();
    void searchFindsStreamingSimulator();
    void searchFindsSimulatorOnCom3();
    void settingsWindowPages();
    void searchWithoutDevice_data();
    void searchWithoutDevice();
    void errorMidSearchRestoresState_data();
    void errorMidSearchRestoresState();
};

void TestPortSearch::receiverRules_data() {
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("frameBytes"); // after one tick
    QTest::addColumn<QByteArray>("left");       // still queued after it
    QTest::addColumn<bool>("inFrame");
    QTest::newRow("mode report R2")
        << QByteArray("R2") << QByteArray("R2") << QByteArray() << false;
    QTest::newRow("R5 kept for the search")
        << QByteArray("R5") << QByteArray("R5") << QByteArray() << false;
    QTest::newRow("A and P are two-byte headers")
        << QByteArray("xP1") << QByteArray("P1") << QByteArray() << false;
    QTest::newRow("zero while scanning ends the tick")
        << QByteArray("\x00R2", 3) << QByteArray("old") << QByteArray("R2") << false;
    QTest::newRow("zero inside a frame stored as is")
        << QByteArray::fromHex("eb1200f5") << QByteArray::fromHex("eb1200f5") << QByteArray()
        << false;
    QTest::newRow("incomplete frame empties FrameBytes")
        << QByteArray::fromHex("eb12") << QByteArray() << QByteArray() << true;
    // Byte 3 with high nibble B keeps validation on: the trailing byte is checked against
    // the sum; unequal, it is dropped and the rest waits for the next tick.
    QTest::newRow("unequal trailing byte ends the tick")
        << QByteArray::fromHex("eb1200b50152") << QByteArray::fromHex("eb1200b5")
        << QByteArray::fromHex("52") << true;
    QTest::newRow("equal trailing byte is kept")
        << QByteArray::fromHex("eb1200b5b2") << QByteArray::fromHex("eb1200b5b2") << QByteArray()
        << false;
}

void TestPortSearch::receiverRules() {
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, frameBytes);
    QFETCH(QByteArray, left);
    QFETCH(bool, inFrame);
    PortTestReceiver r;
    QueueSource q;
    q.bytes = input;
    FrameBuffer fb(QByteArray("old"));
    r.tick(q, {}, fb);
    QCOMPARE(fb.toByteArray().toHex(), frameBytes.toHex());
    QCOMPARE(q.bytes.toHex(), left.toHex());
    QCOMPARE(r.InFrame, inFrame);
}

void TestPortSearch::receiverKeepsStateAcrossPorts() {
    // A frame started on one port and a mode report on the next: emptying FrameBytes between
    // the probes does not reset the receiver, so the report is taken as frame bytes.
    PortTestReceiver r;
    QueueSource q;
    FrameBuffer fb;
    q.bytes = QByteArray::fromHex("eb1200");
    r.tick(q, {}, fb);
    fb.clear();
    q.bytes = QByteArray("R2");
    r.tick(q, {}, fb);
    // "R" became byte 3 of the old frame and "2" its trailing byte, unequal to the sum and
    // dropped: the search sees a lone "R", no mode report.
    QCOMPARE(fb.toByteArray(), QByteArray("R"));
    QCOMPARE(r.Pos, 4);
}

// A backlog is dropped without ever waiting for bytes that are not there: a port whose
// device streamed while it was closed holds thousands of bytes, and a read after each purge
// would wait a quarter of a second per byte.
void TestPortSearch::receiverSheds_floods() {
    PortTestReceiver r;
    QueueSource q;
    q.bytes = QByteArray(4095, 'R');
    FrameBuffer fb(QByteArray("keep"));
    r.tick(
        q, [&] { q.bytes.clear(); }, fb);
    QCOMPARE(q.emptyReads, 0);
    QVERIFY(q.bytes.isEmpty());
    QCOMPARE(fb.toByteArray(), QByteArray("keep"));
    QVERIFY(!r.InFrame);
}

void TestPortSearch::receiverNoticesModeReport_data() {
    QTest::addColumn<QByteArray>("input"); // arrives at once
    QTest::addColumn<char>("report");      // ModeReport once everything is read
    const QByteArray standby = QByteArray::fromHex("e80000f0");
    const QByteArray reading = QByteArray::fromHex("eb5232f5"); // 52.x uA: digits "R2"
    QTest::newRow("report alone") << QByteArray("R2") << '2';
    QTest::newRow("report followed by a standby frame") << QByteArray("R2") + standby << '2';
    QTest::newRow("report between point currents")
        << QByteArray::fromHex("eb0900f5") + "R0" + QByteArray::fromHex("eb0900f5") << '0';
    QTest::newRow("report in a backlog") << standby.repeated(6) + "R2" + standby.repeated(6) << '2';
    QTest::newRow("mode 7 is no report") << QByteArray("R7") << char(0);
    QTest::newRow("digits of a reading are no report") << reading << char(0);
    QTest::newRow("digits of readings in a backlog") << reading.repeated(8) << char(0);
}

// The search asks for the mode and looks 400 ms later; a device that streams has sent
// further frames meanwhile. The report is noticed wherever it came.
void TestPortSearch::receiverNoticesModeReport() {
    QFETCH(QByteArray, input);
    QFETCH(char, report);
    PortTestReceiver r;
    QueueSource q;
    q.bytes = input;
    FrameBuffer fb;
    for (int tick = 0; tick < 50 && !q.bytes.isEmpty(); ++tick)
        r.tick(
            q, [&] { q.bytes.clear(); }, fb);
    QVERIFY(q.bytes.isEmpty());
    QCOMPARE(r.ModeReport, report);
    QCOMPARE(q.emptyReads, 0);
}

void TestPortSearch::searchFindsSimulatorOnCom3() {
    QProcess devsim;
    devsim.start(QStringLiteral(KORVEX_APP_DIR "/devsim"), {});
    QVERIFY(devsim.waitForStarted());
    QVERIFY(devsim.waitForReadyRead(5000));
    const QString simPath = QString::fromLocal8Bit(devsim.readLine()).trimmed();
    QVERIFY(simPath.startsWith(QStringLiteral("/dev/")));

    Sandbox dir;
    PtyPair silent; // COM1: a port where nothing answers
    ScriptedPrompts prompts;
    Prompts::install(&prompts);
    auto w =
        windowfixture::makeWindow(dir, QStringLiteral("1"), {{1, silent.portPath()}, {3, simPath}});
    QVERIFY(line(w)->Link()->Active());
    TForm6 settings(w.get());
    TFInform portTest(w.get());
    settings.setPortTest(&portTest);

    QStringList linesAtReport;
    QList<QColor> coloursAtReport;
    prompts.onMessage = [&](const Prompts::Message& m) {
        if (!m.text.startsWith(QStringLiteral("Found"))) return;
        for (QLabel* l : portTest.PortLines) {
            linesAtReport << l->text();
            coloursAtReport << l->palette().color(QPalette::WindowText);
        }
    };
    settings.Button2Click(); // runs the whole search; returns when the window has closed
    Prompts::install(nullptr);

    QStringList texts;
    for (const auto& m : prompts.messages)
        texts << m.text;
    QCOMPARE(texts.size(), 2);
    QCOMPARE(texts[0], QStringLiteral("Check connection of device to the computer.\nThe device "
                                      "must be turned on.\nTo commence verification, press the "
                                      "button"));
    QCOMPARE(texts[1], QStringLiteral("Found in your computer :\n\rAvailable ports - 2 \n\rDevice "
                                      "Connected to => COM_3 \n\rPerform necessary settings in "
                                      "the program.\n\r"));
    QCOMPARE(prompts.messages[1].caption, QStringLiteral("Attention"));
    QCOMPARE(linesAtReport, (QStringList{">COM1 - Available", ">COM2", "Connection to  => COM3",
                                         ">COM4", ">COM5", ">COM6", ">COM7", ">COM8"}));
    QCOMPARE(coloursAtReport[0], QColor(Qt::black));
    for (int n : {2, 4, 5, 6, 7, 8})
        QCOMPARE(coloursAtReport[n - 1], QColor(Qt::gray));
    QCOMPARE(portTest.FoundPort, 3);

    // The found port is the program's port now, and the device answers on it.
    QVERIFY(portTest.isHidden());
    for (int n = 1; n <= 8; ++n) {
        QCOMPARE(ports(w)->PortMenuItem(n)->isChecked(), n == 3);
        QCOMPARE(ports(w)->PortMenuItem(n)->isEnabled(), n == 1 || n == 3);
    }
    QVERIFY(line(w)->Link()->Active());
    QCOMPARE(line(w)->Link()->PortNum(), 3);
    runState(w).DeviceMode = QLatin1Char('9');
    line(w)->Send('R');
    QTRY_COMPARE(runState(w).DeviceMode, QLatin1Char('0'));
    QCOMPARE(statusPanels(w)->panelText(0), QStringLiteral("   Device in terapy mode"));

    line(w)->Close();
    devsim.write("quit\n");
    QVERIFY(devsim.state() == QProcess::NotRunning || devsim.waitForFinished(5000));
}

// devsim sends point currents all along, also while the search has its port closed: the
// port holds a full backlog when it is opened, and frames keep coming after the mode report.
// The search gets through it and names the device's port.
void TestPortSearch::searchFindsStreamingSimulator() {
    QProcess devsim;
    devsim.start(QStringLiteral(KORVEX_APP_DIR "/devsim"), {});
    QVERIFY(devsim.waitForStarted());
    QVERIFY(devsim.waitForReadyRead(5000));
    const QString simPath = QString::fromLocal8Bit(devsim.readLine()).trimmed();
    QVERIFY(simPath.startsWith(QStringLiteral("/dev/")));
    devsim.write("touch 9.5 100000 0.2\n");

    Sandbox dir;
    ScriptedPrompts prompts;
    Prompts::install(&prompts);
    auto w = windowfixture::makeWindow(dir, QStringLiteral("1"), {{2, simPath}});
    TForm6 settings(w.get());
    TFInform portTest(w.get());
    settings.setPortTest(&portTest);
    // Let the backlog build up before the search opens the port.
    QTest::qWait(600);
    settings.Button2Click(); // returns when the window has closed
    Prompts::install(nullptr);

    QStringList texts;
    for (const auto& m : prompts.messages)
        texts << m.text;
    QVERIFY(texts.size() >= 2);
    QCOMPARE(texts.last(),
             QStringLiteral("Found in your computer :\n\rAvailable ports - 1 \n\rDevice "
                            "Connected to => COM_2 \n\rPerform necessary settings "
                            "in the program.\n\r"));
    QCOMPARE(portTest.FoundPort, 2);
    QVERIFY(line(w)->Link()->Active());
    QCOMPARE(line(w)->Link()->PortNum(), 2);

    line(w)->Close();
    devsim.write("quit\n");
    QVERIFY(devsim.state() == QProcess::NotRunning || devsim.waitForFinished(5000));
}

void TestPortSearch::settingsWindowPages() {
    Sandbox dir;
    PtyPair pty;
    ScriptedPrompts prompts;
    Prompts::install(&prompts);
    auto w = windowfixture::makeWindow(dir, QStringLiteral("1"), {{1, pty.portPath()}});
    Prompts::install(nullptr);
    TForm6 settings(w.get());
    QCOMPARE(settings.windowTitle(), QStringLiteral("Settings"));
    QVERIFY(settings.windowFlags().testFlag(Qt::Tool));
    QCOMPARE(settings.PageControl1->tabText(0), QStringLiteral("Port identification"));
    QCOMPARE(settings.Memo1->toPlainText().split(QLatin1Char('\n')),
             (QStringList{"Test of connection between ", "the devive and the computer. ",
                          "Turn on the device and", "press Search"}));
    QVERIFY(settings.Memo1->isReadOnly());
    QCOMPARE(settings.Button2->text(), QStringLiteral("Search"));
    QCOMPARE(settings.Button3->text(), QStringLiteral("Cancel"));

    // The port names page shows the mapping; what is typed, pseudo-terminals too, is stored
    // by OK and dropped by Cancel.
    settings.show();
    QCOMPARE(settings.PortPaths[0]->currentText(), pty.portPath());
    QCOMPARE(portmap::devicePath(2), dir.portPath(2));
    QCOMPARE(settings.PortNamesOk->text(), QStringLiteral("OK"));
    QCOMPARE(settings.PortNamesCancel->text(), QStringLiteral("Cancel"));
    settings.PortPaths[1]->setEditText(QStringLiteral("/dev/pts/99"));
    QCOMPARE(portmap::devicePath(2), dir.portPath(2));
    settings.PortNamesCancel->click();
    QVERIFY(settings.isHidden());
    QCOMPARE(portmap::devicePath(2), dir.portPath(2));

    settings.show(); // shows the stored names again
    QCOMPARE(settings.PortPaths[1]->currentText(), dir.portPath(2));
    settings.PortPaths[1]->setEditText(QStringLiteral("/dev/pts/99"));
    settings.PortNamesOk->click();
    QVERIFY(settings.isHidden());
    QCOMPARE(portmap::devicePath(2), QStringLiteral("/dev/pts/99"));
    QCOMPARE(portmap::devicePath(1), pty.portPath());

    settings.show();
    settings.PortPaths[1]->setEditText(QString()); // empty: the default again
    settings.PortNamesOk->click();
    QCOMPARE(portmap::devicePath(2), portmap::defaultPath(2));
    settings.show();
    settings.Button3Click();
    QVERIFY(settings.isHidden());
}

void TestPortSearch::searchWithoutDevice_data() {
    QTest::addColumn<bool>("silentPort"); // COM1 is there, but nothing answers on it
    QTest::addColumn<QString>("report");
    QTest::addColumn<QString>("enabledAfter");
    QTest::newRow("Device not found")
        << true
        << QStringLiteral(
               "Found in your computer :\n\rAvailable ports - 1 \n\rDevice not found\n\r")
        << QStringLiteral("x.......");
    QTest::newRow("No Available port")
        << false << QStringLiteral("No Available port in you computer\n\r")
        << QStringLiteral("........");
}

void TestPortSearch::searchWithoutDevice() {
    QFETCH(bool, silentPort);
    QFETCH(QString, report);
    QFETCH(QString, enabledAfter);
    Sandbox dir;
    PtyPair silent;
    if (silentPort) QVERIFY(dir.plugIn(1, silent.portPath()));
    ScriptedPrompts prompts;
    Prompts::install(&prompts);
    auto w = windowfixture::makeWindow(dir, QStringLiteral("1"), {});
    prompts.messages.clear();
    TForm6 settings(w.get());
    TFInform portTest(w.get());
    settings.setPortTest(&portTest);

    // The window as it is shown: a tool window with a caption and no title-bar buttons, wide
    // enough for its caption, and the ports not tried yet readable on its background.
    const Qt::WindowFlags flags = portTest.windowFlags();
    QCOMPARE(flags & Qt::WindowType_Mask, Qt::Tool);
    QVERIFY(flags.testFlag(Qt::WindowTitleHint));
    for (Qt::WindowType button : {Qt::WindowMinimizeButtonHint, Qt::WindowMaximizeButtonHint,
                                  Qt::WindowCloseButtonHint, Qt::WindowSystemMenuHint})
        QVERIFY(!flags.testFlag(button));
    QFont captionFont = portTest.font();
    captionFont.setBold(true);
    QVERIFY(QFontMetrics(captionFont).horizontalAdvance(portTest.windowTitle()) + 60 <=
            portTest.width());
    double untriedContrast = 0;
    prompts.onMessage = [&](const Prompts::Message& m) {
        if (!m.text.startsWith(QStringLiteral("Check connection"))) return;
        untriedContrast = 21;
        for (QLabel* l : portTest.PortLines)
            untriedContrast =
                std::min(untriedContrast, contrast(l->palette().color(QPalette::WindowText),
                                                   portTest.palette().color(QPalette::Window)));
    };

    // A close request of the window manager half-way is refused: the search goes on.
    bool stayedUp = false;
    Watcher closer([&] {
        if (portTest.Label1->text() != QStringLiteral("Device search")) return false;
        portTest.close();
        stayedUp = portTest.isVisible();
        return true;
    });
    settings.Button2Click(); // returns when the window has closed
    Prompts::install(nullptr);

    QVERIFY(untriedContrast >= 4.5);
    QVERIFY(stayedUp);
    QVERIFY(portTest.isHidden());
    QStringList texts;
    for (const auto& m : prompts.messages)
        texts << m.text;
    QCOMPARE(texts.size(), 2); // the warning before, the report once
    QCOMPARE(texts[1], report);
    // No port is selected, the main port stays closed.
    QCOMPARE(menuMarks(*w, &QAction::isChecked), QStringLiteral("........"));
    QCOMPARE(menuMarks(*w, &QAction::isEnabled), enabledAfter);
    QVERIFY(!line(w)->Link()->Active());
    QCOMPARE(portTest.FoundPort, 0);
}

void TestPortSearch::errorMidSearchRestoresState_data() {
    QTest::addColumn<QString>("phase");    // the heading while the line breaks down
    QTest::addColumn<bool>("afterAsking"); // once the port was asked for its mode
    QTest::addColumn<QString>("error");    // how the message starts
    // While the 2000 bytes go out: the write fails, or the receiving timer notices first.
    QTest::newRow("port test") << QStringLiteral("Port test") << false
                               << QStringLiteral("Communication error ");
    // While the search waits for the answer, only the receiving timer reads the port.
    QTest::newRow("device search, in the receiving timer")
        << QStringLiteral("Device search") << true
        << QStringLiteral("Communication error 18 "); // reading the port status failed
}

void TestPortSearch::errorMidSearchRestoresState() {
    QFETCH(QString, phase);
    QFETCH(bool, afterAsking);
    QFETCH(QString, error);
    Sandbox dir;
    PtyPair failing, mainPort, other;
    QVERIFY(dir.plugIn(1, failing.portPath()));
    QVERIFY(dir.plugIn(2, mainPort.portPath()));
    QVERIFY(dir.plugIn(5, other.portPath()));
    ScriptedPrompts prompts;
    Prompts::install(&prompts);
    auto w = windowfixture::makeWindow(dir, QStringLiteral("5"), {});
    ports(w)->ComClick(2); // Com5 keeps its mark: a plain item
    prompts.messages.clear();
    const QString marksBefore = menuMarks(*w, &QAction::isChecked);
    const QString enabledBefore = menuMarks(*w, &QAction::isEnabled);
    QCOMPARE(marksBefore, QStringLiteral(".x..x..."));
    QCOMPARE(enabledBefore, QStringLiteral("xx..x..."));
    QVERIFY(line(w)->Link()->Active());

    TForm6 settings(w.get());
    TFInform portTest(w.get());
    settings.setPortTest(&portTest);
    bool pulled = false;
    Watcher breaker([&] {
        if (portTest.Label1->text() != phase || !portTest.CommPort ||
            !portTest.CommPort->Active() || portTest.CommPort->PortNum() != 1)
            return false;
        if (afterAsking && !failing.received().endsWith('R')) return false;
        mainPort.clearReceived(); // what the search itself sent there
        failing.hangUp();         // the cable of COM1 is pulled
        pulled = true;
        return true;
    });
    settings.Button2Click(); // returns when the window has closed
    Prompts::install(nullptr);

    QVERIFY(pulled);
    QVERIFY(portTest.isHidden());
    QStringList texts;
    for (const auto& m : prompts.messages)
        texts << m.text;
    QCOMPARE(texts.size(), 2); // the warning before, then the error once, and no report
    QCOMPARE(prompts.messages[1].kind, Prompts::Kind::Error);
    QVERIFY2(texts[1].startsWith(error), qPrintable(texts[1]));

    // Everything as before the search: marks, enabled items, the main port open on COM2 and
    // asked for the device's mode again.
    QCOMPARE(menuMarks(*w, &QAction::isChecked), marksBefore);
    QCOMPARE(menuMarks(*w, &QAction::isEnabled), enabledBefore);
    QVERIFY(line(w)->Link()->Active());
    QCOMPARE(line(w)->Link()->PortNum(), 2);
    QTRY_COMPARE(mainPort.received(), QByteArray("R"));
    SettingsStore store;
    store.OpenKey(SettingsStore::MainKey, false);
    QCOMPARE(store.ReadString(QStringLiteral("Com_Port")), QStringLiteral("2"));
}

QTEST_MAIN(TestPortSearch)
#include "tst_portsearch.moc"
