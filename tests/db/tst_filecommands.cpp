// New base, Open, Save as and Compress database on the real main window, with the file
// dialogs answered by the scripted prompt service, checked against the files on disk.
#include "base/databaselock.h"
#include "base/korvexerror.h"
#include "cards/newcard.h"
#include "db/connection.h"
#include "db/dataset.h"
#include "db/filecompress.h"
#include "db/statements.h"
#include "support/windowfixture.h"
#include "support/windowparts.h"

#include <QAction>
#include <QApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QUuid>
#include <thread>
#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace {
// A file that is missing or cannot be read gives the same empty array as an empty file. Where that
// matters, the tests check the existence of the file separately.
QByteArray contents(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Rows of a table read straight from a file, in key order, as text.
QStringList rows(const QString& path, const QString& table) {
    // Stays empty when the file cannot be opened, so callers also check the number of rows or
    // compare with a list known to have some.
    QStringList out;
    // A fresh name for each call keeps this connection apart from the program's own and from
    // earlier calls.
    const QString name = QUuid::createUuid().toString();
    {
        // The inner block ends the life of db and the query before removeDatabase(). Qt requires
        // that no object still uses a connection when it is removed.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        // Read-only, so looking at a file neither creates a missing one nor changes the bytes that
        // the tests compare.
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (db.open()) {
            QSqlQuery q(db);
            // Sorting by the first two columns makes the lists comparable before and after the
            // file is rewritten, when the physical order of the rows may differ.
            q.exec(QStringLiteral("SELECT * FROM %1 ORDER BY 1, 2").arg(table));
            while (q.next()) {
                QStringList cells;
                // Eight cells are taken whatever the table. A column beyond the last one gives an
                // invalid value, which becomes an empty cell.
                for (int i = 0; i < 8; ++i)
                    cells << q.value(i).toString();
                out << cells.join(QLatin1Char('|'));
            }
        }
    }
    QSqlDatabase::removeDatabase(name);
    return out;
}

// Resolves links, dots and relative parts against the current folder, so two spellings of one file
// compare equal. A file that does not exist gives an empty string.
QString same(const QString& p) {
    return QFileInfo(p).canonicalFilePath();
}

// Adds a card through the real new-card window; true when the window took it and closed.
bool addCard(WindowFixture& f, const QString& surname) {
    TForm2* form = forms().Form2;
    bool closed = false;
    // Queued before the command starts, because invoke() does not return while the window is up.
    // The timer fires in the window's own event loop, fills the fields and presses the button. The
    // lambda writes to the local closed, so it has to run before addCard() returns.
    QTimer::singleShot(0, form, [&] {
        form->Edit1->setText(surname);
        form->Edit4->setText(QStringLiteral("1980"));
        form->RadioButton2->setChecked(true);
        form->Button1->click();
        closed = !form->isVisible();
        // A window that refused the input is still open. Without this reject() the command would
        // never return and the test would hang.
        if (!closed) form->reject();
    });
    invoke(f.w, "ToolButton6Click");
    return closed;
}
} // namespace

// The tests follow one path: script the answers in f.prompts, trigger the menu action, then
// compare messages, current path, stored setting, connection, card list and the files on disk.
// Each test builds its own WindowFixture, or a bare folder in the last one, so no state passes
// from one to the next. The answers must be queued before the trigger, since the command takes
// them while it runs.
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
    void saveAsOntoExistingFileWritesNothing_data();
    void saveAsOntoExistingFileWritesNothing();
    void fileDialogsTakeTheNamesTheCommandNeeds_data();
    void fileDialogsTakeTheNamesTheCommandNeeds();
    void compressKeepsEveryRow();
    void compressWithLeftoverTemp_data();
    void compressWithLeftoverTemp();
    void compressHonoursTheFileMode_data();
    void compressHonoursTheFileMode();
    void compressWithRelativePath_data();
    void compressWithRelativePath();
    void compressRefusedWhileAnotherCopyHasTheFile();
    void openWaitsForACompressionOfAnotherCopy();
};

void TestFileCommands::openAnotherDatabase() {
    WindowFixture f;
    // One card here against three in the fixture's file, so the card count alone tells which file
    // the list shows.
    const QString other = fixtures::makeDatabase(
        f.file("other.vlm"), {"INSERT INTO Card_Index (Number, Famili) VALUES (9, 'Orlov')"});
    // Starting on another page makes the change to page 1 visible.
    tabs(f.w)->setCurrentWidget(sheet(f.w, 5));
    f.prompts.files << other;

    action(f.w, "N4")->trigger();

    QCOMPARE(f.prompts.fileDialogTitles, QStringList{"Open"});
    QCOMPARE(files(f.w)->Db_Path, other);
    // The path is kept in three places, Db_Path, the stored setting and the open connection, and a
    // successful Open has to move all three together.
    QCOMPARE(f.setting("Path"), other);
    QCOMPARE(same(files(f.w)->ADOConnection1->filePath()), same(other));
    QCOMPARE(cardList(f.w)->cardCount(), 1);
    QCOMPARE(files(f.w)->ADODataSet1->asString("Famili"), QStringLiteral("Orlov"));
    QCOMPARE(tabs(f.w)->currentWidget(), sheet(f.w, 1));
    QVERIFY(f.messageTexts().isEmpty());
}

