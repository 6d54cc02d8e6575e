// The whole port search against simulated devices in the test's own process, on the virtual
// clock: the same ports, reports and outcomes as the search against devsim and pseudo-terminals
// (tst_portsearch), without the seconds of waiting. Every port number the table leaves out is
// missing; the main window's own link is a simulated device as well.
#include "base/virtualtime.h"
#include "device/commport.h"
#include "device/porttest.h"
#include "device/simulateddevicelink.h"
#include "portsearchsupport.h"
#include "shell/prompts.h"
#include "shell/settingswindow.h"
#include "support/clockdriver.h"
#include "windowfixture.h"

#include <QAction>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cerrno>
#include <functional>
#include <map>

using portsearchtest::menuMarks;
using portsearchtest::Watcher;

namespace {

// A simulated port whose line can break down the way a raw port's does when the cable is
// pulled: the port stays open, and status reads and writes fail with the raw port's errors.
class BreakableLink : public SimulatedDeviceLink {
public:
    using SimulatedDeviceLink::SimulatedDeviceLink;
    bool broken = false;

    int BytesWaiting() override {
        if (broken && Active()) throw ECommError(ECommError::StatusFailed, EIO);
        return SimulatedDeviceLink::BytesWaiting();
    }
    void WriteChar(char c) override {
        if (broken && Active()) throw ECommError(ECommError::WriteFailed, EIO);
        SimulatedDeviceLink::WriteChar(c);
    }
};

// The ports of a simulated computer: "d" a device that answers, "b" one that sends standby
// frames all along, "t" one that sends the currents of a touched point all along, "s" a port
// where nothing answers, anything else no port; one character per number from COM1.
class SimulatedPorts {
public:
    explicit SimulatedPorts(const QString& layout) {
        for (int n = 1; n <= layout.size() && n <= 8; ++n) {
            const QChar kind = layout[n - 1];
            if (!QStringLiteral("dsbt").contains(kind)) continue;
            auto link = std::make_unique<BreakableLink>();
            link->SetDevicePort(n);
            if (kind == QLatin1Char('s')) link->Command(QStringLiteral("silent"));
            // Frames 10 ms apart, several of them within the 400 ms the search waits.
            if (kind == QLatin1Char('b')) link->Command(QStringLiteral("standby"));
            if (kind == QLatin1Char('t')) link->Command(QStringLiteral("touch 9.5 100000 0.2"));
            m_links[n] = std::move(link);
        }
    }
    BreakableLink* port(int n) const {
        const auto it = m_links.find(n);
        return it == m_links.end() ? nullptr : it->second.get();
    }
    PortLinkSource source() const {
        return [this](int n) -> DeviceLink* { return port(n); };
    }

private:
    std::map<int, std::unique_ptr<BreakableLink>> m_links;
};

// The main window on the virtual clock, its link a simulated device that answers on any number.
struct VirtualSetup {
    VirtualTime time;
    TimeServiceScope scope{time};
    ClockDriver driver{time, 10};
    Sandbox dir;
    ScriptedPrompts prompts;
    SimulatedDeviceLink* mainLink = nullptr;
    windowfixture::Window w;

    explicit VirtualSetup(const QString& comPort) {
        Prompts::install(&prompts);
        w = windowfixture::makeWindow(dir, comPort, {}, [this](QObject* parent) {
            mainLink = new SimulatedDeviceLink({}, parent);
            return mainLink;
        });
        prompts.messages.clear();
    }
    ~VirtualSetup() {
        Prompts::install(nullptr);
        w.reset();
    }
    QStringList texts() const {
        QStringList t;
        for (const auto& m : prompts.messages)
            t << m.text;
        return t;
    }
};

} // namespace

class TestPortSearchVirtual : public QObject {
    Q_OBJECT
private slots:
    void search_data();
    void search();
    void errorMidSearchRestoresState_data();
    void errorMidSearchRestoresState();
    void cancelRestoresState_data();
    void cancelRestoresState();
};

