// Start-up with the database: the first start in a clean folder, the configured file found
// or missing, and the files the start must refuse (it ends, leaving them as they were).
#include "db/connection.h"
#include "db/dataset.h"
#include "base/korvexerror.h"
#include "shell/mainwindow.h"
#include "shell/prompts.h"
#include "base/settingsstore.h"
#include "shell/splash.h"
#include "support/fixtures.h"
#include "support/sandbox.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <memory>

namespace {
const QString kTemplate = QStringLiteral(KORVEX_APP_DIR "/etalon.ett");
const QString kProgram = QStringLiteral(KORVEX_APP_DIR "/korvex");

QByteArray bytesOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString missingMessage(const QString& path) {
    return QStringLiteral("The program found no detail from the database") + path +
           QStringLiteral(".\nNew database will be created named default.vlm, \nthat will be "
                          "placed in the root folder of the program");
}

bool sameFile(const QString& a, const QString& b) {
    return QFileInfo(a).canonicalFilePath() == QFileInfo(b).canonicalFilePath() &&
           !QFileInfo(a).canonicalFilePath().isEmpty();
}

// Settings as a previous run left them, with `path` and `workDir` in the main key.
void writeSettings(const QString& ini, const QString& path, const QString& workDir) {
    SettingsStore s(ini);
    s.WriteFirstStartDefaults();
    s.OpenKey(SettingsStore::MainKey, true);
    s.WriteString(QStringLiteral("Path"), path);
    s.WriteString(QStringLiteral("WorkDir"), workDir);
}

QString readSetting(const QString& ini, const QString& name) {
    SettingsStore s(ini);
    s.OpenKey(SettingsStore::MainKey, true);
    return s.ReadString(name);
}
} // namespace

class TstFirstStart : public QObject {
    Q_OBJECT
    std::unique_ptr<Sandbox> tmp; // also keeps the serial devices of the machine out
    QString prog;                 // the program's folder, holding etalon.ett
    QString ini;
    QString startDir;
    ScriptedPrompts prompts;

    QString path(const QString& relative) const { return tmp->filePath(relative); }
    QStringList messageTexts() const {
        QStringList out;
        for (const auto& m : prompts.messages)
            out << m.text;
        return out;
    }

private slots:
    void initTestCase() {
        startDir = QDir::currentPath();
        TForm9::displayMs = 1;
    }
    void init() {
        tmp = std::make_unique<Sandbox>();
        prog = path(QStringLiteral("prog"));
        QVERIFY(QDir().mkpath(prog));
        QVERIFY(QFile::copy(kTemplate, prog + QStringLiteral("/etalon.ett")));
        ini = path(QStringLiteral("settings/korvex.ini"));
        SettingsStore::setDefaultFile(ini);
        prompts = ScriptedPrompts();
        Prompts::install(&prompts);
    }
    void cleanup() {
        Prompts::install(nullptr);
        SettingsStore::setDefaultFile(QString());
        QDir::setCurrent(startDir);
        tmp.reset();
    }

    void firstStartCreatesDefaultDatabase() {
        QDir::setCurrent(prog);
        auto form = std::make_unique<TForm1>();

        // Besides the port message, which depends on the serial ports of the machine.
        QCOMPARE(std::count_if(prompts.messages.cbegin(), prompts.messages.cend(),
                               [](const Prompts::Message& m) {
                                   return !m.text.startsWith("Port is absent or busy COM");
                               }),
                 1);
        QCOMPARE(prompts.messages[0].kind, Prompts::Kind::Plain);
        QCOMPARE(prompts.messages[0].caption, applicationTitle());
        QCOMPARE(prompts.messages[0].text, missingMessage(QStringLiteral("data.vlm")));

        const QString created = prog + QStringLiteral("/default.vlm");
        QCOMPARE(bytesOf(created), bytesOf(kTemplate)); // byte copy, untouched by the open
        QVERIFY(!QFile::exists(prog + QStringLiteral("/data.vlm")));
        QVERIFY(form->ADOConnection1->Connected());
        QVERIFY(sameFile(form->ADOConnection1->filePath(), created));

        QCOMPARE(form->ADODataSet1->CommandText(),
                 QStringLiteral("select * from Card_Index ORDER BY -date  "));
        QVERIFY(form->ADODataSet1->Active());

        form->FormCreate();
        form.reset();
        const QString workDir = readSetting(ini, QStringLiteral("WorkDir"));
        QVERIFY(workDir.endsWith(QLatin1Char('/')));
        QVERIFY(sameFile(workDir, prog));
        QCOMPARE(readSetting(ini, QStringLiteral("Path")), workDir + QStringLiteral("default.vlm"));
    }