void TestFileCommands::openCancelled() {
    WindowFixture f;
    const QString before = files(f.w)->Db_Path;
    // A page other than the one a successful Open ends on, so staying here shows that the
    // cancelled command did not touch the window.
    tabs(f.w)->setCurrentWidget(sheet(f.w, 3));
    action(f.w, "N4")->trigger(); // no answer scripted: the dialog is cancelled
    QCOMPARE(files(f.w)->Db_Path, before);
    QCOMPARE(f.setting("Path"), before);
    QVERIFY(files(f.w)->ADOConnection1->Connected());
    QCOMPARE(cardList(f.w)->cardCount(), 3);
    QCOMPARE(tabs(f.w)->currentWidget(), sheet(f.w, 3));
}

// The rows differ in how far the opening gets before it fails, and so in how much has to be
// undone. The second column is a part of the text of the error message.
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
    const QString before = files(f.w)->Db_Path;
    // The title is saved after the card page is active, as it then ends with the path of the file.
    // That makes it a check on which file the window names.
    shell(f.w)->Activate(Page::Cards);
    const QString caption = f.w->windowTitle();
    QVERIFY(caption.endsWith(before));

    const QString candidate = f.file("candidate.vlm");
    if (kind == "text") {
        QFile junk(candidate);
        QVERIFY(junk.open(QIODevice::WriteOnly));
        // The line is 34 bytes long, 6800 in all, well beyond the 100 bytes of an SQLite header,
        // so there is a complete header of wrong content to read.
        junk.write(QByteArray("This is a letter, not a database.\n").repeated(200));
    } else {
        // The two diagnoses give Table_Date_Krv content of its own, so the damage hits a table
        // with rows in it.
        QStringList sql{"INSERT INTO Card_Index (Number, Famili) VALUES (9, 'Orlov')",
                        "INSERT INTO Table_Date_Krv (Nomer_Izm, Ind_Kl, Data_Izmer, Utest) "
                        "VALUES (1, 1, 45000, 3.5), (2, 1, 45100, 3.1)"};
        if (kind == "column") sql << "ALTER TABLE Table_Toch_Krv DROP COLUMN Place";
        fixtures::makeDatabase(candidate, sql);
        // The bytes can be overwritten only once SQLite has finished writing the file. The missing
        // column, in contrast, is ordinary SQL and goes into the list before the file is made.
        if (kind == "damaged") fixtures::damageTable(candidate, "Table_Date_Krv");
    }
    // Taken after the damage is done, so later comparisons show whether the refused Open wrote
    // anything to the candidate.
    const QByteArray candidateBytes = contents(candidate);
    f.prompts.files << candidate;

    action(f.w, "N4")->trigger();

    QCOMPARE(f.prompts.messages.size(), 1);
    QCOMPARE(f.prompts.messages.first().kind, Prompts::Kind::Error);
    QVERIFY2(f.prompts.messages.first().text.contains(expected),
             qPrintable(f.prompts.messages.first().text));
    // Caption, Db_Path, the setting and the connection all still name the file it had.
    QCOMPARE(files(f.w)->Db_Path, before);
    QCOMPARE(f.setting("Path"), before);
    QCOMPARE(f.w->windowTitle(), caption);
    QVERIFY(files(f.w)->ADOConnection1->Connected());
    QCOMPARE(same(files(f.w)->ADOConnection1->filePath()), same(before));
    QVERIFY(cardList(f.w)->isOpen());
    QCOMPARE(cardList(f.w)->cardCount(), 3);
    QCOMPARE(contents(candidate), candidateBytes);

    // The card commands go on working, on the file it had.
    QVERIFY(addCard(f, "Zimina"));
    // Still just the error from Open: storing the card raised no message of its own. The file then
    // has the fixture's three cards and the new one, four in all.
    QVERIFY(f.prompts.messages.size() == 1);
    QCOMPARE(rows(before, "Card_Index").size(), 4);
    QVERIFY(rows(before, "Card_Index").join('\n').contains("Zimina"));
    QCOMPARE(contents(candidate), candidateBytes);

    // And Open goes on working too.
    const QString other = fixtures::makeDatabase(
        f.file("other.vlm"), {"INSERT INTO Card_Index (Number, Famili) VALUES (9, 'Orlov')"});
    f.prompts.files << other;
    action(f.w, "N4")->trigger();
    // The count stays at one, so the second Open succeeded silently after the failed one.
    QCOMPARE(f.prompts.messages.size(), 1);
    QCOMPARE(same(files(f.w)->ADOConnection1->filePath()), same(other));
    QCOMPARE(f.setting("Path"), other);
    QCOMPARE(cardList(f.w)->cardCount(), 1);
}