void TestPortSearchVirtual::search_data() {
    QTest::addColumn<QString>("layout");
    QTest::addColumn<QString>("report");
    QTest::addColumn<QStringList>("lines"); // the port lines when the report is shown
    QTest::addColumn<QString>("greyLines"); // lines shown grey (not available)
    QTest::addColumn<QString>("enabledAfter");
    QTest::addColumn<int>("foundPort");
    QTest::newRow("Device connected to COM_3")
        << QStringLiteral("s.d.....")
        << QStringLiteral("Found in your computer :\n\rAvailable ports - 2 \n\rDevice Connected to "
                          "=> COM_3 \n\rPerform necessary settings in the program.\n\r")
        << QStringList{">COM1 - Available",
                       ">COM2",
                       "Connection to  => COM3",
                       ">COM4",
                       ">COM5",
                       ">COM6",
                       ">COM7",
                       ">COM8"}
        << QStringLiteral(".x.xxxxx") << QStringLiteral("x.x.....") << 3;
    QTest::newRow("Device not found")
        << QStringLiteral("s.......")
        << QStringLiteral(
               "Found in your computer :\n\rAvailable ports - 1 \n\rDevice not found\n\r")
        << QStringList{">COM1 - Available",
                       ">COM2",
                       ">COM3",
                       ">COM4",
                       ">COM5",
                       ">COM6",
                       ">COM7",
                       ">COM8"}
        << QStringLiteral(".xxxxxxx") << QStringLiteral("x.......") << 0;
    QTest::newRow("No Available port")
        << QStringLiteral("........") << QStringLiteral("No Available port in you computer\n\r")
        << QStringList{">COM1", ">COM2", ">COM3", ">COM4", ">COM5", ">COM6", ">COM7", ">COM8"}
        << QStringLiteral("xxxxxxxx") << QStringLiteral("........") << 0;
    // A device that reports a mode the main decoder does not know is still found.
    QTest::newRow("device on COM8 in mode 5")
        << QStringLiteral(".......d")
        << QStringLiteral("Found in your computer :\n\rAvailable ports - 1 \n\rDevice Connected to "
                          "=> COM_8 \n\rPerform necessary settings in the program.\n\r")
        << QStringList{">COM1", ">COM2", ">COM3", ">COM4",
                       ">COM5", ">COM6", ">COM7", "Connection to  => COM8"}
        << QStringLiteral("xxxxxxx.") << QStringLiteral(".......x") << 8;
    // A device that keeps sending frames after its mode report is found all the same.
    const QStringList com3{">COM1", ">COM2", "Connection to  => COM3", ">COM4", ">COM5", ">COM6",
                           ">COM7", ">COM8"};
    const QString foundOnCom3 =
        QStringLiteral("Found in your computer :\n\rAvailable ports - 1 \n\rDevice Connected to "
                       "=> COM_3 \n\rPerform necessary settings in the program.\n\r");
    QTest::newRow("device in standby on COM3")
        << QStringLiteral("..b.....") << foundOnCom3 << com3 << QStringLiteral("xx.xxxxx")
        << QStringLiteral("..x.....") << 3;
    QTest::newRow("device sending point currents on COM3")
        << QStringLiteral("..t.....") << foundOnCom3 << com3 << QStringLiteral("xx.xxxxx")
        << QStringLiteral("..x.....") << 3;
}

