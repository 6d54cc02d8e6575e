// Copies of the database in its backup folder: made with the engine's online backup (also while
// the program has the file open), checked, rotated, at most one a day, listed, and restored over
// a damaged file; and the same through the real window (closing, File > Restore from backup).
#include "../diagnosis/diagnosisfixture.h"
#include "base/korvexerror.h"
#include "cards/cardgrid.h"
#include "cards/cardpage.h"
#include "db/connection.h"
#include "db/databasebackup.h"
#include "db/dataset.h"
#include "db/restoredialog.h"
#include "dbfixture.h"
#include "diagnosis/diagnosiscommands.h"
#include "shell/frame.h"
#include "support/modal.h"
#include "support/sandbox.h"
#include "support/windowfixture.h"
#include "support/windowparts.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTest>

namespace {

const QDateTime kMorning(QDate(2026, 12, 16), QTime(9, 15, 0));

QString integrity(const QString& path) {
    return fixtures::queryValue(path, QStringLiteral("PRAGMA integrity_check")).toString();
}

// Cards, diagnoses and measurement rows, as text, in key order.
QList<QVariantList> contentsOf(const QString& path) {
    QList<QVariantList> all;
    all << fixtures::queryRows(path, QStringLiteral("SELECT * FROM Card_Index ORDER BY 1"));
    all << fixtures::queryRows(path, QStringLiteral("SELECT * FROM Table_Date_Krv ORDER BY 1"));
    all << fixtures::queryRows(path, QStringLiteral("SELECT * FROM Tabl_Izmer_Krv ORDER BY 1"));
    return all;
}

int countOf(const QString& path, const char* table) {
    return fixtures::queryValue(path,
                                QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(table)))
        .toInt();
}

QStringList backupNames(const QString& dbPath) {
    return QDir(backup::Folder(dbPath)).entryList(QDir::Files, QDir::Name);
}

QByteArray bytesOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Overwrites one page in the middle of the file with 0xFF bytes, as a failing disk would.
void damageMiddle(const QString& path) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadWrite));
    const QByteArray header = f.read(100);
    const int pageSize = (quint8(header[16]) << 8) | quint8(header[17]);
    const qint64 pages = f.size() / pageSize;
    QVERIFY(pages >= 3);
    QVERIFY(f.seek((pages / 2) * pageSize));
    QCOMPARE(f.write(QByteArray(pageSize, '\xff')), qint64(pageSize));
}

QString bigDatabase(const QString& path) {
    // Enough pages that the middle one holds rows, not only the schema.
    QStringList sql;
    for (int i = 0; i < 200; ++i)
        sql << QStringLiteral("INSERT INTO Card_Index (Number, Famili, Name, Date, Pol, Anam) "
                              "VALUES (%1, 'Surname%1', 'Name', 45000, 1, '%2')")
                   .arg(i + 10)
                   .arg(QString(300, QLatin1Char('a' + i % 26)));
    makeSmallDatabase(path);
    fixtures::execSql(path, sql);
    return path;
}

void setReadOnly(const QString& folder) {
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner |
                                      QFileDevice::ReadGroup | QFileDevice::ExeGroup);
}
void setWritable(const QString& folder) {
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                      QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                                      QFileDevice::ExeGroup);
}

} // namespace

class TestBackup : public QObject {
    Q_OBJECT
private slots:
    void copyIsTheDatabase_data();
    void copyIsTheDatabase();
    void eleventhCopyRemovesTheOldest();
    void atMostOnceADay_data();
    void atMostOnceADay();
    void failedBackupLeavesNothing_data();
    void failedBackupLeavesNothing();
    void listingShowsDamagedCopies();
    void restoreAfterDamage();
    void refusedRestoreChangesNothing_data();
    void refusedRestoreChangesNothing();
    void restoreOverAnInterruptedWrite();
    void closingMakesABackup();
    void closingWithReadOnlyBackupFolder();
    void restoreThroughTheWindow_data();
    void restoreThroughTheWindow();
    void restoreRefusedDuringDiagnosis();
};

