// Start-up with the database: the first start in a clean folder, the configured file found
// or missing, and the files the start must refuse (it ends, leaving them as they were).
#include "base/korvexerror.h"
#include "base/settingsstore.h"
#include "db/connection.h"
#include "db/dataset.h"
#include "db/statements.h"
#include "shell/prompts.h"
#include "shell/splash.h"
#include "support/fixtures.h"
#include "support/sandbox.h"
#include "support/windowparts.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <memory>

namespace {
const QString kTemplate = QStringLiteral(KORVEX_APP_DIR "/etalon.ett");
const QString kProgram = QStringLiteral(KORVEX_APP_DIR "/korvex");

// A file that cannot be opened gives the same empty array as an empty file.
QByteArray bytesOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The tests compare this text whole, so a change of wording in the program has to be repeated
// here. The path follows the word "database" directly, with no space added.
QString missingMessage(const QString& path) {
    return QStringLiteral("The program found no detail from the database") + path +
           QStringLiteral(".\nNew database will be created named default.vlm, \nthat will be "
                          "placed in the root folder of the program");
}

// Canonical paths resolve links and relative names, the latter against the current working folder.
// A missing file has an empty canonical path, so without the last check two missing files would
// count as the same one.
bool sameFile(const QString& a, const QString& b) {
    return QFileInfo(a).canonicalFilePath() == QFileInfo(b).canonicalFilePath() &&
           !QFileInfo(a).canonicalFilePath().isEmpty();
}

// Settings as a previous run left them, with `path` and `workDir` in the main key.
void writeSettings(const QString& ini, const QString& path, const QString& workDir) {
    // The full set of defaults goes in first, so that the start does not take the file for a first
    // start. The two values under test are then written over them.
    SettingsStore s(ini);
    s.WriteFirstStartDefaults();
    s.OpenKey(SettingsStore::MainKey, true);
    s.WriteString(QStringLiteral("Path"), path);
    s.WriteString(QStringLiteral("WorkDir"), workDir);
}

// Opens its own store on the given file, so it needs no window and also works on the settings of a
// program run as a separate process.
QString readSetting(const QString& ini, const QString& name) {
    SettingsStore s(ini);
    s.OpenKey(SettingsStore::MainKey, true);
    return s.ReadString(name);
}
} // namespace

// Constructing the window with makeMainWindow() is the start under test: when it returns the
// database is open, and a refused start leaves it as a KorvexError. The working folder is set just
// before that call because bare file names are resolved against it. Tests that check what a window
// leaves in the settings destroy it first with form.reset().
class TstFirstStart : public QObject {
    Q_OBJECT
    std::unique_ptr<Sandbox> tmp; // also keeps the serial devices of the machine out
    QString prog;                 // the program's folder, holding etalon.ett
    QString ini;
    // The working folder from before the tests, which cleanup() goes back to.
    QString startDir;
    ScriptedPrompts prompts;

    QString path(const QString& relative) const { return tmp->filePath(relative); }
    // The texts in the order they were shown, without kind or caption.
    QStringList messageTexts() const {
        QStringList out;
        for (const auto& m : prompts.messages)
            out << m.text;
        return out;
    }

private slots:
    void initTestCase() {
        startDir = QDir::currentPath();
        // A static value, so setting it once covers each window made in this process. The tests
        // that run the program as a separate process are not affected by it.
        TForm9::displayMs = 1;
    }
    void init() {
        tmp = std::make_unique<Sandbox>();
        prog = path(QStringLiteral("prog"));
        QVERIFY(QDir().mkpath(prog));
        // Each test gets its own copy of the template, because some of them remove it or check
        // that it was left unchanged.
        QVERIFY(QFile::copy(kTemplate, prog + QStringLiteral("/etalon.ett")));
        ini = path(QStringLiteral("settings/korvex.ini"));
        // From here on a store opened without a file name uses the sandbox, not the settings of
        // the user running the tests.
        SettingsStore::setDefaultFile(ini);
        // A fresh object drops the messages of the previous test. Its address is installed on the
        // next line, so it has to be a member that outlives the window.
        prompts = ScriptedPrompts();
        Prompts::install(&prompts);
    }
    void cleanup() {
        Prompts::install(nullptr);
        SettingsStore::setDefaultFile(QString());
        // The tests move the working folder into the sandbox, so it is moved out before the
        // sandbox is removed.
        QDir::setCurrent(startDir);
        tmp.reset();
    }

