// The file commands when the program works on a clinic's database server: connecting to a
// server database (made ready when it is new), a file's cards brought onto the server, the
// server's cards written to a file, and the server's own compaction.
#include "base/korvexerror.h"
#include "base/programfolder.h"
#include "base/settingsstore.h"
#include "cards/cardlistmodel.h"
#include "db/connection.h"
#include "db/databasefiles.h"
#include "db/databasetransfer.h"
#include "db/passwordstore.h"
#include "db/serverdialog.h"
#include "db/serverschema.h"
#include "db/statements.h"
#include "db/templatecopy.h"
#include "diagnosis/diagnosissession.h"
#include "shell/frame.h"
#include "shell/prompts.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProgressDialog>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

namespace {
// The setting that remembers the server: switchToServer writes it after a successful open,
// switchToFile empties it, and NServerClick reads it to fill in the dialog.
const QString kServerKey = QStringLiteral("Server");
const QString kFilter = QStringLiteral("*.vlm");

// A database connection of its own (the copy's source or destination), removed when it goes.
class OwnDatabase {
public:
    // A fresh UUID names the connection, because addDatabase with a name already in use would
    // replace that connection. A copy needs two of these at the same time.
    explicit OwnDatabase(const QString& driver)
        : m_name(QUuid::createUuid().toString()), m_db(QSqlDatabase::addDatabase(driver, m_name)) {}
    // The order matters: Qt wants no handle left on a connection when it is removed, so m_db is
    // closed and emptied first. Queries made on db() must be gone by then too, which holds when
    // they are declared after the OwnDatabase in the same block.
    ~OwnDatabase() {
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
    }
    // Two objects with the same name would both remove the connection, so there is exactly one
    // owner.
    OwnDatabase(const OwnDatabase&) = delete;
    OwnDatabase& operator=(const OwnDatabase&) = delete;
    QSqlDatabase& db() { return m_db; }

private:
    QString m_name;
    QSqlDatabase m_db;
};

// The file `path` opened on a connection of its own.
void openFile(OwnDatabase& file, const QString& path) {
    file.db().setDatabaseName(path);
    if (!file.db().open()) throw KorvexError(file.db().lastError().text());
}

// A query that fails counts as 0 cards. That is enough here, as the number is only shown in the
// question before the server's cards are replaced.
qint64 countCards(const QSqlDatabase& db) {
    QSqlQuery q(db);
    return q.exec(QStringLiteral("SELECT count(*) FROM Card_Index")) && q.next()
               ? q.value(0).toLongLong()
               : 0;
}

// The program's tables a server database has, of those the schema makes.
QStringList programTablesOn(const QSqlDatabase& db) {
    // Only the current schema is looked at, so tables of the same name in another schema of the
    // database do not count.
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT table_name FROM information_schema.tables WHERE "
                               "table_schema = current_schema()")))
        throw KorvexError(q.lastError().text());
    QStringList present;
    while (q.next())
        present << q.value(0).toString().toLower();
    // PostgreSQL folds unquoted names to lower case, so Card_Index is listed as card_index; both
    // sides are lowered to match. The result keeps the spelling of SchemaTables() and can never be
    // longer than it, which lets switchToServer tell none, some and all apart by size.
    QStringList found;
    for (const QString& t : SchemaTables())
        if (present.contains(t.toLower())) found << t;
    return found;
}
} // namespace

QString DatabaseFiles::ShownName() const {
    return OnServer() ? Server.display() : Db_Path;
}

// The folder is the WorkDir setting, or StartDir when that is empty, so the template is not looked
// for in whatever working folder a file dialog has left behind.
QString DatabaseFiles::templateFile() {
    m_reg.OpenKey(SettingsStore::MainKey, true);
    QString programDir = m_reg.ReadString(QStringLiteral("WorkDir"));
    if (programDir.isEmpty()) programDir = StartDir;
    return ProgramFolder::locate(QStringLiteral("etalon.ett"), QDir(programDir));
}