void TestBackup::copyIsTheDatabase_data() {
    QTest::addColumn<int>("state");
    QTest::newRow("closed") << 0;
    QTest::newRow("open in the program") << 1;
    // An uncommitted write is not in the copy; what was committed is.
    QTest::newRow("open, a write not yet committed") << 2;
}

void TestBackup::copyIsTheDatabase() {
    QFETCH(int, state);
    Sandbox dir;
    const QString db = makeSmallDatabase(dir.filePath(QStringLiteral("data.vlm")));
    const QList<QVariantList> before = contentsOf(db);
    Connection c;
    if (state > 0) {
        c.setConnectionString(Connection::BuildConnectionString(db));
        c.Open();
    }
    if (state == 2) {
        c.BeginTrans();
        c.Execute(QStringLiteral("INSERT INTO Card_Index (Number, Famili) VALUES (77, 'Late')"));
    }

    const QString copy = backup::MakeBackup(db, kMorning);
    if (state == 2) c.RollbackTrans();
    c.Close();

    QCOMPARE(QFileInfo(copy).fileName(), QStringLiteral("data-2026-12-16-091500.vlm"));
    QCOMPARE(QFileInfo(copy).absolutePath(), QDir(dir.path()).filePath(QStringLiteral("backup")));
    QCOMPARE(integrity(copy), QStringLiteral("ok"));
    QCOMPARE(contentsOf(copy), before);
    QCOMPARE(countOf(copy, "Card_Index"), 3);
    QCOMPARE(countOf(copy, "Table_Date_Krv"), 3);
    // Nothing but the copy is left in the folder (no partial file, no journal).
    QCOMPARE(backupNames(db), QStringList{QStringLiteral("data-2026-12-16-091500.vlm")});

    const QList<BackupCopy> listed = backup::ListBackups(db);
    QCOMPARE(listed.size(), 1);
    QCOMPARE(listed[0].path, copy);
    QCOMPARE(listed[0].made, kMorning);
    QCOMPARE(listed[0].size, QFileInfo(copy).size());
    QCOMPARE(listed[0].cards, qint64(3));
    QVERIFY(!listed[0].keptBeforeRestore);
}

void TestBackup::eleventhCopyRemovesTheOldest() {
    Sandbox dir;
    const QString db = makeSmallDatabase(dir.filePath(QStringLiteral("data.vlm")));
    // Copies of another database in the same folder are not this one's to rotate.
    const QString other = makeSmallDatabase(dir.filePath(QStringLiteral("data-old.vlm")));
    backup::MakeBackup(other, kMorning.addDays(-30));
    // A file kept before a restore stays whatever the rotation does.
    const QString firstCopy = backup::MakeBackup(db, kMorning.addDays(-20));
    const QString kept = backup::RestoreBackup(db, firstCopy, kMorning.addDays(-20).addSecs(60));
    QFile::remove(firstCopy);

    QStringList made;
    for (int day = 0; day < 11; ++day)
        made << QFileInfo(backup::MakeBackup(db, kMorning.addDays(day))).fileName();
    // Two in one second get a name each; the later one is listed as the newer.
    made << QFileInfo(backup::MakeBackup(db, kMorning.addDays(10))).fileName();
    QCOMPARE(made.last(), QStringLiteral("data-2026-12-26-091500-2.vlm"));

    QStringList expected = made.mid(2); // the two oldest went
    expected << QFileInfo(kept).fileName();
    expected.sort();
    QStringList names = backupNames(db);
    names.removeAll(QStringLiteral("data-old-2026-11-16-091500.vlm"));
    QCOMPARE(names, expected);
    QVERIFY(
        QFileInfo::exists(backup::Folder(db) + QStringLiteral("/data-old-2026-11-16-091500.vlm")));

    const QList<BackupCopy> listed = backup::ListBackups(db);
    QCOMPARE(listed.size(), 11);
    QCOMPARE(QFileInfo(listed.first().path).fileName(), made.last()); // newest first
    QVERIFY(listed.last().keptBeforeRestore);
}

