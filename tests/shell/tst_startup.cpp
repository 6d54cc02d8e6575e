// Start-up and shutdown: the single-instance lock and the settings conversions through the real
// program, the shutdown write-back and the error handling of the message loop in-process.
#include "base/korvexerror.h"
#include "base/settingsstore.h"
#include "db/dataset.h"
#include "shell/korvexapplication.h"
#include "shell/prompts.h"
#include "shell/splash.h"
#include "support/fixtures.h"
#include "support/sandbox.h"
#include "support/windowparts.h"

#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <csignal>

namespace {

// A folder the program is started from: its own settings, and the template beside it.
struct ProgramFolder {
    Sandbox dir; // the programs started from it find no serial device of the machine
    QString config() const { return dir.filePath("config"); }
    QString ini() const { return dir.filePath("config/Velmora-PK/korvex.ini"); }

    ProgramFolder() {
        fixtures::makeDatabase(dir.filePath("etalon.ett"));
        QDir().mkpath(config());
    }

    void startProgram(QProcess& p) const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_CONFIG_HOME", config());
        env.insert("QT_QPA_PLATFORM", "offscreen");
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(dir.path());
        p.start(QStringLiteral(KORVEX_APP_DIR "/korvex"), {});
    }

    // Waits until the program has made its main window: it writes WorkDir into its settings
    // then, past the single-instance lock and the database, before the splash.
    bool waitUntilUp(QProcess& p, int ms = 20000) const {
        if (!p.waitForStarted(10000)) return false;
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) {
            if (p.state() != QProcess::Running) return false;
            p.waitForReadyRead(100);
            QSettings s(ini(), QSettings::IniFormat);
            if (!s.value("Software/Velmora-PK/WorkDir").toString().isEmpty()) return true;
        }
        return false;
    }
};

// An in-process main window's surroundings: a temporary working folder, its own settings
// file with the first-start defaults plus `values`, and recorded message boxes. Restores the
// process-wide hooks when it goes, also when a check fails half-way.
struct WindowSandbox {
    Sandbox dir;
    QString ini = dir.filePath("korvex.ini");
    ScriptedPrompts prompts;

    explicit WindowSandbox(const QList<QPair<QString, QString>>& values) {
        SettingsStore::setDefaultFile(ini);
        Prompts::install(&prompts);
        dir.enter();
        TForm9::displayMs = 10;
        SettingsStore s(ini);
        s.WriteFirstStartDefaults();
        s.OpenKey(SettingsStore::MainKey, true);
        for (const auto& [name, value] : values)
            s.WriteString(name, value);
    }
    ~WindowSandbox() {
        Prompts::install(nullptr);
        SettingsStore::setDefaultFile(QString());
    }
    QString setting(const QString& name) const {
        SettingsStore s(ini);
        s.OpenKey(SettingsStore::MainKey, false);
        return s.ReadString(name);
    }
};

} // namespace

class TestStartup : public QObject {
    Q_OBJECT
private slots:
    void secondCopyFromSameFolderExitsWithOne();
    void killedCopyDoesNotBlockNextStart();
    void nonNumericSettingEndsStart_data();
    void nonNumericSettingEndsStart();
    void shutdownWritesSettingsBack();
    void porogOutOfRangeGetsTheDefault_data();
    void porogOutOfRangeGetsTheDefault();
    void errorInCommandIsShownAndLoopGoesOn();
    void sortKeyFromSettingsNeverReachesSql();
};

void TestStartup::secondCopyFromSameFolderExitsWithOne() {
    ProgramFolder folder;
    QProcess first;
    folder.startProgram(first);
    QVERIFY(folder.waitUntilUp(first));

    QProcess second;
    folder.startProgram(second);
    QVERIFY(second.waitForFinished(20000));
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 1);
    QVERIFY(second.readAllStandardError().contains("Application already launched"));

    first.kill();
    first.waitForFinished();
}