// The extension is added to whatever was typed, even if it is there already: data.vlm becomes
// data.vlm.vlm. Choosing an existing database in this dialog therefore does not hit that database.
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
    tabs(f.w)->setCurrentWidget(sheet(f.w, 5));
    // The file in use is saved as bytes, because the second row types its very name and it must
    // come through unchanged.
    const QByteArray dataBefore = contents(f.file("data.vlm"));
    f.prompts.files << f.file(typed);

    action(f.w, "N11")->trigger();

    QCOMPARE(f.prompts.fileDialogTitles, QStringList{"Create a new database"});
    QCOMPARE(f.prompts.fileRequests.first().kind, FileDialogRequest::Kind::Save);
    const QString newFile = f.file(created);
    // Compared after the program has opened the new file, so this also shows that opening an empty
    // base writes nothing into it.
    QCOMPARE(contents(newFile), contents(f.file("etalon.ett"))); // a byte copy of the template
    QCOMPARE(f.setting("Path"), newFile);
    QCOMPARE(files(f.w)->Db_Path, newFile);
    QCOMPARE(same(files(f.w)->ADOConnection1->filePath()), same(newFile));
    QVERIFY(cardList(f.w)->isOpen());
    QCOMPARE(cardList(f.w)->cardCount(), 0);
    QCOMPARE(tabs(f.w)->currentWidget(), sheet(f.w, 1));
    QCOMPARE(contents(f.file("data.vlm")), dataBefore);
    QVERIFY(f.messageTexts().isEmpty());
}

void TestFileCommands::newBaseRefusesExistingFile() {
    WindowFixture f;
    // "data" + ".vlm" is the database in use.
    const QByteArray before = contents(f.file("data.vlm"));
    const QString pathBefore = f.setting("Path");
    f.prompts.files << f.file("data");

    action(f.w, "N11")->trigger();

    // The bytes prove that the template was not copied over the database in use, and the checks
    // below that the window still works on it.
    QCOMPARE(contents(f.file("data.vlm")), before);
    QCOMPARE(f.setting("Path"), pathBefore);
    QVERIFY(files(f.w)->ADOConnection1->Connected());
    QCOMPARE(cardList(f.w)->cardCount(), 3);
    QCOMPARE(f.prompts.messages.size(), 1);
    QVERIFY(f.prompts.messages.first().text.contains("already exists"));
}

void TestFileCommands::newBaseCancelled() {
    WindowFixture f;
    // The folder listing before and after shows that a cancelled dialog leaves no new file behind.
    const QStringList before = QDir(f.dir.path()).entryList(QDir::Files);
    const QString pathBefore = f.setting("Path");
    action(f.w, "N11")->trigger();
    QCOMPARE(QDir(f.dir.path()).entryList(QDir::Files), before);
    QCOMPARE(f.setting("Path"), pathBefore);
    QCOMPARE(cardList(f.w)->cardCount(), 3);
}

void TestFileCommands::saveAsCopy() {
    WindowFixture f;
    // The target folder has to exist, since the copy goes into a folder other than that of the
    // database.
    QDir().mkpath(f.file("copies"));
    const QString copy = f.file("copies/backup.vlm");
    // The statement and Sort_Key are both set to the surname order, so the checks at the end can
    // tell them apart: Save as returns the statement to the date order and leaves Sort_Key alone.
    cardList(f.w)->setStatement("select * from Card_Index ORDER BY Famili");
    cards(f.w)->Sort_Key = "Famili";
    cardList(f.w)->open();
    const QString before = files(f.w)->Db_Path;
    f.prompts.files << f.file("copies/backup"); // the default extension is added

    action(f.w, "N5")->trigger();

    QCOMPARE(f.prompts.fileDialogTitles, QStringList{"Save as"});
    QCOMPARE(f.messageTexts(), QStringList{"File has been saved successfully"});
    // The rows are compared and not the bytes, as the content is what a copy has to preserve.
    QCOMPARE(rows(copy, "Card_Index"), rows(before, "Card_Index"));
    // The program stays on its own file, listed by date; the remembered order is kept.
    QCOMPARE(files(f.w)->Db_Path, before);
    QCOMPARE(f.setting("Path"), before);
    QCOMPARE(same(files(f.w)->ADOConnection1->filePath()), same(before));
    QCOMPARE(cardList(f.w)->statement(), statements::CardsByDate());
    QCOMPARE(files(f.w)->ADODataSet1->asString("Famili"), "Sidorov"); // newest first
    QCOMPARE(cards(f.w)->Sort_Key, "Famili");
    // The copy went into another folder, yet the current folder has to end up as the stored
    // WorkDir, because relative paths are resolved from it.
    QCOMPARE(same(QDir::currentPath()), same(f.setting("WorkDir")));
}