void TestBackup::atMostOnceADay_data() {
    QTest::addColumn<QStringList>("existing"); // copies made before, by the stamp in the name
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<bool>("copied");
    const QDateTime evening(QDate(2026, 12, 16), QTime(23, 59, 59));
    QTest::newRow("no copy yet") << QStringList{} << evening << true;
    QTest::newRow("one this morning") << QStringList{"2026-12-16-000001"} << evening << false;
    QTest::newRow("the newest yesterday")
        << QStringList{"2026-12-14-120000", "2026-12-15-235959"} << evening << true;
    QTest::newRow("only a file kept before a restore today")
        << QStringList{"2026-12-15-100000", "2026-12-16-080000-before-restore"} << evening << true;
    QTest::newRow("just after midnight") << QStringList{"2026-12-16-235959"}
                                         << QDateTime(QDate(2026, 12, 17), QTime(0, 0, 1)) << true;
}

void TestBackup::atMostOnceADay() {
    QFETCH(QStringList, existing);
    QFETCH(QDateTime, now);
    QFETCH(bool, copied);
    Sandbox dir;
    const QString db = makeSmallDatabase(dir.filePath(QStringLiteral("data.vlm")));
    QVERIFY(QDir().mkpath(backup::Folder(db)));
    for (const QString& stamp : existing)
        QVERIFY(QFile::copy(db, backup::Folder(db) + QStringLiteral("/data-%1.vlm").arg(stamp)));

    const QString copy = backup::MakeDailyBackup(db, now);
    QCOMPARE(!copy.isEmpty(), copied);
    QCOMPARE(backupNames(db).size(), existing.size() + (copied ? 1 : 0));
    if (copied) QCOMPARE(integrity(copy), QStringLiteral("ok"));
}

void TestBackup::failedBackupLeavesNothing_data() {
    QTest::addColumn<int>("obstacle");
    QTest::newRow("read-only backup folder") << 0;
    QTest::newRow("a file named backup") << 1;
    QTest::newRow("the database is gone") << 2;
    // The online copy takes the pages as they are; the check of the copy finds the damage.
    QTest::newRow("the database is damaged") << 3;
}

void TestBackup::failedBackupLeavesNothing() {
    QFETCH(int, obstacle);
    Sandbox dir;
    const QString db = makeSmallDatabase(dir.filePath(QStringLiteral("data.vlm")));
    const QString folder = backup::Folder(db);
    if (obstacle == 0) {
        QVERIFY(QDir().mkpath(folder));
        setReadOnly(folder);
    } else if (obstacle == 1) {
        QFile f(folder);
        QVERIFY(f.open(QIODevice::WriteOnly));
    } else if (obstacle == 2) {
        QVERIFY(QFile::remove(db));
    } else {
        fixtures::damageTable(db, QStringLiteral("Tabl_Izmer_Krv"));
    }
    QString message;
    try {
        backup::MakeBackup(db, kMorning);
    } catch (const KorvexError& e) {
        message = e.message();
    }
    if (obstacle == 0) setWritable(folder);
    QVERIFY2(message.startsWith(QStringLiteral("No backup of the database '%1' was made: ")
                                    .arg(QDir::toNativeSeparators(db))),
             qPrintable(message));
    if (obstacle == 3)
        QVERIFY2(message.contains(QStringLiteral("integrity check")), qPrintable(message));
    if (obstacle != 1) QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList());
}

void TestBackup::listingShowsDamagedCopies() {
    Sandbox dir;
    const QString db = makeSmallDatabase(dir.filePath(QStringLiteral("data.vlm")));
    backup::MakeBackup(db, kMorning);
    const QString unreadable = backup::MakeBackup(db, kMorning.addDays(1));
    QFile f(unreadable);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(QByteArray(4096, 'x'));
    f.close();

    const QList<BackupCopy> listed = backup::ListBackups(db);
    QCOMPARE(listed.size(), 2);
    QCOMPARE(listed[0].path, unreadable);
    QVERIFY(listed[0].damaged());
    QVERIFY(!listed[0].problem.isEmpty());
    QCOMPARE(listed[0].size, qint64(4096));
    QCOMPARE(listed[1].cards, qint64(3));

    // The dialog lists it as damaged and will not restore it.
    RestoreDialog dialog(listed, db);
    QCOMPARE(dialog.BackupList->rowCount(), 2);
    QCOMPARE(dialog.BackupList->item(0, 0)->text(), QStringLiteral("2026-12-17 09:15:00"));
    QCOMPARE(dialog.BackupList->item(0, 2)->text(), QStringLiteral("damaged"));
    QVERIFY(!dialog.RestoreButton->isEnabled());
    dialog.BackupList->selectRow(1);
    QCOMPARE(dialog.BackupList->item(1, 2)->text(), QStringLiteral("3"));
    QVERIFY(dialog.RestoreButton->isEnabled());
    QCOMPARE(dialog.Chosen().path, listed[1].path);
}