    // No settings file exists yet, so the name looked for is data.vlm. It is not in the folder,
    // and the start reports that and makes default.vlm from the template.
    void firstStartCreatesDefaultDatabase() {
        QDir::setCurrent(prog);
        auto form = makeMainWindow();

        // Besides the port message, which depends on the serial ports of the machine.
        QCOMPARE(std::count_if(prompts.messages.cbegin(), prompts.messages.cend(),
                               [](const Prompts::Message& m) {
                                   return !m.text.startsWith("Port is absent or busy COM");
                               }),
                 1);
        // Index 0 also fixes the order: the database message comes before any message about the
        // port.
        QCOMPARE(prompts.messages[0].kind, Prompts::Kind::Plain);
        QCOMPARE(prompts.messages[0].caption, applicationTitle());
        QCOMPARE(prompts.messages[0].text, missingMessage(QStringLiteral("data.vlm")));

        const QString created = prog + QStringLiteral("/default.vlm");
        QCOMPARE(bytesOf(created), bytesOf(kTemplate)); // byte copy, untouched by the open
        // The name that was looked for is only reported; the new file gets a different one.
        QVERIFY(!QFile::exists(prog + QStringLiteral("/data.vlm")));
        QVERIFY(files(form)->ADOConnection1->Connected());
        QVERIFY(sameFile(files(form)->ADOConnection1->filePath(), created));

        QCOMPARE(cardList(form)->statement(), statements::CardsInOrder("-date"));
        QVERIFY(cardList(form)->isOpen());

        // makeMainWindow() does not run FormCreate, so it is called by hand. This is what makes
        // the stored Path a full one; tests that skip the call find the bare name default.vlm in
        // the settings.
        invoke(form, "FormCreate");
        form.reset();
        const QString workDir = readSetting(ini, QStringLiteral("WorkDir"));
        // The folder is kept with its closing slash, so a file name can be appended directly, as
        // the check of Path below does.
        QVERIFY(workDir.endsWith(QLatin1Char('/')));
        QVERIFY(sameFile(workDir, prog));
        QCOMPARE(readSetting(ini, QStringLiteral("Path")), workDir + QStringLiteral("default.vlm"));
    }

    void formCreateTakesTheFullPath() {
        QDir::setCurrent(prog);
        auto form = makeMainWindow();
        // Straight after the start the name is still relative, and it is correct only as long as
        // the working folder stays the program's.
        QCOMPARE(files(form)->Db_Path, QStringLiteral("default.vlm"));
        invoke(form, "FormCreate");
        QVERIFY(sameFile(files(form)->Db_Path, prog + QStringLiteral("/default.vlm")));
        // sameFile() alone would accept the bare name too, since it resolves against the working
        // folder, which is this same folder. Only this check proves that the path was made full.
        QVERIFY(QFileInfo(files(form)->Db_Path).isAbsolute());
    }

    void afterConnectOpensTheDataSetsInOrder() {
        QDir::setCurrent(prog);
        auto form = makeMainWindow();
        QStringList opened;
        QObject listening; // goes before the window, which closes its data sets
        // ADODataSet3 is watched although it should stay closed: if it opened, its name would
        // appear in the list and break the comparison below.
        for (DataSet* ds : {files(form)->ADODataSet1, files(form)->ADODataSet3,
                            files(form)->ADODataSet5})
            connect(ds, &DataSet::AfterOpen, &listening,
                    [&opened, ds] { opened << ds->objectName(); });
        // The lists are read (a reset that leaves them open), not only emptied.
        DiagnosisListModel* list = files(form)->ADODataSet2;
        // A reset also happens when a list is emptied, so the name is recorded only if the model
        // is open at that moment.
        connect(list, &QAbstractItemModel::modelReset, &listening, [&opened, list] {
            if (list->isOpen()) opened << list->objectName();
        });
        PointTableModel* points = files(form)->ADODataSet4;
        connect(points, &QAbstractItemModel::modelReset, &listening, [&opened, points] {
            if (points->isOpen()) opened << points->objectName();
        });
        // The window has already opened its database once during the start. The listeners were
        // attached after that, so only this second opening is recorded.
        files(form)->OpenCurrentDatabase();
        // The comparison is exact: a different order, a data set left out or one opened twice all
        // fail here.
        QCOMPARE(opened, (QStringList{"ADODataSet1", "ADODataSet2", "ADODataSet4", "ADODataSet5"}));
        QVERIFY(!files(form)->ADODataSet3->Active());
    }