void TestFileCommands::saveAsCancelled() {
    WindowFixture f;
    const QStringList before = QDir(f.dir.path()).entryList(QDir::Files);
    // The statement is saved as well because a completed Save as resets it, and a cancelled one
    // must not get that far.
    const QString statement = cardList(f.w)->statement();
    action(f.w, "N5")->trigger();
    QCOMPARE(QDir(f.dir.path()).entryList(QDir::Files), before);
    QVERIFY(files(f.w)->ADOConnection1->Connected());
    QCOMPARE(cardList(f.w)->cardCount(), 3);
    QCOMPARE(cardList(f.w)->statement(), statement);
    QVERIFY(f.messageTexts().isEmpty());
}

void TestFileCommands::saveAsOntoItself() {
    WindowFixture f;
    const QByteArray before = contents(files(f.w)->Db_Path);
    // The target is the open database itself. It is refused like any existing file, before a byte
    // is written, and the program goes on with its connection open.
    f.prompts.files << files(f.w)->Db_Path;
    action(f.w, "N5")->trigger();
    QCOMPARE(f.messageTexts(), QStringList{"File already exists"});
    QCOMPARE(contents(files(f.w)->Db_Path), before);
    QVERIFY(files(f.w)->ADOConnection1->Connected());
    QCOMPARE(cardList(f.w)->statement(), statements::CardsByDate());
    QCOMPARE(cardList(f.w)->cardCount(), 3);
}

// The second row reaches the open database by a detour through a subfolder, so comparing the two
// paths as plain text would not recognise it.
void TestFileCommands::saveAsOntoExistingFileWritesNothing_data() {
    QTest::addColumn<QString>("target"); // in the program folder
    QTest::newRow("another database") << "other.vlm";
    QTest::newRow("the database in use, named another way") << "copies/../data.vlm";
}

void TestFileCommands::saveAsOntoExistingFileWritesNothing() {
    QFETCH(QString, target);
    WindowFixture f;
    fixtures::makeDatabase(f.file("other.vlm"),
                           {"INSERT INTO Card_Index (Number, Famili) VALUES (9, 'Orlov')"});
    // On Unix a path through copies/.. resolves only if the folder copies exists. Without it the
    // second row would name no file at all.
    QVERIFY(QDir().mkpath(f.file("copies")));
    const QString chosen = f.file(target);
    const QByteArray before = contents(chosen);
    f.prompts.files << chosen;

    action(f.w, "N5")->trigger();

    QCOMPARE(contents(chosen), before);
    // One answer, the command's own; the dialog did not ask to replace the file first.
    QCOMPARE(f.messageTexts(), QStringList{"File already exists"});
    // With this flag set, the file dialog would put its own question before the command's refusal
    // and the user would be asked twice.
    QVERIFY(!f.prompts.fileRequests.first().confirmOverwrite);
    QVERIFY(files(f.w)->ADOConnection1->Connected()); // back on its own file
    QCOMPARE(cardList(f.w)->cardCount(), 3);
}

// New base gets the name as typed, clinic, and adds the extension itself, as newBase() shows. Save
// as already receives backup.vlm from the dialog. Open is the one that insists on an existing
// file.
void TestFileCommands::fileDialogsTakeTheNamesTheCommandNeeds_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("selected"); // "" = the dialog does not take the name
    QTest::addColumn<QString>("box");      // text in the dialog's own message box, if any

    QTest::newRow("New base, a new name") << "N11"
                                          << "clinic"
                                          << "clinic"
                                          << "";
    QTest::newRow("New base, an existing name") << "N11"
                                                << "data.vlm"
                                                << "data.vlm"
                                                << "";
    QTest::newRow("Save as, a new name") << "N5"
                                         << "backup"
                                         << "backup.vlm"
                                         << "";
    QTest::newRow("Save as, an existing name") << "N5"
                                               << "data.vlm"
                                               << "data.vlm"
                                               << "";
    QTest::newRow("Open, an existing file") << "N4"
                                            << "data.vlm"
                                            << "data.vlm"
                                            << "";
    QTest::newRow("Open, a missing file") << "N4"
                                          << "clinic.vlm"
                                          << ""
                                          << "File not found";
}