void TestStartup::killedCopyDoesNotBlockNextStart() {
    ProgramFolder folder;
    QProcess first;
    folder.startProgram(first);
    QVERIFY(folder.waitUntilUp(first));
    ::kill(pid_t(first.processId()), SIGKILL);
    QVERIFY(first.waitForFinished());
    QVERIFY(QFile::exists(folder.dir.filePath("tempfile.tmp"))); // stale file left behind

    // The next copy gets past the lock and makes its window: WorkDir, removed here, is
    // written again (however long the start takes on a busy machine).
    {
        QSettings s(folder.ini(), QSettings::IniFormat);
        s.remove("Software/Velmora-PK/WorkDir");
    }
    QProcess next;
    folder.startProgram(next);
    QVERIFY(folder.waitUntilUp(next));
    QCOMPARE(next.state(), QProcess::Running);
    // And it holds the lock now.
    QProcess third;
    folder.startProgram(third);
    QVERIFY(third.waitForFinished(20000));
    QCOMPARE(third.exitCode(), 1);
    next.kill();
    next.waitForFinished();
}

void TestStartup::nonNumericSettingEndsStart_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("Porog") << "Porog"
                           << "seventy"
                           << "not a valid integer value";
    QTest::newRow("Pause") << "Pause"
                           << ""
                           << "not a valid integer value";
    QTest::newRow("Com_Port") << "Com_Port"
                              << "COM2"
                              << "not a valid integer value";
    QTest::newRow("Auto") << "Auto"
                          << "yes"
                          << "not a valid boolean value";
}

// The start ends; the message names the settings file and how to get the defaults back, and
// doing so (deleting the file) gives a program that starts.
void TestStartup::nonNumericSettingEndsStart() {
    QFETCH(QString, name);
    QFETCH(QString, value);
    QFETCH(QString, expected);
    ProgramFolder folder;
    {
        SettingsStore store(folder.ini());
        store.WriteFirstStartDefaults();
        store.OpenKey(SettingsStore::MainKey, true);
        store.WriteString(name, value);
    }
    QProcess p;
    folder.startProgram(p);
    QVERIFY(p.waitForFinished(30000));
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QVERIFY(p.exitCode() != 0);
    QVERIFY(p.exitCode() != 1);
    const QString err = QString::fromUtf8(p.readAllStandardError());
    QVERIFY2(err.contains(expected) && err.contains(name), qPrintable(err));
    QVERIFY2(err.contains("The settings are kept in the file " + folder.ini()), qPrintable(err));
    QVERIFY2(err.contains("Delete that file to reset them"), qPrintable(err));

    QVERIFY(QFile::remove(folder.ini()));
    QProcess next;
    folder.startProgram(next);
    QVERIFY(folder.waitUntilUp(next));
    QSettings s(folder.ini(), QSettings::IniFormat);
    QCOMPARE(s.value("Software/Velmora-PK/Porog").toString(), QString("70"));
    next.kill();
    next.waitForFinished();
}

// A threshold of no stable samples would take a point on every frame without contact: the
// doctor is told and the program's own 70 is used.
void TestStartup::porogOutOfRangeGetsTheDefault_data() {
    QTest::addColumn<QString>("value");
    QTest::newRow("0") << "0";
    QTest::newRow("-5") << "-5";
}

void TestStartup::porogOutOfRangeGetsTheDefault() {
    QFETCH(QString, value);
    WindowSandbox box({{"Porog", value}});
    fixtures::makeDatabase(box.dir.filePath("etalon.ett"));
    const MainWindow wHolder = makeMainWindow();
    QMainWindow& w = *wHolder;
    QCOMPARE(runState(&w).StableThreshold, 70);
    QStringList texts;
    for (const auto& m : box.prompts.messages)
        texts << m.text;
    QVERIFY2(texts.filter(QStringLiteral("Porog = ") + value).size() == 1,
             qPrintable(texts.join('|')));
}