    // A bare file name is looked for, and opened, in the current working folder.
    void bareNamePathResolvesAgainstWorkingFolder() {
        const QString work = path(QStringLiteral("work"));
        QVERIFY(QDir().mkpath(work));
        QVERIFY(QFile::copy(kTemplate, work + QStringLiteral("/mine.vlm")));
        // Qt copies the permissions along with the file, so a copy of a read-only template has to
        // be made writable before the card is inserted.
        QFile::setPermissions(work + QStringLiteral("/mine.vlm"),
                              QFile::ReadOwner | QFile::WriteOwner);
        fixtures::execSql(work + QStringLiteral("/mine.vlm"),
                          {"INSERT INTO Card_Index (Number, Famili) VALUES (7, 'Orlova')"});
        // WorkDir names the program's folder while the process starts in another one. mine.vlm
        // exists only in the latter, so a lookup through WorkDir would end in the "found no
        // detail" message.
        writeSettings(ini, QStringLiteral("mine.vlm"), prog + QStringLiteral("/"));
        {
            SettingsStore s(ini);
            s.OpenKey(SettingsStore::MainKey, true);
            // Replaces the default order, so the card list must be built with "Famili" and not
            // with the "-date" seen on a first start.
            s.WriteString(QStringLiteral("SortMet"), QStringLiteral("Famili"));
        }
        QDir::setCurrent(work);
        auto form = makeMainWindow();

        QVERIFY2(!messageTexts().join('|').contains("found no detail"),
                 qPrintable(messageTexts().join('|')));
        QVERIFY(
            sameFile(files(form)->ADOConnection1->filePath(), work + QStringLiteral("/mine.vlm")));
        QCOMPARE(cardList(form)->statement(), statements::CardsInOrder("Famili"));
        QCOMPARE(cardList(form)->cardCount(), 1);
        QCOMPARE(files(form)->ADODataSet1->asString(QStringLiteral("Famili")),
                 QStringLiteral("Orlova"));
        // The configured file was found, so neither folder may receive a new database.
        QVERIFY(!QFile::exists(prog + QStringLiteral("/default.vlm")));
        QVERIFY(!QFile::exists(work + QStringLiteral("/default.vlm")));
        // The start ends in the program's folder.
        QVERIFY(sameFile(QDir::currentPath(), prog));
    }

    // A configured file in an existing folder that is missing: the new database goes to the
    // program's folder, not to that folder.
    void missingFileInExistingFolder() {
        // The folder of the configured file, the program's folder and the working folder are three
        // different places, so where default.vlm turns up shows which one the start used.
        const QString other = path(QStringLiteral("other"));
        QVERIFY(QDir().mkpath(other));
        const QString configured = other + QStringLiteral("/missing.vlm");
        writeSettings(ini, configured, prog + QStringLiteral("/"));
        QDir::setCurrent(tmp->path());
        auto form = makeMainWindow();

        QVERIFY(messageTexts().contains(missingMessage(configured)));
        const QString created = prog + QStringLiteral("/default.vlm");
        QCOMPARE(bytesOf(created), bytesOf(kTemplate));
        QVERIFY(!QFile::exists(other + QStringLiteral("/default.vlm")));
        QVERIFY(!QFile::exists(configured));
        QVERIFY(sameFile(files(form)->ADOConnection1->filePath(), created));
        form.reset();
        // FormCreate was not run here, so the name is stored without a folder.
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
        // The path then exists but cannot be read as a file, so a start that checked only for
        // existence would get past that check and fail later, while copying.
        if (asFolder) QVERIFY(QDir().mkpath(etalon));
        QDir::setCurrent(prog);
        QString message;
        // If the start does not throw, the message stays empty and the check for the template's
        // path fails, so no separate flag is needed.
        try {
            const MainWindow form = makeMainWindow();
        } catch (const KorvexError& e) {
            message = e.message();
        }
        QVERIFY2(message.contains(etalon), qPrintable(message));
        QVERIFY(!QFile::exists(prog + QStringLiteral("/default.vlm")));
        // Listing the folder also catches a partly written file under some other name. In the
        // "unreadable" case the only entry left is the folder standing in the template's place.
        QStringList left = QDir(prog).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        QCOMPARE(left, asFolder ? QStringList{"etalon.ett"} : QStringList{});
    }