// The command asks the prompt service for a dialog (cancelled here); the real Qt dialog made
// for that request is then given a typed name, as a user would.
void TestFileCommands::fileDialogsTakeTheNamesTheCommandNeeds() {
    QFETCH(QString, command);
    QFETCH(QString, typed);
    QFETCH(QString, selected);
    QFETCH(QString, box);
    WindowFixture f;
    // Looked up by its object name here, as the local variable hides the helper action() of the
    // other tests.
    auto* action = f.w->findChild<QAction*>(command);
    QVERIFY(action);
    action->trigger();
    QCOMPARE(f.prompts.fileRequests.size(), 1);
    // The cancelled command leaves its request in the prompt service. Building the dialog from
    // that request ties the checks below to what the command really asks for.
    const FileDialogRequest request = f.prompts.fileRequests.first();

    const auto dlg = Prompts::makeFileDialog(nullptr, request);
    const bool save = request.kind == FileDialogRequest::Kind::Save;
    QCOMPARE(dlg->acceptMode(), save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    QCOMPARE(dlg->fileMode(), save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    QCOMPARE(dlg->windowTitle(), request.title);
    // A native dialog has no Qt child widgets. The search for the model and the line edit below
    // needs Qt's own dialog.
    dlg->setOption(QFileDialog::DontUseNativeDialog);
    dlg->setDirectory(f.dir.path());
    dlg->show();
    // The folder is listed (and the preset name selected) before the user types over it.
    auto* model = dlg->findChild<QFileSystemModel*>();
    QVERIFY(model);
    // QFileSystemModel reads folders in a background thread, so the rows appear some time after
    // show().
    QTRY_VERIFY(model->rowCount(model->index(f.dir.path())) > 0);
    QCoreApplication::processEvents();
    auto* edit = dlg->findChild<QLineEdit*>("fileNameEdit");
    QVERIFY(edit);
    edit->selectAll();
    QTest::keyClicks(edit, typed);
    QCOMPARE(edit->text(), typed);

    // Whatever the dialog asks on its own (not found, replace?) is seen and closed.
    QStringList boxes;
    // A message box raised by the dialog blocks accept() in an event loop of its own. The timer
    // keeps firing in that loop, notes the text and closes the box, so that accept() can return.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (auto* m = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            boxes << m->text();
            m->reject();
        }
    });
    closer.start(10);
    // accept() is protected in QFileDialog, but it is a slot, so it can be called by name through
    // the meta object.
    QMetaObject::invokeMethod(dlg.get(), "accept"); // the dialog's own OK
    closer.stop();

    // A refused name leaves the dialog open with its result still at the initial Rejected. An
    // accepted one closes it and gives the full path.
    if (selected.isEmpty()) {
        QVERIFY(dlg->isVisible());
        QCOMPARE(dlg->result(), int(QDialog::Rejected));
    } else {
        QCOMPARE(dlg->result(), int(QDialog::Accepted));
        QCOMPARE(dlg->selectedFiles(), QStringList{QDir(f.dir.path()).filePath(selected)});
    }
    QCOMPARE(boxes.size(), box.isEmpty() ? 0 : 1);
    if (!box.isEmpty()) QVERIFY2(boxes.first().contains(box), qPrintable(boxes.first()));
}

void TestFileCommands::compressKeepsEveryRow() {
    // Several hundred cards with diagnoses and measurements; half the cards deleted again
    // leaves free pages for the compaction to drop.
    QStringList sql;
    // Makes 400 cards with dates 45001 to 45400. The 500 characters in Anam give the cards enough
    // bulk for the deletion to free whole pages.
    sql << "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 400) "
           "INSERT INTO Card_Index (Number, Famili, Name, Date, Pol, Anam) "
           "SELECT i, 'Surname' || i, 'Name', 45000 + i, i % 2, printf('%.500c', 'x') FROM n";
    sql << "INSERT INTO Table_Date_Krv (Nomer_Izm, Ind_Kl, Data_Izmer, Utest) "
           "SELECT 1, \"index\", 45500, 3.5 FROM Card_Index";
    // Each of the 400 diagnoses gets 87 points with values from 0 to 15 that vary with the point.
    // Point 17, for example, has 17 % 16 = 1 on the left and 119 % 16 = 7 on the right, so rows
    // mixed up in the compression would show.
    sql << "WITH RECURSIVE p(k) AS (SELECT 1 UNION ALL SELECT k + 1 FROM p WHERE k < 87) "
           "INSERT INTO Tabl_Izmer_Krv (Ind_kl, Ind_izmer, Base_Left, Base_Right, Ind_Toch) "
           "SELECT d.Ind_Kl, 1, k % 16, (k * 7) % 16, k FROM Table_Date_Krv d, p";
    // Removes the cards numbered 201 to 400 from Card_Index alone. Their diagnoses and
    // measurements stay, so the file still has 400 times 87 points and those rows have to survive
    // as well.
    sql << "DELETE FROM Card_Index WHERE Number > 200";
    WindowFixture f(sql);
    const QString db = files(f.w)->Db_Path;
    // Read before the compression in key order, to be compared row by row with the same tables in
    // the rewritten file.
    const QStringList cards = rows(db, "Card_Index");
    const QStringList diagnoses = rows(db, "Table_Date_Krv");
    const QStringList points = rows(db, "Tabl_Izmer_Krv");
    QCOMPARE(cards.size(), 200);
    QCOMPARE(points.size(), 400 * 87);
    const qint64 sizeBefore = QFileInfo(db).size();
    tabs(f.w)->setCurrentWidget(sheet(f.w, 5));

    action(f.w, "N18")->trigger();

    QCOMPARE(f.messageTexts(), QStringList{"Optimisation was successful"});
    QCOMPARE(rows(db, "Card_Index"), cards);
    QCOMPARE(rows(db, "Table_Date_Krv"), diagnoses);
    QCOMPARE(rows(db, "Tabl_Izmer_Krv"), points);
    // The rows are the same, so the smaller size comes from dropping the free pages.
    QVERIFY(QFileInfo(db).size() < sizeBefore);
    QVERIFY(!QFile::exists(f.file("temp.vlm")));
    QCOMPARE(tabs(f.w)->currentWidget(), sheet(f.w, 1));
    QVERIFY(files(f.w)->ADOConnection1->Connected());
    QCOMPARE(cardList(f.w)->statement(), statements::CardsByDate());
    QCOMPARE(cardList(f.w)->cardCount(), 200);
    QCOMPARE(same(QDir::currentPath()), same(f.dir.path())); // the database's folder
}