void TestStartup::shutdownWritesSettingsBack() {
    WindowSandbox box({{"Porog", "55"},
                       {"Pause", "1800"},
                       {"Auto", "0"},
                       {"Sound", "True"},
                       {"SortMet", "Famili"},
                       {"Com_Port", "3"}});
    fixtures::makeDatabase(box.dir.filePath("etalon.ett"));
    {
        const MainWindow wHolder = makeMainWindow();
        QMainWindow& w = *wHolder;
        QCOMPARE(runState(&w).StableThreshold, 55);
        QCOMPARE(runState(&w).PauseMs, 1800);
        QCOMPARE(cards(&w)->Sort_Key, QString("Famili"));
        QVERIFY(!checkBox(&w, "CheckBox1")->isChecked());
        QVERIFY(checkBox(&w, "CheckBox3")->isChecked());
        QVERIFY(statusPanels(&w)->panelText(1).startsWith("Today "));
        QCOMPARE(statusPanels(&w)->panelText(2), QString("Ver 1.3"));
        QCOMPARE(label(&w, "Label3")->text(), QString("1"));
        checkBox(&w, "CheckBox1")->setChecked(true);
        checkBox(&w, "CheckBox3")->setChecked(false);
        w.close();
    }
    QCOMPARE(box.setting("Porog"), QString("70")); // always the constant
    QCOMPARE(box.setting("Pause"), QString("1800"));
    QCOMPARE(box.setting("SortMet"), QString("Famili"));
    QCOMPARE(box.setting("Com_Port"), QString("3"));
    QCOMPARE(box.setting("Auto"), QString("1"));
    QCOMPARE(box.setting("Sound"), QString("0"));
    // The first start's missing-file message came first; no other message was shown but the
    // port message, which depends on the serial ports of the machine.
    QCOMPARE(std::count_if(box.prompts.messages.cbegin(), box.prompts.messages.cend(),
                           [](const Prompts::Message& m) {
                               return !m.text.startsWith("Port is absent or busy COM");
                           }),
             1);
}

void TestStartup::errorInCommandIsShownAndLoopGoesOn() {
    ScriptedPrompts prompts;
    Prompts::install(&prompts);
    QObject target;
    int ranAfter = 0;
    QTimer::singleShot(0, &target, [] { throw KorvexError("Port is broken"); });
    QTimer::singleShot(0, &target, [] { throw SilentStop(); });
    QTimer::singleShot(5, &target, [&] { ++ranAfter; });
    QTRY_COMPARE(ranAfter, 1);
    QCOMPARE(prompts.messages.size(), 1); // the silent stop shows nothing
    QCOMPARE(prompts.messages[0].text, QString("Port is broken"));
    Prompts::install(nullptr);
}

void TestStartup::sortKeyFromSettingsNeverReachesSql() {
    WindowSandbox box(QList<QPair<QString, QString>>{{"SortMet", "Famili; DROP TABLE Card_Index"}});
    const QString db = fixtures::makeDatabase(box.dir.filePath("data.vlm"),
                                              {"INSERT INTO Card_Index (Number, Famili, Date) "
                                               "VALUES (1, 'Old', 40000), (2, 'New', 45000)"});
    {
        SettingsStore s(box.ini);
        s.OpenKey(SettingsStore::MainKey, true);
        s.WriteString("Path", db);
    }
    {
        const MainWindow wHolder = makeMainWindow();
        QMainWindow& w = *wHolder;
        QCOMPARE(cards(&w)->Sort_Key, QString("-date"));
        QCOMPARE(cardList(&w)->cardCount(), 2);
        QCOMPARE(files(&w)->ADODataSet1->asString("Famili"), QString("New"));
        w.close();
    }
    QCOMPARE(box.setting("SortMet"), QString("-date"));
}

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    KorvexApplication app(argc, argv);
    TestStartup t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_startup.moc"