    // A configured file that is missing while default.vlm already holds cards: default.vlm is
    // opened as it is, never replaced by the template.
    void missingFileOpensExistingDefault() {
        const QString existing = prog + QStringLiteral("/default.vlm");
        // Two cards make this file differ from the template, so overwriting it would show both in
        // its bytes and in the card count.
        fixtures::makeDatabase(existing,
                               {"INSERT INTO Card_Index (Number, Famili) VALUES (1, 'Keeper'), "
                                "(2, 'Holder')"});
        const QByteArray before = bytesOf(existing);
        const QString configured = path(QStringLiteral("stick/patients.vlm")); // unplugged
        writeSettings(ini, configured, prog + QStringLiteral("/"));
        QDir::setCurrent(tmp->path());
        auto form = makeMainWindow();

        // Checked while the window is still open: the start has neither replaced the file nor
        // written to it.
        QCOMPARE(bytesOf(existing), before);
        QVERIFY(sameFile(files(form)->ADOConnection1->filePath(), existing));
        QCOMPARE(cardList(form)->cardCount(), 2);
        const QString shown = messageTexts().join('|');
        // The doctor must learn both which file was missing and which one was opened in its place.
        QVERIFY2(shown.contains(configured) && shown.contains(existing), qPrintable(shown));
        QVERIFY2(!shown.contains("New database will be created"), qPrintable(shown));
        form.reset();
        QCOMPARE(readSetting(ini, QStringLiteral("Path")), QStringLiteral("default.vlm"));
    }