void TestBackup::restoreAfterDamage() {
    Sandbox dir;
    const QString db = bigDatabase(dir.filePath(QStringLiteral("data.vlm")));
    const QList<QVariantList> good = contentsOf(db);
    const QString copy = backup::MakeBackup(db, kMorning);
    damageMiddle(db);
    QVERIFY(integrity(db) != QStringLiteral("ok"));
    const QByteArray damaged = bytesOf(db);

    const QString kept = backup::RestoreBackup(db, copy, kMorning.addSecs(3600));

    QCOMPARE(QFileInfo(kept).fileName(),
             QStringLiteral("data-2026-12-16-101500-before-restore.vlm"));
    QCOMPARE(bytesOf(kept), damaged);
    QCOMPARE(integrity(db), QStringLiteral("ok"));
    QCOMPARE(countOf(db, "Card_Index"), 203);
    QCOMPARE(countOf(db, "Table_Date_Krv"), 3);
    QCOMPARE(countOf(db, "Tabl_Izmer_Krv"), 8);
    QCOMPARE(contentsOf(db), good);
    // Nothing of the restore is left beside the database.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), (QStringList{QStringLiteral("data.vlm")}));
}

void TestBackup::refusedRestoreChangesNothing_data() {
    QTest::addColumn<int>("obstacle");
    QTest::addColumn<QString>("expected"); // the message starts so; %1 the copy, %2 the database
    QTest::newRow("damaged copy") << 0 << QStringLiteral("The copy '%1' is damaged");
    QTest::newRow("database open in another copy of the program")
        << 1 << QStringLiteral("The database '%2' is open in another copy of the program.");
    QTest::newRow("database marked read-only")
        << 2 << QStringLiteral("The database '%2' is marked read-only.");
}

void TestBackup::refusedRestoreChangesNothing() {
    QFETCH(int, obstacle);
    QFETCH(QString, expected);
    Sandbox dir;
    const QString db = bigDatabase(dir.filePath(QStringLiteral("data.vlm")));
    const QString copy = backup::MakeBackup(db, kMorning);
    Connection other;
    if (obstacle == 0) damageMiddle(copy);
    if (obstacle == 1) {
        other.setConnectionString(Connection::BuildConnectionString(db));
        other.Open();
    }
    if (obstacle == 2) QFile::setPermissions(db, QFileDevice::ReadOwner | QFileDevice::ReadGroup);
    const QByteArray before = bytesOf(db);
    QString message;
    try {
        backup::RestoreBackup(db, copy, kMorning.addSecs(60));
    } catch (const KorvexError& e) {
        message = e.message();
    }
    other.Close();
    expected.replace(QStringLiteral("%1"), QDir::toNativeSeparators(copy))
        .replace(QStringLiteral("%2"), QDir::toNativeSeparators(db));
    QVERIFY2(message.startsWith(expected), qPrintable(message));
    QCOMPARE(bytesOf(db), before);
    QCOMPARE(backupNames(db), QStringList{QFileInfo(copy).fileName()});
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("data.vlm")});
}