    void formCreateTakesTheFullPath() {
        QDir::setCurrent(prog);
        auto form = std::make_unique<TForm1>();
        QCOMPARE(form->Db_Path, QStringLiteral("default.vlm"));
        form->FormCreate();
        QVERIFY(sameFile(form->Db_Path, prog + QStringLiteral("/default.vlm")));
        QVERIFY(QFileInfo(form->Db_Path).isAbsolute());
    }

    void afterConnectOpensTheDataSetsInOrder() {
        QDir::setCurrent(prog);
        auto form = std::make_unique<TForm1>();
        QStringList opened;
        for (DataSet* ds : {form->ADODataSet1, form->ADODataSet2, form->ADODataSet3,
                            form->ADODataSet4, form->ADODataSet5})
            connect(ds, &DataSet::AfterOpen, this, [&opened, ds] { opened << ds->objectName(); });
        form->OpenCurrentDatabase();
        QCOMPARE(opened, (QStringList{"ADODataSet1", "ADODataSet2", "ADODataSet4", "ADODataSet5"}));
        QVERIFY(!form->ADODataSet3->Active());
    }

    // A bare file name is looked for, and opened, in the current working folder.
    void bareNamePathResolvesAgainstWorkingFolder() {
        const QString work = path(QStringLiteral("work"));
        QVERIFY(QDir().mkpath(work));
        QVERIFY(QFile::copy(kTemplate, work + QStringLiteral("/mine.vlm")));
        QFile::setPermissions(work + QStringLiteral("/mine.vlm"),
                              QFile::ReadOwner | QFile::WriteOwner);
        fixtures::execSql(work + QStringLiteral("/mine.vlm"),
                          {"INSERT INTO Card_Index (Number, Famili) VALUES (7, 'Orlova')"});
        writeSettings(ini, QStringLiteral("mine.vlm"), prog + QStringLiteral("/"));
        {
            SettingsStore s(ini);
            s.OpenKey(SettingsStore::MainKey, true);
            s.WriteString(QStringLiteral("SortMet"), QStringLiteral("Famili"));
        }
        QDir::setCurrent(work);
        auto form = std::make_unique<TForm1>();

        QVERIFY2(!messageTexts().join('|').contains("found no detail"),
                 qPrintable(messageTexts().join('|')));
        QVERIFY(sameFile(form->ADOConnection1->filePath(), work + QStringLiteral("/mine.vlm")));
        QCOMPARE(form->ADODataSet1->CommandText(),
                 QStringLiteral("select * from Card_Index ORDER BY Famili  "));
        QCOMPARE(form->ADODataSet1->RecordCount(), 1);
        QCOMPARE(form->ADODataSet1->asString(QStringLiteral("Famili")), QStringLiteral("Orlova"));
        QVERIFY(!QFile::exists(prog + QStringLiteral("/default.vlm")));
        QVERIFY(!QFile::exists(work + QStringLiteral("/default.vlm")));
        // The start ends in the program's folder.
        QVERIFY(sameFile(QDir::currentPath(), prog));
    }

    // A configured file in an existing folder that is missing: the new database goes to the
    // program's folder, not to that folder.
    void missingFileInExistingFolder() {
        const QString other = path(QStringLiteral("other"));
        QVERIFY(QDir().mkpath(other));
        const QString configured = other + QStringLiteral("/missing.vlm");
        writeSettings(ini, configured, prog + QStringLiteral("/"));
        QDir::setCurrent(tmp->path());
        auto form = std::make_unique<TForm1>();

        QVERIFY(messageTexts().contains(missingMessage(configured)));
        const QString created = prog + QStringLiteral("/default.vlm");
        QCOMPARE(bytesOf(created), bytesOf(kTemplate));
        QVERIFY(!QFile::exists(other + QStringLiteral("/default.vlm")));
        QVERIFY(!QFile::exists(configured));
        QVERIFY(sameFile(form->ADOConnection1->filePath(), created));
        form.reset();
        QCOMPARE(readSetting(ini, QStringLiteral("Path")), QStringLiteral("default.vlm"));
    }

    void templateMissingOrUnreadable_data() {
        QTest::addColumn<bool>("asFolder");
        QTest::newRow("missing") << false;
        QTest::newRow("unreadable") << true; // a folder where the file should be
    }
    void templateMissingOrUnreadable() {
        QFETCH(bool, asFolder);
        const QString etalon = prog + QStringLiteral("/etalon.ett");
        QVERIFY(QFile::remove(etalon));
        if (asFolder) QVERIFY(QDir().mkpath(etalon));
        QDir::setCurrent(prog);
        QString message;
        try {
            TForm1 form;
        } catch (const KorvexError& e) {
            message = e.message();
        }
        QVERIFY2(message.contains(etalon), qPrintable(message));
        QVERIFY(!QFile::exists(prog + QStringLiteral("/default.vlm")));
        QStringList left = QDir(prog).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        QCOMPARE(left, asFolder ? QStringList{"etalon.ett"} : QStringList{});
    }