    // A configured file the program cannot use: the message names it and the reason, the start
    // goes on with default.vlm (made from the template when there is none), and the file
    // itself and the template are left as they were.
    void refusedDatabaseStartsOnDefault_data() {
        // Decides how the bad file is built in the test body. `reason` is a fragment that the
        // message must contain next to the file's path.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("defaultExists");
        QTest::addColumn<QString>("reason");
        QTest::newRow("text") << "text" << false << "Unrecognized database format";
        // No branch below writes anything for this kind, so the file exists with a length of 0.
        QTest::newRow("empty") << "empty" << false << "Unrecognized database format";
        QTest::newRow("truncated") << "truncated" << false << "damaged";
        QTest::newRow("other schema")
            << "other schema" << false << "not a database of this program";
        QTest::newRow("diagnosis page of 0xFF") << "damaged" << false << "malformed";
        QTest::newRow("diagnosis page of 0xFF, default.vlm with cards")
            << "damaged" << true << "malformed";
    }
    void refusedDatabaseStartsOnDefault() {
        QFETCH(QString, kind);
        QFETCH(bool, defaultExists);
        QFETCH(QString, reason);
        const QString bad = path(QStringLiteral("bad.vlm"));
        const QByteArray etalon = bytesOf(kTemplate);
        if (kind == QLatin1String("other schema")) {
            // A proper SQLite file with a table of the right name but the wrong columns, so
            // finding Card_Index is not enough to accept it.
            fixtures::execSql(bad, {"CREATE TABLE Card_Index (id INTEGER)"});
        } else if (kind == QLatin1String("damaged")) {
            // A row is stored before the table is damaged. The expected word "malformed" comes
            // from SQLite's own error text.
            fixtures::makeDatabase(bad, {"INSERT INTO Table_Date_Krv (Nomer_Izm, Ind_Kl, "
                                         "Data_Izmer, Utest) VALUES (1, 1, 45000, 3.5)"});
            fixtures::damageTable(bad, QStringLiteral("Table_Date_Krv"));
        } else {
            QFile f(bad);
            QVERIFY(f.open(QIODevice::WriteOnly));
            if (kind == QLatin1String("text")) f.write("not a database\n");
            // The first half keeps the SQLite header at the start of the file, so the format is
            // recognised and the reason is "damaged", unlike for the text and empty files.
            if (kind == QLatin1String("truncated")) f.write(etalon.left(etalon.size() / 2));
        }
        const QByteArray badBefore = bytesOf(bad);
        const QString defaultFile = prog + QStringLiteral("/default.vlm");
        if (defaultExists)
            fixtures::makeDatabase(
                defaultFile, {"INSERT INTO Card_Index (Number, Famili) VALUES (4, 'Keeper')"});
        // What default.vlm must hold after the start: its own earlier bytes if it existed,
        // otherwise those of the template.
        const QByteArray defaultBefore = defaultExists ? bytesOf(defaultFile) : etalon;
        writeSettings(ini, bad, prog + QStringLiteral("/"));
        QDir::setCurrent(prog);

        auto form = makeMainWindow();

        const QString shown = messageTexts().join('|');
        QVERIFY2(shown.contains(bad) && shown.contains(reason), qPrintable(shown));
        QCOMPARE(bytesOf(bad), badBefore);
        QCOMPARE(bytesOf(prog + QStringLiteral("/etalon.ett")), etalon);
        QCOMPARE(bytesOf(defaultFile), defaultBefore);
        QVERIFY(files(form)->ADOConnection1->Connected());
        QVERIFY(sameFile(files(form)->ADOConnection1->filePath(), defaultFile));
        // The one card comes from the existing default.vlm; a database made from the template has
        // none.
        QCOMPARE(cardList(form)->cardCount(), defaultExists ? 1 : 0);
        form.reset();
        QCOMPARE(readSetting(ini, QStringLiteral("Path")), QStringLiteral("default.vlm"));
    }

    // When the unusable file is default.vlm itself there is nothing to fall back on: the start
    // ends with a message naming it, and the file stays as it is.
    void unusableDefaultEndsTheStart() {
        const QString defaultFile = prog + QStringLiteral("/default.vlm");
        fixtures::makeDatabase(defaultFile, {"INSERT INTO Table_Date_Krv (Nomer_Izm, Ind_Kl, "
                                             "Data_Izmer, Utest) VALUES (1, 1, 45000, 3.5)"});
        fixtures::damageTable(defaultFile, QStringLiteral("Table_Date_Krv"));
        const QByteArray before = bytesOf(defaultFile);
        // The configured file and the fallback are the same file here, which leaves the start
        // nothing else to open.
        writeSettings(ini, defaultFile, prog + QStringLiteral("/"));
        QDir::setCurrent(prog);
        QString message;
        try {
            const MainWindow form = makeMainWindow();
        } catch (const KorvexError& e) {
            message = e.message();
        }
        QVERIFY2(message.contains(defaultFile) && message.contains("malformed"),
                 qPrintable(message));
        QCOMPARE(bytesOf(defaultFile), before);
        // A start that failed leaves the setting as it was and does not shorten it to the bare
        // name.
        QCOMPARE(readSetting(ini, QStringLiteral("Path")), defaultFile);
    }