void TestBackup::restoreOverAnInterruptedWrite() {
    Sandbox dir;
    const QString db = bigDatabase(dir.filePath(QStringLiteral("data.vlm")));
    const QList<QVariantList> good = contentsOf(db);
    const QString copy = backup::MakeBackup(db, kMorning);
    // The file and its journal as a write left them when the program was killed in the middle
    // of it: changed pages in the file, the old ones in the journal.
    const QString work = dir.filePath(QStringLiteral("work.vlm"));
    QVERIFY(QFile::copy(db, work));
    {
        QSqlDatabase w = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("w"));
        w.setDatabaseName(work);
        QVERIFY(w.open());
        QSqlQuery q(w);
        QVERIFY(q.exec(QStringLiteral("PRAGMA cache_size=2")));
        QVERIFY(q.exec(QStringLiteral("BEGIN")));
        QVERIFY(q.exec(QStringLiteral("UPDATE Card_Index SET Anam = 'changed', Famili = 'X'")));
        QVERIFY(QFileInfo(work + QStringLiteral("-journal")).size() > 0);
        QFile::remove(db);
        QVERIFY(QFile::copy(work, db));
        QVERIFY(QFile::copy(work + QStringLiteral("-journal"), db + QStringLiteral("-journal")));
        QVERIFY(q.exec(QStringLiteral("ROLLBACK")));
        q.finish();
        w.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("w"));
    QVERIFY(bytesOf(db) != bytesOf(copy));

    const QString kept = backup::RestoreBackup(db, copy, kMorning.addSecs(60));

    // The journal went with the file it belongs to; the restored file is the copy.
    QVERIFY(!QFileInfo::exists(db + QStringLiteral("-journal")));
    QCOMPARE(contentsOf(db), good);
    QCOMPARE(integrity(db), QStringLiteral("ok"));
    // Opened for writing, the kept file rolls its journal back: the last committed state.
    fixtures::execSql(kept, {QStringLiteral("SELECT count(*) FROM Card_Index")});
    QVERIFY(!QFileInfo::exists(kept + QStringLiteral("-journal")));
    QCOMPARE(contentsOf(kept), good);
}

void TestBackup::closingMakesABackup() {
    WindowFixture f;
    const QString db = f.file(QStringLiteral("data.vlm"));
    f.w->close();
    const QStringList names = backupNames(db);
    QCOMPARE(names.size(), 1);
    QVERIFY2(
        names[0].startsWith(QStringLiteral("data-%1-")
                                .arg(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")))),
        qPrintable(names[0]));
    QCOMPARE(countOf(backup::Folder(db) + QLatin1Char('/') + names[0], "Card_Index"), 3);
    QVERIFY(f.prompts.messages.isEmpty());
}

void TestBackup::closingWithReadOnlyBackupFolder() {
    WindowFixture f;
    const QString folder = backup::Folder(f.file(QStringLiteral("data.vlm")));
    QVERIFY(QDir().mkpath(folder));
    setReadOnly(folder);
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(QStringLiteral("^No backup of the database")));
    f.w->close();
    setWritable(folder);
    QVERIFY(!f.w->isVisible());
    QVERIFY2(shell(f.w)->Status(0).startsWith(QStringLiteral("No backup of the database")),
             qPrintable(shell(f.w)->Status(0)));
    QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList());
    // No box waits for an answer on the way out; the settings were still written.
    QVERIFY(f.prompts.messages.isEmpty());
    QCOMPARE(f.setting(QStringLiteral("Porog")), QStringLiteral("70"));
}

void TestBackup::restoreThroughTheWindow_data() {
    QTest::addColumn<bool>("beforeStart");
    QTest::newRow("damaged while the program has it open") << false;
    // The start leaves a damaged file for default.vlm; its copies are still offered, and the
    // restored file becomes the one in use again.
    QTest::newRow("damaged before the start") << true;
}

