// New base, Open, Save as and Compress database on the real main window, with the file
// dialogs answered by the scripted prompt service, checked against the files on disk.
#include "cards/newcard.h"
#include "db/connection.h"
#include "db/dataset.h"
#include "db/filecompress.h"
#include "shell/korvexerror.h"
#include "shell/mainwindow.h"
#include "support/windowfixture.h"

#include <QCryptographicHash>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QUuid>

namespace {
QByteArray contents(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Rows of a table read straight from a file, in key order, as text.
QStringList rows(const QString& path, const QString& table) {
    QStringList out;
    const QString name = QUuid::createUuid().toString();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (db.open()) {
            QSqlQuery q(db);
            q.exec(QStringLiteral("SELECT * FROM %1 ORDER BY 1, 2").arg(table));
            while (q.next()) {
                QStringList cells;
                for (int i = 0; i < 8; ++i)
                    cells << q.value(i).toString();
                out << cells.join(QLatin1Char('|'));
            }
        }
    }
    QSqlDatabase::removeDatabase(name);
    return out;
}

QString same(const QString& p) {
    return QFileInfo(p).canonicalFilePath();
}

// Adds a card through the real new-card window; true when the window took it and closed.
bool addCard(WindowFixture& f, const QString& surname) {
    TForm2* form = forms().Form2;
    bool closed = false;
    QTimer::singleShot(0, form, [&] {
        form->Edit1->setText(surname);
        form->Edit4->setText(QStringLiteral("1980"));
        form->RadioButton2->setChecked(true);
        form->Button1->click();
        closed = !form->isVisible();
        if (!closed) form->reject();
    });
    f.w->ToolButton6Click();
    return closed;
}
} // namespace

class TestFileCommands : public QObject {
    Q_OBJECT
private slots:
    void openAnotherDatabase();
    void openCancelled();
    void openRefusedFileKeepsCurrent_data();
    void openRefusedFileKeepsCurrent();
    void newBase_data();
    void newBase();
    void newBaseRefusesExistingFile();
    void newBaseCancelled();
    void saveAsCopy();
    void saveAsCancelled();
    void saveAsOntoItself();
    void saveAsOntoExistingFileWritesNothing();
    void compressKeepsEveryRow();
    void compressRefusesLeftoverTemp_data();
    void compressRefusesLeftoverTemp();
};

void TestFileCommands::openAnotherDatabase() {
    WindowFixture f;
    const QString other = fixtures::makeDatabase(
        f.file("other.vlm"), {"INSERT INTO Card_Index (Number, Famili) VALUES (9, 'Orlov')"});
    f.w->PageControl1->setCurrentWidget(f.w->TabSheet5);
    f.prompts.files << other;

    f.w->N4->trigger();

    QCOMPARE(f.prompts.fileDialogTitles, QStringList{"Open"});
    QCOMPARE(f.w->Db_Path, other);
    QCOMPARE(f.setting("Path"), other);
    QCOMPARE(same(f.w->ADOConnection1->filePath()), same(other));
    QCOMPARE(f.w->ADODataSet1->RecordCount(), 1);
    QCOMPARE(f.w->ADODataSet1->asString("Famili"), QStringLiteral("Orlov"));
    QCOMPARE(f.w->PageControl1->currentWidget(), f.w->TabSheet1);
    QVERIFY(f.messageTexts().isEmpty());
}

void TestFileCommands::openCancelled() {
    WindowFixture f;
    const QString before = f.w->Db_Path;
    f.w->PageControl1->setCurrentWidget(f.w->TabSheet3);
    f.w->N4->trigger(); // no answer scripted: the dialog is cancelled
    QCOMPARE(f.w->Db_Path, before);
    QCOMPARE(f.setting("Path"), before);
    QVERIFY(f.w->ADOConnection1->Connected());
    QCOMPARE(f.w->ADODataSet1->RecordCount(), 3);
    QCOMPARE(f.w->PageControl1->currentWidget(), f.w->TabSheet3);
}

void TestFileCommands::openRefusedFileKeepsCurrent_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("expected"); // in the message shown
    QTest::newRow("text file") << "text"
                               << "Unrecognized database format";
    // Found by the check before the connection leaves the current file.
    QTest::newRow("diagnosis table page overwritten with 0xFF") << "damaged"
                                                                << "malformed";
    // Sound pages, but the data sets opened after the connection cannot read it: the
    // connection has moved and must come back.
    QTest::newRow("points table without a column") << "column"
                                                   << "Place";
}