// Returns what CopyDatabase returns; the callers take false as cancelled, while errors come as a
// KorvexError. The callback answers false once Cancel was pressed, which is how the copy learns of
// it.
bool DatabaseFiles::copyWithProgress(const QSqlDatabase& source, const QSqlDatabase& destination,
                                     const QString& label) {
    QProgressDialog progress(label, tr("Cancel"), 0, 1, m_frame.Window());
    progress.setObjectName(QStringLiteral("CopyProgress"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(0);
    // Without these two, the dialog would reset and hide itself as soon as the value reached the
    // maximum.
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    return CopyDatabase(source, destination, [&](qint64 done, qint64 total) {
        // The bar counts in int, the copy in qint64, so both numbers are capped at INT_MAX. With
        // 10 of 40 done the bar stands at a quarter. The maximum is set first so that the value
        // falls within the new range.
        progress.setMaximum(int(std::min<qint64>(total, INT_MAX)));
        progress.setValue(int(std::min<qint64>(done, INT_MAX)));
        // The window stays drawn, and its Cancel answers; the window is modal, so nothing
        // else takes a key meanwhile.
        QApplication::processEvents();
        return !progress.wasCanceled();
    });
}

void DatabaseFiles::NServerClick() {
    if (!m_frame.Allows(SessionCommand::FileCommands)) return;
    ServerLogin login;
    m_reg.OpenKey(SettingsStore::MainKey, true);
    // On a server the dialog starts with the present address, otherwise with the one remembered in
    // the settings. If that is not valid, the login name of the desktop user is offered as a first
    // guess.
    login.server = OnServer() ? Server : Connection::ServerOf(m_reg.ReadString(kServerKey));
    if (!login.server.isValid()) login.server.user = qEnvironmentVariable("USER");
    // Working on a file, the password field starts empty: the key store is not asked here.
    login.password = OnServer() ? m_password : QString();
    login.remember = true;
    if (!Prompts::instance().serverLogin(m_frame.Window(), login, OnServer())) return;
    if (login.toFile)
        switchToFile();
    else
        switchToServer(login);
    m_frame.Activate(Page::Cards);
}

// Tries the server on a separate connection, then moves the program's own connection there.
// Declining the question or failing the first look leaves Server, m_password and the open
// connection untouched. The inner block ends before the switch, so the trial connection is closed
// by then.
void DatabaseFiles::switchToServer(const ServerLogin& login) {
    {
        // Looked at first, on a connection of its own: reachable, the password right, and the
        // program's tables there; a database without any of them gets them now, with the
        // template's points and systems, in one transaction.
        OwnDatabase server(QStringLiteral("QPSQL"));
        Connection::OpenServerDatabase(server.db(), login.server, login.password);
        const QStringList tables = programTablesOn(server.db());
        if (tables.isEmpty()) {
            if (!AskYesNo(applicationTitle(),
                          tr("The database %1 has none of the program's tables yet.\n"
                             "Create them, with the points and systems, and work on it?")
                              .arg(login.server.display()),
                          m_frame.Window()))
                return;
            QSqlDatabase& db = server.db();
            // PostgreSQL can roll back CREATE TABLE. Without the transaction, a failing statement
            // could leave some of the tables behind, and the next attempt would refuse the
            // database as incomplete.
            if (!db.transaction()) throw KorvexError(db.lastError().text());
            QSqlQuery q(db);
            for (const QString& statement : ServerSchemaStatements())
                if (!q.exec(statement)) {
                    const QString why = q.lastError().databaseText();
                    db.rollback();
                    throw KorvexError(tr("The tables were not created on %1:\n%2")
                                          .arg(login.server.display(), why));
                }
            if (!db.commit()) throw KorvexError(db.lastError().text());
            OwnDatabase reference(QStringLiteral("QSQLITE"));
            openFile(reference, templateFile());
            copyWithProgress(reference.db(), db, tr("Points and systems are copied..."));
        } else if (tables.size() < SchemaTables().size()) {
            // Here at least one table is there but not all, say 3 of 5. Nothing is added to such a
            // database, as it may belong to something else.
            throw KorvexError(tr("The database %1 is not a database of this program: it has "
                                 "only the tables %2.")
                                  .arg(login.server.display(), tables.join(QStringLiteral(", "))));
        }
    }

    // Kept for the way back: OpenCurrentDatabase takes no arguments, so the target has to be put
    // in the members before the call and restored after a failure.
    const ServerAddress previous = Server;
    const QString previousPassword = m_password;
    stopPageCheck();
    Server = login.server;
    m_password = login.password;
    try {
        OpenCurrentDatabase();
    } catch (const KorvexError& e) {
        Server = previous;
        m_password = previousPassword;
        QString again;
        try {
            OpenCurrentDatabase();
        } catch (const KorvexError& e2) {
            // Server is already the previous one again, so ShownName() names the place that was to
            // be reopened, be it a server or the file.
            again = tr("\n\nThe database %1 could not be opened again either:\n%2")
                        .arg(ShownName(), e2.message());
        }
        throw KorvexError(e.message() + again);
    }
    // Reached only after the open succeeded, so a server that could not be opened is never
    // remembered. The password is not passed into the stored string.
    m_reg.OpenKey(SettingsStore::MainKey, true);
    m_reg.WriteString(kServerKey, Connection::BuildServerConnectionString(Server));
    m_unusableAtStart.clear();
    const QString key = Server.display();
    // There are three cases: a password to keep is written, an unticked box removes the stored
    // one, and a ticked box with an empty password leaves the key store as it is. A refused write
    // only brings a notice; the switch stands.
    if (login.remember && !login.password.isEmpty()) {
        QString why;
        if (!passwordstore::Write(key, login.password, &why))
            ShowNotice(tr("The password was not kept: %1\nThe program asks for it at the next "
                          "start; or put it into the file ~/.pgpass.")
                           .arg(why),
                       m_frame.Window());
    } else if (!login.remember) {
        passwordstore::Remove(key);
    }
}

// Server is emptied first because OnServer() decides between server and file. m_password stays
// until the file is open, since going back to the server after a failure needs it.
void DatabaseFiles::switchToFile() {
    const ServerAddress previous = Server;
    Server = ServerAddress();
    try {
        SwitchDatabase(Db_Path);
    } catch (...) {
        // SwitchDatabase went back to the file it was asked for; the server was the place.
        Server = previous;
        try {
            // A second failure is swallowed here so that the first error, the reason the file was
            // not taken, is the one thrown on.
            OpenCurrentDatabase();
        } catch (const KorvexError&) {
        }
        throw;
    }
    // Only the password in memory is cleared; the one in the key store stays for the next login.
    m_password.clear();
    m_reg.OpenKey(SettingsStore::MainKey, true);
    m_reg.WriteString(kServerKey, QString());
}

// Replaces the server's cards with those of a file. Everything that can refuse comes before the
// program's own connection is closed: the file check, both copy connections, the held cards and
// the question. Errors up to that point go to the caller and change nothing.
void DatabaseFiles::importIntoServer() {
    const QString chosen = Prompts::instance().openFileName(
        m_frame.Window(), tr("Open a file into the server"), QString(), kFilter);
    if (chosen.isEmpty()) return;
    // The whole file is looked at before the server is touched.
    Connection::CheckFile(chosen, Connection::FileCheck::Pages);
    OwnDatabase file(QStringLiteral("QSQLITE"));
    openFile(file, chosen);
    OwnDatabase server(QStringLiteral("QPSQL"));
    Connection::OpenServerDatabase(server.db(), Server, m_password);
    // Replacing the cards under a diagnosis being measured would lose it, and its points would
    // be stored on another patient's card.
    if (ADOConnection1->AnyCardHeldElsewhere()) {
        ShowMessage(tr("A diagnosis is being measured on another workstation. The server's "
                       "cards can be replaced once it has been saved or cancelled."),
                    m_frame.Window());
        return;
    }
    if (!AskDestructive(applicationTitle(),
                        tr("The cards on the server %1 (%2) are replaced by those of the file "
                           "%3 (%4), on every workstation.\nReplace them?")
                            .arg(Server.display())
                            .arg(countCards(server.db()))
                            .arg(QDir::toNativeSeparators(chosen))
                            .arg(countCards(file.db())),
                        m_frame.Window()))
        return;
    m_frame.Select(Page::Cards);
    // The copy runs on its own two connections, so the program's connection can be closed while
    // the tables beneath it are replaced.
    ADOConnection1->Close();
    QString failure;
    bool done = false;
    // The error is kept as text rather than thrown on, because the connection has to be opened
    // again first, whatever the outcome. Afterwards a text means failure, no text with done false
    // means cancelled, and done true means copied.
    try {
        done = copyWithProgress(file.db(), server.db(), tr("The file is copied to the server..."));
    } catch (const KorvexError& e) {
        failure = e.message();
    }
    CardList->setStatement(statements::CardsByDate());
    OpenCurrentDatabase();
    if (!failure.isEmpty())
        ShowMessage(tr("The server's cards were left as they were.\n%1").arg(failure),
                    m_frame.Window());
    else if (!done)
        ShowMessage(tr("Cancelled: the server's cards were left as they were."), m_frame.Window());
    else {
        // Every list of the other workstations is read again: no name, all may have changed.
        ADOConnection1->Notify(QString());
        ShowMessage(tr("The cards of the file are on the server now."), m_frame.Window());
    }
}

// Writes the server's cards to a new file: the template supplies the tables and the copy fills
// them. The program's own connection stays open throughout, so nothing has to be reopened.
void DatabaseFiles::exportFromServer() {
    const QString chosen = Prompts::instance().saveFileName(
        m_frame.Window(), tr("Save as"), QString(), kFilter, QStringLiteral("vlm"));
    if (chosen.isEmpty()) return;
    const QFileInfo target(chosen);
    // exists() follows a link and is false when its target is missing, so links are asked about
    // separately. The removal at the end relies on this check: it may delete the name only because
    // nothing was there before.
    if (target.exists() || target.isSymLink()) {
        ShowMessage(tr("File already exists"), m_frame.Window());
        return;
    }
    QString failure;
    bool done = false;
    try {
        CopyTemplate(templateFile(), chosen);
        // Both connections live inside the try block, so the file is closed before it may be
        // removed below; Windows does not delete a file that is still open.
        OwnDatabase file(QStringLiteral("QSQLITE"));
        openFile(file, chosen);
        OwnDatabase server(QStringLiteral("QPSQL"));
        Connection::OpenServerDatabase(server.db(), Server, m_password);
        done = copyWithProgress(server.db(), file.db(), tr("The server's cards are copied..."));
    } catch (const KorvexError& e) {
        failure = e.message();
    }
    if (failure.isEmpty() && done) {
        ShowMessage(tr("File has been saved successfully"), m_frame.Window());
        return;
    }
    QFile::remove(chosen); // it did not exist before: whatever is there is ours
    ShowMessage(failure.isEmpty() ? tr("Cancelled: no file was written.")
                                  : tr("The database was not saved as \"%1\".\n%2")
                                        .arg(QDir::toNativeSeparators(chosen), failure),
                m_frame.Window());
}

void DatabaseFiles::compressServer() {
    // The server compacts its tables itself while every workstation goes on working.
    QSqlQuery q(ADOConnection1->database());
    // PostgreSQL refuses VACUUM inside a transaction, so it runs as a single statement. Without
    // FULL it frees space for reuse and does not lock out readers or writers; ANALYZE also
    // refreshes the planner's statistics.
    if (q.exec(QStringLiteral("VACUUM (ANALYZE)")))
        ShowMessage(tr("Optimisation was successful"), m_frame.Window());
    else
        ShowMessage(tr("The database was not compressed and was left as it was.\n%1")
                        .arg(q.lastError().databaseText()),
                    m_frame.Window());
}
