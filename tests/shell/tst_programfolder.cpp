// Where the program works and where it finds the files it only reads: a copy in a folder of its
// own stays in the folder it was started from; an installed one, or one whose folder it may not
// write, moves to the user's data folder and still reads the template, pictures and sound from
// its own folder.
#include "base/programfolder.h"
#include "support/sandbox.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTest>
#include <unistd.h>

class TstProgramFolder : public QObject {
    Q_OBJECT
    QByteArray m_oldDataHome;
    bool m_hadDataHome = false;

    static bool touch(const QString& path) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        return f.open(QIODevice::WriteOnly) && f.write("x") == 1;
    }

private slots:
    void initTestCase() {
        QCoreApplication::setOrganizationName(QStringLiteral("Velmora-PK"));
        QCoreApplication::setApplicationName(QStringLiteral("korvex"));
        m_hadDataHome = qEnvironmentVariableIsSet("XDG_DATA_HOME");
        m_oldDataHome = qgetenv("XDG_DATA_HOME");
    }
    void cleanupTestCase() {
        if (m_hadDataHome)
            qputenv("XDG_DATA_HOME", m_oldDataHome);
        else
            qunsetenv("XDG_DATA_HOME");
    }

    void writableProgramFolderKeepsTheStartingFolder() {
        Sandbox box;
        const QString prog = box.filePath(QStringLiteral("prog"));
        const QString start = box.filePath(QStringLiteral("start"));
        QVERIFY(QDir().mkpath(prog) && QDir().mkpath(start));
        qputenv("XDG_DATA_HOME", QFile::encodeName(box.filePath(QStringLiteral("data"))));
        QVERIFY(QDir::setCurrent(start));

        QCOMPARE(ProgramFolder::enterWorkingFolder(prog), QDir(start).canonicalPath());
        QCOMPARE(QDir::currentPath(), QDir(start).canonicalPath());
        QVERIFY(!QFileInfo::exists(box.filePath(QStringLiteral("data"))));
    }

    // A program folder that is not the program's to write: missing, an installed copy's (also
    // when the user could write it, as root can), or without write permission (not testable
    // as root, who may write anywhere).
    void installedOrReadOnlyProgramFolderMovesToTheDataFolder_data() {
        QTest::addColumn<QString>("folder");
        QTest::newRow("missing folder") << "missing";
        QTest::newRow("installed copy") << "installed";
        QTest::newRow("folder without write permission") << "read-only";
    }
    void installedOrReadOnlyProgramFolderMovesToTheDataFolder() {
        QFETCH(QString, folder);
        const bool removeWrite = folder == QLatin1String("read-only");
        if (removeWrite && geteuid() == 0) QSKIP("root may write into any folder");
        Sandbox box;
        const QString prog = box.filePath(QStringLiteral("prog"));
        if (folder == QLatin1String("installed"))
            QVERIFY(touch(QDir(prog).filePath(QLatin1String(ProgramFolder::InstalledMarker))));
        if (removeWrite) {
            QVERIFY(QDir().mkpath(prog));
            QVERIFY(QFile::setPermissions(prog, QFile::ReadOwner | QFile::ExeOwner));
        }
        box.enter();
        qputenv("XDG_DATA_HOME", QFile::encodeName(box.filePath(QStringLiteral("data"))));
        const QString expected = box.filePath(QStringLiteral("data/Velmora-PK/korvex"));

        const QString work = ProgramFolder::enterWorkingFolder(prog);
        if (removeWrite)
            QFile::setPermissions(prog, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QVERIFY(!work.isEmpty());
        QVERIFY(QFileInfo(expected).isDir()); // created on the way
        QCOMPARE(work, QDir(expected).canonicalPath());
        QCOMPARE(QDir::currentPath(), work);
    }

    void dataFolderThatCannotBeMadeIsAFailure() {
        Sandbox box;
        box.enter();
        // A file where the data folder's parent should be.
        QVERIFY(touch(box.filePath(QStringLiteral("data"))));
        qputenv("XDG_DATA_HOME", QFile::encodeName(box.filePath(QStringLiteral("data"))));
        const QString before = QDir::currentPath();
        QCOMPARE(ProgramFolder::enterWorkingFolder(box.filePath(QStringLiteral("missing"))),
                 QString());
        QCOMPARE(QDir::currentPath(), before);
    }

    // An installed copy reads its files from the working folder first, then from its own
    // folder; a copy in a folder of its own reads them where it works only, as it always has.
    void locateFindsTheReadOnlyFiles_data() {
        QTest::addColumn<bool>("installed");
        QTest::addColumn<bool>("inWork");
        QTest::addColumn<bool>("inProgram");
        QTest::addColumn<QString>("expected"); // "work" or "prog"
        QTest::newRow("installed, working folder only") << true << true << false << "work";
        QTest::newRow("installed, program folder only") << true << false << true << "prog";
        QTest::newRow("installed, both: the working folder's") << true << true << true << "work";
        QTest::newRow("installed, neither: named in the working folder")
            << true << false << false << "work";
        QTest::newRow("own folder, program folder only: named in the working folder")
            << false << false << true << "work";
        QTest::newRow("own folder, both: the working folder's") << false << true << true << "work";
    }
    void locateFindsTheReadOnlyFiles() {
        QFETCH(bool, installed);
        QFETCH(bool, inWork);
        QFETCH(bool, inProgram);
        QFETCH(QString, expected);
        Sandbox box;
        const QDir work(box.filePath(QStringLiteral("work")));
        const QString prog = box.filePath(QStringLiteral("prog"));
        QVERIFY(QDir().mkpath(work.path()) && QDir().mkpath(prog));
        if (installed)
            QVERIFY(touch(QDir(prog).filePath(QLatin1String(ProgramFolder::InstalledMarker))));
        // Pictures are named with a folder part, as the diagnosis page names them.
        const QString file = QStringLiteral("Pics//UXO_Clear_2_L.jpg");
        if (inWork) QVERIFY(touch(work.absoluteFilePath(file)));
        if (inProgram) QVERIFY(touch(QDir(prog).absoluteFilePath(file)));

        const QString found = ProgramFolder::locate(file, work, prog);
        const QString base = expected == QLatin1String("work") ? work.path() : prog;
        QCOMPARE(QDir::cleanPath(found), QDir::cleanPath(base + QLatin1Char('/') + file));
    }
};

QTEST_GUILESS_MAIN(TstProgramFolder)
#include "tst_programfolder.moc"