void TestFileCommands::openRefusedFileKeepsCurrent() {
    QFETCH(QString, kind);
    QFETCH(QString, expected);
    WindowFixture f;
    const QString before = f.w->Db_Path;
    f.w->ActivatePage(f.w->TabSheet1);
    const QString caption = f.w->windowTitle();
    QVERIFY(caption.endsWith(before));

    const QString candidate = f.file("candidate.vlm");
    if (kind == "text") {
        QFile junk(candidate);
        QVERIFY(junk.open(QIODevice::WriteOnly));
        junk.write(QByteArray("This is a letter, not a database.\n").repeated(200));
    } else {
        QStringList sql{"INSERT INTO Card_Index (Number, Famili) VALUES (9, 'Orlov')",
                        "INSERT INTO Table_Date_Krv (Nomer_Izm, Ind_Kl, Data_Izmer, Utest) "
                        "VALUES (1, 1, 45000, 3.5), (2, 1, 45100, 3.1)"};
        if (kind == "column") sql << "ALTER TABLE Table_Toch_Krv DROP COLUMN Place";
        fixtures::makeDatabase(candidate, sql);
        if (kind == "damaged") fixtures::damageTable(candidate, "Table_Date_Krv");
    }
    const QByteArray candidateBytes = contents(candidate);
    f.prompts.files << candidate;

    f.w->N4->trigger();

    QCOMPARE(f.prompts.messages.size(), 1);
    QCOMPARE(f.prompts.messages.first().kind, Prompts::Kind::Error);
    QVERIFY2(f.prompts.messages.first().text.contains(expected),
             qPrintable(f.prompts.messages.first().text));
    // Caption, Db_Path, the setting and the connection all still name the file it had.
    QCOMPARE(f.w->Db_Path, before);
    QCOMPARE(f.setting("Path"), before);
    QCOMPARE(f.w->windowTitle(), caption);
    QVERIFY(f.w->ADOConnection1->Connected());
    QCOMPARE(same(f.w->ADOConnection1->filePath()), same(before));
    QVERIFY(f.w->ADODataSet1->Active());
    QCOMPARE(f.w->ADODataSet1->RecordCount(), 3);
    QCOMPARE(contents(candidate), candidateBytes);

    // The card commands go on working, on the file it had.
    QVERIFY(addCard(f, "Zimina"));
    QVERIFY(f.prompts.messages.size() == 1);
    QCOMPARE(rows(before, "Card_Index").size(), 4);
    QVERIFY(rows(before, "Card_Index").join('\n').contains("Zimina"));
    QCOMPARE(contents(candidate), candidateBytes);

    // And Open goes on working too.
    const QString other = fixtures::makeDatabase(
        f.file("other.vlm"), {"INSERT INTO Card_Index (Number, Famili) VALUES (9, 'Orlov')"});
    f.prompts.files << other;
    f.w->N4->trigger();
    QCOMPARE(f.prompts.messages.size(), 1);
    QCOMPARE(same(f.w->ADOConnection1->filePath()), same(other));
    QCOMPARE(f.setting("Path"), other);
    QCOMPARE(f.w->ADODataSet1->RecordCount(), 1);
}

void TestFileCommands::newBase_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("created");
    QTest::newRow("name without extension") << "clinic"
                                            << "clinic.vlm";
    QTest::newRow("existing .vlm file chosen") << "data.vlm"
                                               << "data.vlm.vlm";
}

void TestFileCommands::newBase() {
    QFETCH(QString, typed);
    QFETCH(QString, created);
    WindowFixture f;
    f.w->PageControl1->setCurrentWidget(f.w->TabSheet5);
    const QByteArray dataBefore = contents(f.file("data.vlm"));
    f.prompts.files << f.file(typed);

    f.w->N11->trigger();

    QCOMPARE(f.prompts.fileDialogTitles, QStringList{"Create a new database"});
    const QString newFile = f.file(created);
    QCOMPARE(contents(newFile), contents(f.file("etalon.ett"))); // a byte copy of the template
    QCOMPARE(f.setting("Path"), newFile);
    QCOMPARE(f.w->Db_Path, newFile);
    QCOMPARE(same(f.w->ADOConnection1->filePath()), same(newFile));
    QVERIFY(f.w->ADODataSet1->Active());
    QCOMPARE(f.w->ADODataSet1->RecordCount(), 0);
    QCOMPARE(f.w->PageControl1->currentWidget(), f.w->TabSheet1);
    QCOMPARE(contents(f.file("data.vlm")), dataBefore);
    QVERIFY(f.messageTexts().isEmpty());
}