    // A settings file with nothing but a subkey (port names written by hand) is a first
    // start: the defaults are written and the hand-written values kept.
    void subkeyOnlySettingsAreAFirstStart_data() {
        QTest::addColumn<QStringList>("handWritten"); // key=value below Software/Velmora-PK
        QTest::newRow("ports only") << QStringList{"Ports/COM1=/dev/ttyUSB3"};
        QTest::newRow("ports and a doctor")
            << QStringList{"Ports/COM2=/dev/ttyACM0", "Doctor/Doc1=Smirnova"};
    }
    void subkeyOnlySettingsAreAFirstStart() {
        QFETCH(QStringList, handWritten);
        {
            // The inner block destroys this object, which writes the values to the file before the
            // window reads it. Nothing is stored in the main key itself, only below it.
            QSettings s(ini, QSettings::IniFormat);
            for (const QString& kv : handWritten)
                s.setValue("Software/Velmora-PK/" + kv.section('=', 0, 0), kv.section('=', 1));
        }
        QDir::setCurrent(prog);
        auto form = makeMainWindow();
        // These values were not in the hand-written file, so finding them shows that the defaults
        // were written and then read into the running state. The threshold of 70 is the same value
        // as Porog below.
        QCOMPARE(runState(form).StableThreshold, 70);
        QCOMPARE(runState(form).PauseMs, 2400);
        QVERIFY(files(form)->ADOConnection1->Connected());
        form.reset();
        QCOMPARE(readSetting(ini, QStringLiteral("Porog")), QStringLiteral("70"));
        QCOMPARE(readSetting(ini, QStringLiteral("Com_Port")), QStringLiteral("1"));
        QSettings s(ini, QSettings::IniFormat);
        // Each entry is split at its first '=': "Ports/COM1=/dev/ttyUSB3" gives the key Ports/COM1
        // and the value /dev/ttyUSB3.
        for (const QString& kv : handWritten)
            QCOMPARE(s.value("Software/Velmora-PK/" + kv.section('=', 0, 0)).toString(),
                     kv.section('=', 1));
        QCOMPARE(s.value("Software/Velmora-PK/Krv/Mar1").toString(), QStringLiteral("Маршрут1"));
        // In the second case the Doctor key already exists with Doc1 filled in. Doc2 must still be
        // added, so defaults are completed name by name and not skipped for a whole key.
        QVERIFY(s.contains("Software/Velmora-PK/Doctor/Doc2"));
    }

    // A read-only database starts normally: it is read, and nothing is written to it.
    void readOnlyDatabaseStarts() {
        const QString ro = path(QStringLiteral("ro.vlm"));
        QVERIFY(QFile::copy(kTemplate, ro));
        QFile::setPermissions(ro, QFile::ReadOwner | QFile::WriteOwner);
        fixtures::execSql(ro, {"INSERT INTO Card_Index (Number, Famili) VALUES (3, 'Belova')"});
        // Write permission is taken away only after the card is in. The bytes are recorded next,
        // so the insertion does not count as a change.
        QVERIFY(QFile::setPermissions(ro, QFile::ReadOwner));
        const QByteArray before = bytesOf(ro);
        writeSettings(ini, ro, prog + QStringLiteral("/"));
        QDir::setCurrent(prog);
        {
            // The inner block destroys the window before the bytes are compared, so anything
            // written while closing would be noticed too.
            const MainWindow formHolder = makeMainWindow();
            QMainWindow& form = *formHolder;
            QVERIFY(files(&form)->ADOConnection1->Connected());
            QCOMPARE(cardList(&form)->cardCount(), 1);
            // Shows that the connection really refuses writes, and reports this as a KorvexError
            // instead of ignoring the statement.
            QVERIFY_THROWS_EXCEPTION(KorvexError, files(&form)->ADOConnection1->Execute(
                                                      QStringLiteral("DELETE FROM Card_Index")));
        }
        QCOMPARE(bytesOf(ro), before);
        QFile::setPermissions(ro, QFile::ReadOwner | QFile::WriteOwner);
    }

    // The program itself: the error's message is shown and the process ends with a non-zero
    // exit code.
    void programEndsOnRefusedStart_data() {
        // When true, a text file is configured as the database. When false, both folders stay
        // without files and the program meets a first start.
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
        // No template is put here in either case. The program therefore cannot make a default.vlm
        // to fall back on, and that is why even the text file ends the start.
        QVERIFY(QDir().mkpath(run));
        const QString bad = run + QStringLiteral("/patients.vlm");
        const QByteArray text("Surname;Name\n");
        if (textFileDatabase) {
            QFile f(bad);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(text);
            // The place below XDG_CONFIG_HOME where the program looks for its settings. The
            // default file set in init() holds only for this process, so the child has to be
            // directed through its environment.
            writeSettings(config + QStringLiteral("/Velmora-PK/korvex.ini"), bad,
                          run + QStringLiteral("/"));
        }
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
        // Lets the program run without a display.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(run);
        p.start(kProgram, {});
        QVERIFY(p.waitForFinished(60000));
        // The program's messages are checked through its error output, since the scripted prompts
        // exist only in the test process.
        const QString err = QString::fromLocal8Bit(p.readAllStandardError());
        // The exit code means something only after a normal exit, so a crash is ruled out first.
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QVERIFY2(p.exitCode() != 0, qPrintable(err));
        QVERIFY2(err.contains(expected), qPrintable(err));
        if (textFileDatabase)
            QCOMPARE(bytesOf(bad), text);
        else
            QVERIFY2(err.contains(missingMessage(QStringLiteral("data.vlm"))), qPrintable(err));
        QVERIFY(!QFile::exists(run + QStringLiteral("/default.vlm")));
    }