void TestBackup::restoreThroughTheWindow() {
    QFETCH(bool, beforeStart);
    QByteArray damaged;
    // A copy, then work after it (one card gone), then the file damaged.
    const auto copyWorkDamage = [&](WindowFixture& f) {
        const QString db = f.file(QStringLiteral("data.vlm"));
        backup::MakeBackup(db, kMorning);
        fixtures::execSql(db, {QStringLiteral("DELETE FROM Card_Index WHERE Famili = 'Sidorov'")});
        QCOMPARE(countOf(db, "Card_Index"), 2);
        // Before the start: damage in the card list, which the start reads.
        if (beforeStart)
            fixtures::damageTable(db, QStringLiteral("Card_Index"));
        else
            damageMiddle(db);
        QVERIFY(integrity(db) != QStringLiteral("ok"));
        damaged = bytesOf(db);
    };
    WindowFixture f(WindowFixture::threeCards(),
                    beforeStart ? std::function<void(WindowFixture&)>(copyWorkDamage)
                                : std::function<void(WindowFixture&)>());
    const QString db = f.file(QStringLiteral("data.vlm"));
    if (beforeStart) {
        QCOMPARE(QFileInfo(files(f.w)->Db_Path).fileName(), QStringLiteral("default.vlm"));
    } else {
        // The check of the pages after the start has seen the file sound.
        QTRY_COMPARE(files(f.w)->PageChecksDone(), 1);
        copyWorkDamage(f);
        invoke(f.w, "ReloadCardList");
    }
    if (QTest::currentTestFailed()) return;
    // What reading the damaged file said before the restore (the diagnoses of the card that
    // became current may lie in the damaged page) is not the restore's.
    f.prompts.messages.clear();

    f.prompts.answers << QMessageBox::Yes;
    int listed = -1;
    QString heading;
    const bool shown =
        fixtures::withModal([&] { action(f.w, "NRestore")->trigger(); },
                            [&](QDialog* d) {
                                auto* dialog = qobject_cast<RestoreDialog*>(d);
                                QVERIFY(dialog);
                                listed = dialog->BackupList->rowCount();
                                heading =
                                    dialog->findChild<QLabel*>(QStringLiteral("Heading"))->text();
                                dialog->RestoreButton->click();
                            });
    QVERIFY(shown);
    QCOMPARE(listed, 1);
    QVERIFY2(heading.contains(QDir::toNativeSeparators(db)), qPrintable(heading));

    QVERIFY(!f.prompts.messages.isEmpty());
    const Prompts::Message& question = f.prompts.messages.first();
    QCOMPARE(question.kind, Prompts::Kind::Question);
    QCOMPARE(question.defaultButton, QMessageBox::No);
    QVERIFY(question.text.contains(QStringLiteral("2026-12-16 09:15:00 (3 cards)")));
    QVERIFY2(f.prompts.messages.last().text.startsWith(
                 QStringLiteral("The database was restored from its copy of 2026-12-16 09:15:00.")),
             qPrintable(f.prompts.messages.last().text));

    // The window works on the restored file and lists its cards.
    QVERIFY(files(f.w)->ADOConnection1->Connected());
    QCOMPARE(files(f.w)->ADOConnection1->filePath(), QFileInfo(db).canonicalFilePath());
    QVERIFY(shell(f.w)->IsCurrent(Page::Cards));
    QStringList surnames;
    for (const QVariant& v : listColumn(cardList(f.w), CardListModel::Surname))
        surnames << v.toString();
    surnames.sort();
    QCOMPARE(surnames, (QStringList{"Ivanova", "Petrov", "Sidorov"}));
    QCOMPARE(cards(f.w)->DBGrid4->model()->rowCount(), 3);
    QCOMPARE(integrity(db), QStringLiteral("ok"));
    if (beforeStart)
        QCOMPARE(QFileInfo(f.setting(QStringLiteral("Path"))).canonicalFilePath(),
                 QFileInfo(db).canonicalFilePath());

    // The damaged file was kept first, as it was.
    const QList<BackupCopy> copies = backup::ListBackups(db);
    QCOMPARE(copies.size(), 2);
    QVERIFY(copies.first().keptBeforeRestore);
    QCOMPARE(bytesOf(copies.first().path), damaged);
}

void TestBackup::restoreRefusedDuringDiagnosis() {
    DiagnosisFixture f;
    const QString copy = backup::MakeBackup(f.file(), kMorning);
    f.enterPage();
    QVERIFY(f.startNew([](TForm8* d) { d->Button2->click(); }));
    QVERIFY(!action(f.w, "N1")->isEnabled());
    // The menu is closed; the command itself refuses too (a key, a script).
    const bool shown = fixtures::withModal([&] { invoke(f.w, "NRestoreClick"); }, [](QDialog*) {});
    QVERIFY(!shown);
    QVERIFY(f.prompts.messages.isEmpty());
    QVERIFY(diagnosis(f.w)->Session->HasDiagnosis());
    QVERIFY(files(f.w)->ADOConnection1->Connected());
    QCOMPARE(backupNames(f.file()), QStringList{QFileInfo(copy).fileName()});
}

QTEST_MAIN(TestBackup)
#include "tst_backup.moc"