void TestFileCommands::newBaseRefusesExistingFile() {
    WindowFixture f;
    // "data" + ".vlm" is the database in use.
    const QByteArray before = contents(f.file("data.vlm"));
    const QString pathBefore = f.setting("Path");
    f.prompts.files << f.file("data");

    f.w->N11->trigger();

    QCOMPARE(contents(f.file("data.vlm")), before);
    QCOMPARE(f.setting("Path"), pathBefore);
    QVERIFY(f.w->ADOConnection1->Connected());
    QCOMPARE(f.w->ADODataSet1->RecordCount(), 3);
    QCOMPARE(f.prompts.messages.size(), 1);
    QVERIFY(f.prompts.messages.first().text.contains("already exists"));
}

void TestFileCommands::newBaseCancelled() {
    WindowFixture f;
    const QStringList before = QDir(f.dir.path()).entryList(QDir::Files);
    const QString pathBefore = f.setting("Path");
    f.w->N11->trigger();
    QCOMPARE(QDir(f.dir.path()).entryList(QDir::Files), before);
    QCOMPARE(f.setting("Path"), pathBefore);
    QCOMPARE(f.w->ADODataSet1->RecordCount(), 3);
}

void TestFileCommands::saveAsCopy() {
    WindowFixture f;
    QDir().mkpath(f.file("copies"));
    const QString copy = f.file("copies/backup.vlm");
    f.w->ADODataSet1->Close();
    f.w->ADODataSet1->setCommandText("select * from Card_Index ORDER BY Famili");
    f.w->Sort_Key = "Famili";
    f.w->ADODataSet1->Open();
    const QString before = f.w->Db_Path;
    f.prompts.files << f.file("copies/backup"); // the default extension is added

    f.w->N5->trigger();

    QCOMPARE(f.prompts.fileDialogTitles, QStringList{"Save as"});
    QCOMPARE(f.messageTexts(), QStringList{"File has been saved successfully"});
    QCOMPARE(rows(copy, "Card_Index"), rows(before, "Card_Index"));
    // The program stays on its own file, listed by date; the remembered order is kept.
    QCOMPARE(f.w->Db_Path, before);
    QCOMPARE(f.setting("Path"), before);
    QCOMPARE(same(f.w->ADOConnection1->filePath()), same(before));
    QCOMPARE(f.w->ADODataSet1->CommandText(), "select * from Card_Index ORDER BY -date");
    QCOMPARE(f.w->ADODataSet1->asString("Famili"), "Sidorov"); // newest first
    QCOMPARE(f.w->Sort_Key, "Famili");
    QCOMPARE(same(QDir::currentPath()), same(f.setting("WorkDir")));
}

void TestFileCommands::saveAsCancelled() {
    WindowFixture f;
    const QStringList before = QDir(f.dir.path()).entryList(QDir::Files);
    const QString statement = f.w->ADODataSet1->CommandText();
    f.w->N5->trigger();
    QCOMPARE(QDir(f.dir.path()).entryList(QDir::Files), before);
    QVERIFY(f.w->ADOConnection1->Connected());
    QCOMPARE(f.w->ADODataSet1->RecordCount(), 3);
    QCOMPARE(f.w->ADODataSet1->CommandText(), statement);
    QVERIFY(f.messageTexts().isEmpty());
}

void TestFileCommands::saveAsOntoItself() {
    WindowFixture f;
    const QByteArray before = contents(f.w->Db_Path);
    f.prompts.files << f.w->Db_Path;
    f.w->N5->trigger();
    QCOMPARE(f.messageTexts(), QStringList{"File already exists"});
    QCOMPARE(contents(f.w->Db_Path), before);
    QVERIFY(f.w->ADOConnection1->Connected());
    QCOMPARE(f.w->ADODataSet1->CommandText(), "select * from Card_Index ORDER BY -date");
    QCOMPARE(f.w->ADODataSet1->RecordCount(), 3);
}

void TestFileCommands::saveAsOntoExistingFileWritesNothing() {
    WindowFixture f;
    const QString other = fixtures::makeDatabase(
        f.file("other.vlm"), {"INSERT INTO Card_Index (Number, Famili) VALUES (9, 'Orlov')"});
    const QByteArray otherBefore = contents(other);
    f.prompts.files << other;

    f.w->N5->trigger();

    QCOMPARE(contents(other), otherBefore);
    QCOMPARE(f.prompts.messages.size(), 1);
    QVERIFY(!f.messageTexts().contains("File has been saved successfully"));
    QVERIFY(f.w->ADOConnection1->Connected()); // back on its own file
    QCOMPARE(f.w->ADODataSet1->RecordCount(), 3);
}