// NoButton means that no answer is scripted for the row, because no question is expected in it.
void TestFileCommands::compressWithLeftoverTemp_data() {
    QTest::addColumn<bool>("tempIsFolder");
    QTest::addColumn<QMessageBox::StandardButton>("answer");
    QTest::addColumn<bool>("compressed");
    QTest::newRow("temp.vlm left by a killed run, Yes deletes it and compresses")
        << false << QMessageBox::Yes << true;
    QTest::newRow("temp.vlm left by a killed run, No leaves everything as it is")
        << false << QMessageBox::No << false;
    QTest::newRow("temp.vlm is a folder: not deleted, nothing asked")
        << true << QMessageBox::NoButton << false;
}

void TestFileCommands::compressWithLeftoverTemp() {
    QFETCH(bool, tempIsFolder);
    QFETCH(QMessageBox::StandardButton, answer);
    QFETCH(bool, compressed);
    WindowFixture f;
    const QString db = files(f.w)->Db_Path;
    const QByteArray before = contents(db);
    const QStringList cards = rows(db, "Card_Index");
    const QString temp = f.file("temp.vlm");
    if (tempIsFolder) {
        // The inner folder makes temp.vlm a folder with content, and the check further down that
        // it is still there covers both levels.
        QVERIFY(QDir().mkpath(temp + "/inside"));
    } else {
        QFile t(temp);
        QVERIFY(t.open(QIODevice::WriteOnly));
        t.write("half a database");
    }
    tabs(f.w)->setCurrentWidget(sheet(f.w, 5));
    // Page and statement are noted because a compression that runs changes both: it goes to page 1
    // and lists by date. If they are unchanged, the command stopped before it began.
    const QString statement = cardList(f.w)->statement();
    if (answer != QMessageBox::NoButton) f.prompts.answers << answer;

    action(f.w, "N18")->trigger();

    // The first message names the file in the way, with its full path.
    QVERIFY(!f.prompts.messages.isEmpty());
    const Prompts::Message first = f.prompts.messages.first();
    QVERIFY2(first.text.contains(QDir::toNativeSeparators(temp)), qPrintable(first.text));
    // A leftover file can be deleted, so the user is asked. A folder is just reported, with
    // nothing to choose.
    QCOMPARE(first.kind, tempIsFolder ? Prompts::Kind::Plain : Prompts::Kind::Question);
    QVERIFY(files(f.w)->ADOConnection1->Connected());
    QCOMPARE(cardList(f.w)->cardCount(), 3);
    if (compressed) {
        // Two messages: the question about the leftover file, then the report of success.
        QCOMPARE(f.prompts.messages.size(), 2);
        QCOMPARE(f.prompts.messages.last().text, QStringLiteral("Optimisation was successful"));
        QVERIFY(!QFileInfo::exists(temp));
        QCOMPARE(rows(db, "Card_Index"), cards);
        QCOMPARE(tabs(f.w)->currentWidget(), sheet(f.w, 1));
        QCOMPARE(cardList(f.w)->statement(), statements::CardsByDate());
        return;
    }
    QCOMPARE(f.prompts.messages.size(), 1);
    QCOMPARE(contents(db), before);
    // The original text is still in the leftover file, so answering No neither deleted nor
    // overwrote it.
    if (!tempIsFolder) QCOMPARE(contents(temp), QByteArray("half a database"));
    QVERIFY(QFileInfo::exists(temp + (tempIsFolder ? "/inside" : "")));
    QCOMPARE(tabs(f.w)->currentWidget(), sheet(f.w, 5));
    QCOMPARE(cardList(f.w)->statement(), statement);

    // Straight on the file operation too: it refuses and leaves both files alone.
    files(f.w)->ADOConnection1->Close();
    QVERIFY_THROWS_EXCEPTION(KorvexError, CompressInPlace(db));
    QCOMPARE(contents(db), before);
    QVERIFY(QFileInfo::exists(temp));
}

void TestFileCommands::compressHonoursTheFileMode_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("compressed");
    // Decided by the mode bits: an administrator, whom the system lets write any file,
    // is refused as well.
    QTest::newRow("0440 read-only") << 0440 << false;
    QTest::newRow("0400 read-only, owner only") << 0400 << false;
    QTest::newRow("0444 read-only for all") << 0444 << false;
    QTest::newRow("0600 private") << 0600 << true;
    QTest::newRow("0664 shared with the group") << 0664 << true;
}