void TestPortSearchVirtual::search() {
    QFETCH(QString, layout);
    QFETCH(QString, report);
    QFETCH(QStringList, lines);
    QFETCH(QString, greyLines);
    QFETCH(QString, enabledAfter);
    QFETCH(int, foundPort);

    VirtualSetup s(QStringLiteral("1"));
    SimulatedPorts ports(layout);
    if (QTest::currentDataTag() == QLatin1String("device on COM8 in mode 5"))
        ports.port(8)->Command(QStringLiteral("mode 5"));
    TForm6 settings(s.w.get());
    TFInform portTest(s.w.get(), ports.source());
    settings.setPortTest(&portTest);

    QStringList linesAtReport;
    QString greyAtReport;
    s.prompts.onMessage = [&](const Prompts::Message& m) {
        if (m.text.startsWith(QStringLiteral("Check connection"))) return;
        for (QLabel* l : portTest.PortLines) {
            linesAtReport << l->text();
            greyAtReport += l->palette().color(QPalette::WindowText) == QColor(Qt::gray)
                                ? QLatin1Char('x')
                                : QLatin1Char('.');
        }
    };
    const qint64 startMs = s.time.nowMs();
    QElapsedTimer wall;
    wall.start();
    settings.Button2Click(); // the whole search; returns when the window has closed
    qInfo("search: %lld ms on the virtual clock, %lld ms of wall time", s.time.nowMs() - startMs,
          wall.elapsed());

    const QStringList texts = s.texts();
    QCOMPARE(texts.size(), 2); // the warning before, the report once
    QCOMPARE(texts[0], QStringLiteral("Check connection of device to the computer.\nThe device "
                                      "must be turned on.\nTo commence verification, press the "
                                      "button"));
    QCOMPARE(texts[1], report);
    QCOMPARE(s.prompts.messages[1].caption, QStringLiteral("Attention"));
    QCOMPARE(linesAtReport, lines);
    QCOMPARE(greyAtReport, greyLines);
    QCOMPARE(portTest.FoundPort, foundPort);
    QVERIFY(portTest.isHidden());
    // The search ran its course on the clock: the 1 s start, the waits of every port.
    QVERIFY(s.time.nowMs() - startMs >= 1000 + 8 * 10 + 1000 + 500);

    // The found port is the program's port now and the device answers on it; without one no
    // port is selected and the main port stays closed.
    QCOMPARE(menuMarks(*s.w, &QAction::isEnabled), enabledAfter);
    for (int n = 1; n <= 8; ++n)
        QCOMPARE(::ports(s.w)->PortMenuItem(n)->isChecked(), n == foundPort);
    QCOMPARE(line(s.w)->Link()->Active(), foundPort != 0);
    if (foundPort) {
        QCOMPARE(line(s.w)->Link()->PortNum(), foundPort);
        runState(s.w).DeviceMode = QLatin1Char('9');
        line(s.w)->Send('R');
        QTRY_COMPARE(runState(s.w).DeviceMode, QLatin1Char('0'));
        QCOMPARE(statusPanels(s.w)->panelText(0), QStringLiteral("   Device in terapy mode"));
    }
    // The search leaves every port it tried closed.
    for (int n = 1; n <= 8; ++n)
        if (ports.port(n)) QVERIFY(!ports.port(n)->Active());
}

void TestPortSearchVirtual::errorMidSearchRestoresState_data() {
    QTest::addColumn<QString>("phase");    // the heading while the line breaks down
    QTest::addColumn<bool>("afterAsking"); // once the port was asked for its mode
    QTest::addColumn<QString>("error");    // how the message starts
    // While the 2000 bytes go out, the write fails (or the receiving timer notices first).
    QTest::newRow("port test") << QStringLiteral("Port test") << false
                               << QStringLiteral("Communication error ");
    // While the search waits for the answer, only the receiving timer reads the port.
    QTest::newRow("device search, in the receiving timer")
        << QStringLiteral("Device search") << true << QStringLiteral("Communication error 18 ");
}

void TestPortSearchVirtual::errorMidSearchRestoresState() {
    QFETCH(QString, phase);
    QFETCH(bool, afterAsking);
    QFETCH(QString, error);

    VirtualSetup s(QStringLiteral("5"));
    SimulatedPorts ports(QStringLiteral("ss..s..."));
    ::ports(s.w)->ComClick(2); // Com5 keeps its mark: a plain item
    s.prompts.messages.clear();
    const QString marksBefore = menuMarks(*s.w, &QAction::isChecked);
    const QString enabledBefore = menuMarks(*s.w, &QAction::isEnabled);
    QCOMPARE(marksBefore, QStringLiteral(".x..x..."));
    QVERIFY(line(s.w)->Link()->Active());

    TForm6 settings(s.w.get());
    TFInform portTest(s.w.get(), ports.source());
    settings.setPortTest(&portTest);
    BreakableLink* failing = ports.port(1);
    bool pulled = false;
    Watcher breaker([&] {
        if (portTest.Label1->text() != phase || portTest.CommPort != failing || !failing->Active())
            return false;
        if (afterAsking && !failing->Written().endsWith('R')) return false;
        s.mainLink->ClearWritten(); // what was sent there before the search
        failing->broken = true;     // the cable of COM1 is pulled
        pulled = true;
        return true;
    });
    settings.Button2Click(); // returns when the window has closed

    QVERIFY(pulled);
    QVERIFY(portTest.isHidden());
    const QStringList texts = s.texts();
    QCOMPARE(texts.size(), 2); // the warning before, then the error once, and no report
    QCOMPARE(s.prompts.messages[1].kind, Prompts::Kind::Error);
    QVERIFY2(texts[1].startsWith(error), qPrintable(texts[1]));

    // Everything as before the search: marks, enabled items, the main port open on COM2 and
    // asked for the device's mode again.
    QCOMPARE(menuMarks(*s.w, &QAction::isChecked), marksBefore);
    QCOMPARE(menuMarks(*s.w, &QAction::isEnabled), enabledBefore);
    QVERIFY(line(s.w)->Link()->Active());
    QCOMPARE(line(s.w)->Link()->PortNum(), 2);
    QCOMPARE(s.mainLink->Written(), QByteArray("R"));
    SettingsStore store;
    store.OpenKey(SettingsStore::MainKey, false);
    QCOMPARE(store.ReadString(QStringLiteral("Com_Port")), QStringLiteral("2"));
}