void TestFileCommands::compressKeepsEveryRow() {
    // Several hundred cards with diagnoses and measurements; half the cards deleted again
    // leaves free pages for the compaction to drop.
    QStringList sql;
    sql << "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 400) "
           "INSERT INTO Card_Index (Number, Famili, Name, Date, Pol, Anam) "
           "SELECT i, 'Surname' || i, 'Name', 45000 + i, i % 2, printf('%.500c', 'x') FROM n";
    sql << "INSERT INTO Table_Date_Krv (Nomer_Izm, Ind_Kl, Data_Izmer, Utest) "
           "SELECT 1, \"index\", 45500, 3.5 FROM Card_Index";
    sql << "WITH RECURSIVE p(k) AS (SELECT 1 UNION ALL SELECT k + 1 FROM p WHERE k < 87) "
           "INSERT INTO Tabl_Izmer_Krv (Ind_kl, Ind_izmer, Base_Left, Base_Right, Ind_Toch) "
           "SELECT d.Ind_Kl, 1, k % 16, (k * 7) % 16, k FROM Table_Date_Krv d, p";
    sql << "DELETE FROM Card_Index WHERE Number > 200";
    WindowFixture f(sql);
    const QString db = f.w->Db_Path;
    const QStringList cards = rows(db, "Card_Index");
    const QStringList diagnoses = rows(db, "Table_Date_Krv");
    const QStringList points = rows(db, "Tabl_Izmer_Krv");
    QCOMPARE(cards.size(), 200);
    QCOMPARE(points.size(), 400 * 87);
    const qint64 sizeBefore = QFileInfo(db).size();
    f.w->PageControl1->setCurrentWidget(f.w->TabSheet5);

    f.w->N18->trigger();

    QCOMPARE(f.messageTexts(), QStringList{"Optimisation was successful"});
    QCOMPARE(rows(db, "Card_Index"), cards);
    QCOMPARE(rows(db, "Table_Date_Krv"), diagnoses);
    QCOMPARE(rows(db, "Tabl_Izmer_Krv"), points);
    QVERIFY(QFileInfo(db).size() < sizeBefore);
    QVERIFY(!QFile::exists(f.file("temp.vlm")));
    QCOMPARE(f.w->PageControl1->currentWidget(), f.w->TabSheet1);
    QVERIFY(f.w->ADOConnection1->Connected());
    QCOMPARE(f.w->ADODataSet1->CommandText(), "select * from Card_Index ORDER BY -date");
    QCOMPARE(f.w->ADODataSet1->RecordCount(), 200);
    QCOMPARE(same(QDir::currentPath()), same(f.dir.path())); // the database's folder
}

void TestFileCommands::compressRefusesLeftoverTemp_data() {
    QTest::addColumn<bool>("tempIsFolder");
    QTest::newRow("temp.vlm left by an interrupted run") << false;
    QTest::newRow("temp.vlm is a folder") << true;
}

void TestFileCommands::compressRefusesLeftoverTemp() {
    QFETCH(bool, tempIsFolder);
    WindowFixture f;
    const QString db = f.w->Db_Path;
    const QByteArray before = contents(db);
    const QString temp = f.file("temp.vlm");
    if (tempIsFolder) {
        QVERIFY(QDir().mkpath(temp + "/inside"));
    } else {
        QFile t(temp);
        QVERIFY(t.open(QIODevice::WriteOnly));
        t.write("half a database");
    }

    f.w->N18->trigger();

    QCOMPARE(contents(db), before); // the database is untouched
    QCOMPARE(f.prompts.messages.size(), 1);
    QVERIFY(!f.messageTexts().contains("Optimisation was successful"));
    if (!tempIsFolder) QCOMPARE(contents(temp), QByteArray("half a database"));
    QVERIFY(f.w->ADOConnection1->Connected());
    QCOMPARE(f.w->ADODataSet1->RecordCount(), 3);

    // Straight on the file operation too: it refuses and leaves both files alone.
    f.w->ADOConnection1->Close();
    QVERIFY_THROWS_EXCEPTION(KorvexError, CompressInPlace(db));
    QCOMPARE(contents(db), before);
    QVERIFY(QFileInfo::exists(temp));
}

QTEST_MAIN(TestFileCommands)
#include "tst_filecommands.moc"