    // A configured file that is not a database of the program ends the start with the error;
    // the file stays as it was and the setting is not changed.
    void refusedDatabaseEndsTheStart_data() {
        QTest::addColumn<QByteArray>("content");
        const QByteArray etalon = bytesOf(kTemplate);
        QTest::newRow("text") << QByteArray("not a database\n");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("truncated") << etalon.left(etalon.size() / 2);
        QTest::newRow("other schema") << QByteArray(); // made below
    }
    void refusedDatabaseEndsTheStart() {
        QFETCH(QByteArray, content);
        const QString bad = path(QStringLiteral("bad.vlm"));
        if (QString(QTest::currentDataTag()) == QLatin1String("other schema")) {
            fixtures::execSql(bad, {"CREATE TABLE Card_Index (id INTEGER)"});
            content = bytesOf(bad);
        } else {
            QFile f(bad);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        writeSettings(ini, bad, prog + QStringLiteral("/"));
        QDir::setCurrent(prog);
        QVERIFY_THROWS_EXCEPTION(KorvexError, TForm1 form);
        QCOMPARE(bytesOf(bad), content);
        QVERIFY(!QFile::exists(prog + QStringLiteral("/default.vlm")));
        QCOMPARE(readSetting(ini, QStringLiteral("Path")), bad);
    }

    // A read-only database starts normally: it is read, and nothing is written to it.
    void readOnlyDatabaseStarts() {
        const QString ro = path(QStringLiteral("ro.vlm"));
        QVERIFY(QFile::copy(kTemplate, ro));
        QFile::setPermissions(ro, QFile::ReadOwner | QFile::WriteOwner);
        fixtures::execSql(ro, {"INSERT INTO Card_Index (Number, Famili) VALUES (3, 'Belova')"});
        QVERIFY(QFile::setPermissions(ro, QFile::ReadOwner));
        const QByteArray before = bytesOf(ro);
        writeSettings(ini, ro, prog + QStringLiteral("/"));
        QDir::setCurrent(prog);
        {
            TForm1 form;
            QVERIFY(form.ADOConnection1->Connected());
            QCOMPARE(form.ADODataSet1->RecordCount(), 1);
            QVERIFY_THROWS_EXCEPTION(KorvexError, form.ADOConnection1->Execute(
                                                      QStringLiteral("DELETE FROM Card_Index")));
        }
        QCOMPARE(bytesOf(ro), before);
        QFile::setPermissions(ro, QFile::ReadOwner | QFile::WriteOwner);
    }

    // The program itself: the error's message is shown and the process ends with a non-zero
    // exit code.
    void programEndsOnRefusedStart_data() {
        QTest::addColumn<bool>("textFileDatabase");
        QTest::addColumn<QString>("expected");
        QTest::newRow("text file as database") << true << "Unrecognized database format";
        QTest::newRow("first start without template") << false << "etalon.ett";
    }
    void programEndsOnRefusedStart() {
        QFETCH(bool, textFileDatabase);
        QFETCH(QString, expected);
        QVERIFY(QFile::exists(kProgram));
        const QString run = path(QStringLiteral("run"));
        const QString config = path(QStringLiteral("config"));
        QVERIFY(QDir().mkpath(run));
        const QString bad = run + QStringLiteral("/patients.vlm");
        const QByteArray text("Surname;Name\n");
        if (textFileDatabase) {
            QFile f(bad);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(text);
            writeSettings(config + QStringLiteral("/Velmora-PK/korvex.ini"), bad,
                          run + QStringLiteral("/"));
        }
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(run);
        p.start(kProgram, {});
        QVERIFY(p.waitForFinished(60000));
        const QString err = QString::fromLocal8Bit(p.readAllStandardError());
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QVERIFY2(p.exitCode() != 0, qPrintable(err));
        QVERIFY2(err.contains(expected), qPrintable(err));
        if (textFileDatabase)
            QCOMPARE(bytesOf(bad), text);
        else
            QVERIFY2(err.contains(missingMessage(QStringLiteral("data.vlm"))), qPrintable(err));
        QVERIFY(!QFile::exists(run + QStringLiteral("/default.vlm")));
    }
};

QTEST_MAIN(TstFirstStart)
#include "tst_firststart.moc"