// Success and refusal share the first checks: mode kept, no temp.vlm, rows intact and the
// connection open. Success then returns early, and what follows applies to the refused modes.
void TestFileCommands::compressHonoursTheFileMode() {
#ifndef Q_OS_UNIX
    QSKIP("POSIX mode bits");
#else
    QFETCH(int, mode);
    QFETCH(bool, compressed);
    WindowFixture f;
    const QString db = files(f.w)->Db_Path;
    const QByteArray before = contents(db);
    const QStringList cards = rows(db, "Card_Index");
    // The mode is changed after the fixture has opened the file, so the connection is in use
    // already and the command meets the mark when it starts.
    QVERIFY(::chmod(QFile::encodeName(db).constData(), mode_t(mode)) == 0);
    tabs(f.w)->setCurrentWidget(sheet(f.w, 5));

    action(f.w, "N18")->trigger();

    struct stat st {};
    QVERIFY(::stat(QFile::encodeName(db).constData(), &st) == 0);
    // The mask keeps the permission bits and drops the file type that st_mode also holds. For the
    // compressed rows this shows that the new file took over the mode of the old one: 0600 does
    // not become wider, and 0664 stays shared.
    QCOMPARE(int(st.st_mode & 07777), mode); // the mark is kept either way
    QVERIFY(!QFileInfo::exists(f.file("temp.vlm")));
    QCOMPARE(rows(db, "Card_Index"), cards);
    QVERIFY(files(f.w)->ADOConnection1->Connected());
    QCOMPARE(cardList(f.w)->cardCount(), 3);
    QCOMPARE(f.prompts.messages.size(), 1);
    if (compressed) {
        QCOMPARE(f.messageTexts(), QStringList{"Optimisation was successful"});
        return;
    }
    const QString text = f.prompts.messages.first().text;
    // The message has to give both the reason and the full path, so that the user knows which file
    // to change.
    QVERIFY2(text.contains("read-only") && text.contains(QDir::toNativeSeparators(db)),
             qPrintable(text));
    QCOMPARE(contents(db), before);
    QCOMPARE(tabs(f.w)->currentWidget(), sheet(f.w, 5)); // nothing was started

    // The file operation refuses on its own, too.
    files(f.w)->ADOConnection1->Close();
    QVERIFY_THROWS_EXCEPTION(KorvexError, CompressInPlace(db));
    QCOMPARE(contents(db), before);
#endif
}

void TestFileCommands::compressWithRelativePath_data() {
    QTest::addColumn<QString>("path");   // the setting Path, relative to the program folder
    QTest::addColumn<QString>("folder"); // the database's folder, relative to it too
    QTest::newRow("folder part") << "base/clinic.vlm"
                                 << "base";
    QTest::newRow("two folders, dot first") << "./base/2024/clinic.vlm"
                                            << "base/2024";
    QTest::newRow("bare name") << "clinic.vlm"
                               << "";
}

// A Path written by hand relative to the program folder, as the settings file takes it.
void TestFileCommands::compressWithRelativePath() {
    QFETCH(QString, path);
    QFETCH(QString, folder);
    WindowFixture f;
    // The bare name has an empty folder part, and mkpath() needs a real one, so the dot stands for
    // the program folder itself.
    QVERIFY(QDir(f.dir.path()).mkpath(folder.isEmpty() ? "." : folder));
    const QString file = QDir(f.dir.path()).filePath(path);
    fixtures::makeDatabase(file, {"INSERT INTO Card_Index (Number, Famili, Date) VALUES "
                                  "(7, 'Orlov', 45000), (8, 'Lebedev', 45100)"});
    const QStringList cards = rows(file, "Card_Index");
    SettingsStore s;
    s.OpenKey(SettingsStore::MainKey, true);
    s.WriteString("Path", path);
    // Runs the start-up step again, now with the relative path in the settings. Db_Path must hold
    // the text as written, not an absolute form of it.
    invoke(f.w, "FormCreate"); // reads Path as written and stands in the program folder
    QCOMPARE(files(f.w)->Db_Path, path);
    // Opened while the program folder is current, since the relative path is resolved from there.
    files(f.w)->OpenCurrentDatabase();

    action(f.w, "N18")->trigger();

    QCOMPARE(f.messageTexts(), QStringList{"Optimisation was successful"});
    QCOMPARE(rows(file, "Card_Index"), cards);
    QVERIFY(files(f.w)->ADOConnection1->Connected());
    QCOMPARE(same(files(f.w)->ADOConnection1->filePath()), same(file));
    QCOMPARE(cardList(f.w)->cardCount(), 2);
    // Compress ends in the folder of the database, so the current folder is no longer the one the
    // relative path was written for.
    QCOMPARE(same(QDir::currentPath()), same(QDir(f.dir.path()).filePath(folder)));
    QVERIFY(!QFileInfo::exists(QDir(f.dir.path()).filePath(folder + "/temp.vlm")));
    QCOMPARE(f.setting("Path"), path); // Compress does not change the setting
    // The next command finds the same file from the folder it now stands in.
    QCOMPARE(same(files(f.w)->Db_Path), same(file));
}