    // The program itself on a database whose diagnosis page was overwritten: it shows why,
    // keeps running on default.vlm of its folder, and every later start does the same
    // without touching the damaged file.
    void programStartsOnDefaultWhenDatabaseUnusable() {
        QVERIFY(QFile::exists(kProgram));
        const QString run = path(QStringLiteral("run"));
        const QString config = path(QStringLiteral("config"));
        const QString settings = config + QStringLiteral("/Velmora-PK/korvex.ini");
        QVERIFY(QDir().mkpath(run));
        // Unlike in the previous test, the template is present, so the program can make
        // default.vlm and carry on.
        QVERIFY(QFile::copy(kTemplate, run + QStringLiteral("/etalon.ett")));
        const QString bad = run + QStringLiteral("/patients.vlm");
        fixtures::makeDatabase(bad, {"INSERT INTO Card_Index (Number, Famili) VALUES (1, 'Orlov')",
                                     "INSERT INTO Table_Date_Krv (Nomer_Izm, Ind_Kl, Data_Izmer, "
                                     "Utest) VALUES (1, 1, 45000, 3.5)"});
        fixtures::damageTable(bad, QStringLiteral("Table_Date_Krv"));
        const QByteArray badBefore = bytesOf(bad);
        writeSettings(settings, bad, run + QStringLiteral("/"));

        // The first start finds the damaged file in the settings and replaces the entry with
        // default.vlm. The second one begins from that entry and must not mention the damaged
        // file.
        for (int start = 1; start <= 2; ++start) {
            QProcess p;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
            p.setProcessEnvironment(env);
            p.setWorkingDirectory(run);
            p.start(kProgram, {});
            QVERIFY(p.waitForStarted(10000));
            // Up when it has taken default.vlm as its database.
            QString err;
            // Up to 600 waits of at most 100 ms, so about a minute. The loop also stops when the
            // process ends, and the check after it then fails with the collected output.
            for (int i = 0; i < 600 && p.state() == QProcess::Running; ++i) {
                p.waitForReadyRead(100);
                err += QString::fromLocal8Bit(p.readAllStandardError());
                // On the second start both conditions already hold, so the loop is left after one
                // round. The wait of 1500 ms below is then what shows that the program stays up.
                if (readSetting(settings, QStringLiteral("Path")) == QLatin1String("default.vlm") &&
                    QFile::exists(run + QStringLiteral("/default.vlm")))
                    break;
            }
            QVERIFY2(p.state() == QProcess::Running, qPrintable(err));
            // waitForFinished() returns false when the time runs out, which is the wanted result
            // here.
            QVERIFY2(!p.waitForFinished(1500), qPrintable(err)); // it does not end by itself
            err += QString::fromLocal8Bit(p.readAllStandardError());
            if (start == 1)
                QVERIFY2(err.contains(bad) && err.contains("malformed"), qPrintable(err));
            else // the setting now names default.vlm: a normal start, no message about it
                QVERIFY2(!err.contains(bad), qPrintable(err));
            // The program would go on running, so it is ended by force. Waiting for it makes sure
            // it is gone before the files are compared and the next start begins.
            p.kill();
            p.waitForFinished();
            QCOMPARE(bytesOf(bad), badBefore);
            QCOMPARE(readSetting(settings, QStringLiteral("Path")), QStringLiteral("default.vlm"));
        }
    }
};

QTEST_MAIN(TstFirstStart)
#include "tst_firststart.moc"