void TestPortSearchVirtual::cancelRestoresState_data() {
    QTest::addColumn<QString>("phase"); // the heading when the doctor cancels
    QTest::addColumn<int>("port");      // the port being tried then (0: before the first)
    QTest::addColumn<bool>("escape");   // Esc instead of the Cancel button
    QTest::newRow("before the first port") << QStringLiteral("Port test") << 0 << false;
    QTest::newRow("while the bytes go out") << QStringLiteral("Port test") << 3 << false;
    QTest::newRow("Esc while waiting for the answer")
        << QStringLiteral("Device search") << 3 << true;
}

// The doctor stops the search half-way: the window closes at once without a report or an
// error, and the port menu and the main port are as they were before the search.
void TestPortSearchVirtual::cancelRestoresState() {
    QFETCH(QString, phase);
    QFETCH(int, port);
    QFETCH(bool, escape);

    VirtualSetup s(QStringLiteral("5"));
    SimulatedPorts ports(QStringLiteral("s.b.s..."));
    ::ports(s.w)->ComClick(2);
    s.prompts.messages.clear();
    const QString marksBefore = menuMarks(*s.w, &QAction::isChecked);
    const QString enabledBefore = menuMarks(*s.w, &QAction::isEnabled);
    QVERIFY(line(s.w)->Link()->Active());

    TForm6 settings(s.w.get());
    TFInform portTest(s.w.get(), ports.source());
    settings.setPortTest(&portTest);
    bool cancelled = false;
    Watcher doctor([&] {
        if (!portTest.isVisible() || portTest.Label1->text() != phase) return false;
        if (port == 0 ? portTest.CommPort != nullptr
                      : (portTest.CommPort != ports.port(port) || !ports.port(port)->Active()))
            return false;
        if (s.prompts.messages.isEmpty()) return false; // the warning has been answered
        s.mainLink->ClearWritten();
        if (escape)
            QTest::keyClick(&portTest, Qt::Key_Escape);
        else
            QTest::mouseClick(portTest.Button1, Qt::LeftButton);
        cancelled = true;
        return true;
    });
    settings.Button2Click(); // returns when the window has closed

    QVERIFY(cancelled);
    QVERIFY(portTest.isHidden());
    QCOMPARE(portTest.Button1->text(), QStringLiteral("Cancel"));
    // Only the warning before the search: no report, no error.
    QCOMPARE(s.texts().size(), 1);
    QCOMPARE(portTest.FoundPort, 0);
    // It stopped there: the port after the one being tried was never asked for its mode.
    QVERIFY(!ports.port(5)->Written().contains('R'));
    QCOMPARE(menuMarks(*s.w, &QAction::isChecked), marksBefore);
    QCOMPARE(menuMarks(*s.w, &QAction::isEnabled), enabledBefore);
    QVERIFY(line(s.w)->Link()->Active());
    QCOMPARE(line(s.w)->Link()->PortNum(), 2);
    QCOMPARE(s.mainLink->Written(), QByteArray("R"));
    for (int n = 1; n <= 8; ++n)
        if (ports.port(n)) QVERIFY(!ports.port(n)->Active());
}

QTEST_MAIN(TestPortSearchVirtual)
#include "tst_portsearch_virtual.moc"