// These tests use real windows and need a QApplication. The two functions below are declared as
// slots in the class, so QtTest runs them although they are defined after this line.
QTEST_MAIN(TestFileCommands)
#include "tst_filecommands.moc"

// Another copy of the program (a connection of its own, which holds the file as a copy does)
// works on the file: Compress refuses and changes nothing, both go on storing; once the other
// copy has closed the file, Compress replaces it.
void TestFileCommands::compressRefusedWhileAnotherCopyHasTheFile() {
    WindowFixture f;
    const QString db = files(f.w)->Db_Path;
    // Connected by itself and not through the window, so it holds the file independently of the
    // program's connection.
    Connection other;
    other.setConnectionString(Connection::BuildConnectionString(db));
    other.Open();
    // Read after the second connection is open, so the comparison covers just what Compress does.
    const QByteArray before = contents(db);

    action(f.w, "N18")->trigger();

    QCOMPARE(f.prompts.messages.size(), 1);
    const QString text = f.prompts.messages.first().text;
    QVERIFY2(text.contains("was not compressed") && text.contains("open in another copy"),
             qPrintable(text));
    QCOMPARE(contents(db), before);
    QVERIFY(!QFile::exists(f.file("temp.vlm")));
    // Both copies still store on the same file.
    other.Execute(QStringLiteral("INSERT INTO Card_Index (Number, Famili) VALUES (7, 'Orlov')"));
    QVERIFY(addCard(f, "Zimina"));
    QStringList cards = rows(db, "Card_Index");
    // The fixture's three cards, Orlov from the other connection and Zimina from the window make
    // five. Both connections therefore still write to the file found at this path.
    QCOMPARE(cards.size(), 5);
    QVERIFY(cards.join('\n').contains("Orlov") && cards.join('\n').contains("Zimina"));

    // Once this connection has let go of the file, the same command has to succeed with nothing
    // else changed.
    other.Close();
    // Drops the refusal, so that the next check sees the messages of the second attempt alone.
    f.prompts.messages.clear();
    action(f.w, "N18")->trigger();
    QCOMPARE(f.messageTexts(), QStringList{"Optimisation was successful"});
    QCOMPARE(rows(db, "Card_Index"), cards);
    QVERIFY(addCard(f, "Belova"));
    // rows() reads the file now at this path. Finding the sixth card there shows that the window
    // writes to the new file and not to the one that was replaced.
    QCOMPARE(rows(db, "Card_Index").size(), 6);
}

// A copy that opens the file while another one replaces it waits, then works on the new file,
// never on the replaced one.
void TestFileCommands::openWaitsForACompressionOfAnotherCopy() {
    QTemporaryDir dir;
    const QString db = fixtures::makeDatabase(
        dir.filePath("data.vlm"), {"INSERT INTO Card_Index (Number, Famili) VALUES (1, 'Old')"});
    // The two files differ in the surname, so the value read at the end tells which of them the
    // thread opened.
    const QString replacement = fixtures::makeDatabase(
        dir.filePath("new.vlm"), {"INSERT INTO Card_Index (Number, Famili) VALUES (1, 'New')"});
    DatabaseLock compressing;
    // Taken before the thread starts, so that its Open() finds the file locked. The lock plays the
    // part of a copy that is compressing.
    QCOMPARE(compressing.lockExclusive(db), DatabaseLock::Result::Locked);

    // Written in the thread and read here after join(), which makes them safe to share without a
    // mutex.
    QString seen;
    QString failure;
    std::thread copy([&] {
        // Created, used and destroyed inside the thread, because Qt allows an SQL connection to be
        // used only in the thread that made it.
        Connection c;
        c.setConnectionString(Connection::BuildConnectionString(db));
        try {
            c.Open();
            DataSet cards(&c, QStringLiteral("cards"));
            cards.setCommandText(QStringLiteral("select * from Card_Index"));
            cards.Open();
            // Read straight after Open(), which leaves the data set on its first record.
            seen = cards.asString(QStringLiteral("Famili"));
        } catch (const KorvexError& e) {
            // An exception that left the thread function would end the whole process, so the
            // message is carried out and checked after join().
            failure = e.message();
        }
    });
    QThread::msleep(300); // the copy is waiting by now
    // The old file has to move away first, because QFile::rename() does not overwrite an existing
    // target.
    QVERIFY(QFile::rename(db, db + ".old"));
    QVERIFY(QFile::rename(replacement, db));
    // Released only when the new file stands under the old name. Released earlier, the waiting
    // copy could open the old file or find none.
    compressing.release();
    copy.join();
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    QCOMPARE(seen, QStringLiteral("New"));
}
