// The open database file: connection, data sets, the start check, and the file commands.
// Each file command ends with the connection open again on the current file, unless that file
// itself cannot be opened (its error is then shown and the connection stays closed).
#include "db/databasefiles.h"
#include "base/commandboundary.h"
#include "base/korvexerror.h"
#include "base/programfolder.h"
#include "base/settingsstore.h"
#include "cards/cardlistmodel.h"
#include "db/connection.h"
#include "db/databasebackup.h"
#include "db/dataset.h"
#include "db/filecompress.h"
#include "db/integritycheck.h"
#include "db/passwordstore.h"
#include "db/restoredialog.h"
#include "db/statements.h"
#include "db/templatecopy.h"
#include "diagnosis/diagnosislistmodel.h"
#include "diagnosis/diagnosissession.h"
#include "diagnosis/pointtablemodel.h"
#include "shell/frame.h"
#include "shell/prompts.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopedValueRollback>
#include <QThread>
#include <QTimer>
#include <QtDebug>
#include <memory>
#include <utility>

namespace {
constexpr int kPageCheckPauseMs = 3000;
// How soon a change made elsewhere is looked at again while the doctor is entering something.
constexpr int kRefreshRetryMs = 1000;

// Said once per check that found them: where the values are that the program shows blank.
// Nothing is changed in the file; the doctor (or whoever wrote the file) can mend them. Found
// by the check in the background, the message does not wait for its answer: the doctor may be
// in the middle of a diagnosis.
enum class Told { Waiting, InPassing };
void tellOutOfRange(const QString& file, const OutOfRangeValues& found, QWidget* parent,
                    Told how = Told::Waiting) {
    if (found.isEmpty()) return;
    const QString text =
        QCoreApplication::translate(
            "Database", "The database %1 holds values out of range:\n%2\n\nThey are shown "
                        "blank and are left in the file as they are. Everything else in "
                        "the database can be used as usual.")
            .arg(QDir::toNativeSeparators(QFileInfo(file).absoluteFilePath()), found.describe());
    if (how == Told::InPassing)
        ShowNotice(text, parent);
    else
        ShowMessage(text, parent);
}
} // namespace

DatabaseFiles::DatabaseFiles(Frame& frame, SettingsStore& reg, const QString& programDir,
                             QObject* parent)
    : QObject(parent), StartDir(programDir), m_frame(frame), m_reg(reg) {
    setObjectName(QStringLiteral("DatabaseFiles"));
    createDataSets();
}

DatabaseFiles::~DatabaseFiles() {
    stopPageCheck();
}

namespace {
const QString kCheckedKey = SettingsStore::MainKey + QStringLiteral("CheckedFiles\\");
constexpr int kCheckedKept = 8;

QString checkedEntry(const QString& file) {
    const QFileInfo fi(file);
    return QStringLiteral("%1|%2|%3")
        .arg(fi.size())
        .arg(fi.lastModified().toMSecsSinceEpoch())
        .arg(fi.absoluteFilePath());
}
} // namespace

bool DatabaseFiles::checkedBefore(const QString& file) {
    const QString entry = checkedEntry(file);
    bool found = false;
    if (m_reg.OpenKey(kCheckedKey, false))
        for (int i = 1; i <= kCheckedKept && !found; ++i)
            found = m_reg.ReadString(QStringLiteral("File%1").arg(i)) == entry;
    m_reg.OpenKey(SettingsStore::MainKey, true);
    return found;
}

void DatabaseFiles::rememberChecked(const QString& file) {
    const QString entry = checkedEntry(file);
    const QString path = QFileInfo(file).absoluteFilePath();
    QStringList kept{entry};
    // Only saves a later check: settings that cannot be written cost the next Open its time.
    try {
        m_reg.OpenKey(kCheckedKey, true);
        for (int i = 1; i <= kCheckedKept; ++i) {
            const QString old = m_reg.ReadString(QStringLiteral("File%1").arg(i));
            if (!old.isEmpty() && old.section(QLatin1Char('|'), 2) != path &&
                kept.size() < kCheckedKept)
                kept << old;
        }
        for (int i = 1; i <= kCheckedKept; ++i)
            m_reg.WriteString(QStringLiteral("File%1").arg(i), kept.value(i - 1));
    } catch (const KorvexError& e) {
        qWarning().noquote() << e.message();
    }
    m_reg.OpenKey(SettingsStore::MainKey, true);
}

void DatabaseFiles::StartPageCheck() {
    stopPageCheck();
    // A server looks after its own pages.
    if (!ADOConnection1->Connected() || OnServer()) return;
    const QString file = ADOConnection1->filePath();
    if (file == m_soundFile || Damaged()) return;
    m_stopPageCheck = false;
    auto result = std::make_shared<pagecheck::Result>();
    QThread* thread = QThread::create([file, result, stop = &m_stopPageCheck] {
        *result = pagecheck::CheckPages(file, stop, pagecheck::Depth::PagesAndValues);
    });
    thread->setParent(this);
    m_pageCheck = thread;
    connect(thread, &QThread::finished, this, [this, thread, result] {
        thread->deleteLater();
        // A check given up (the file closed, replaced or another one opened) says nothing.
        if (m_pageCheck != thread) return;
        m_pageCheck = nullptr;
        pageCheckDone(*result);
    });
    // Below the window's priority: the doctor's work comes first.
    thread->start(QThread::LowPriority);
}

void DatabaseFiles::stopPageCheck() {
    if (!m_pageCheck) return;
    m_stopPageCheck = true;
    m_pageCheck->wait();
    m_pageCheck = nullptr; // its result, still to be delivered, is dropped
}

void DatabaseFiles::pageCheckDone(const pagecheck::Result& r) {
    // Only what concerns the file still open counts (another may have been opened meanwhile).
    if (r.stopped) return;
    ++m_pageChecksDone;
    if (!ADOConnection1->Connected() || ADOConnection1->filePath() != r.file) return;
    if (r.sound()) {
        m_soundFile = r.file;
        // A file with values out of range is looked at again when it is opened next, so
        // that the doctor is told again.
        if (r.valuesChecked && r.outOfRange.isEmpty()) {
            m_inRangeFile = r.file;
            rememberChecked(r.file);
        }
        tellOutOfRange(r.file, r.outOfRange, m_frame.Window(), Told::InPassing);
        return;
    }
    refuseWrites(r);
}

void DatabaseFiles::refuseWrites(const pagecheck::Result& r) {
    const QString file = QDir::toNativeSeparators(r.file);
    ADOConnection1->setWritesRefused(
        tr("The database %1 is damaged; nothing is written to it. Restore it "
           "with File > Restore from backup..., or copy what can be read to a "
           "new file with File > Save as.")
            .arg(file));
    qWarning().noquote() << r.describe();
    ShowNotice(tr("The database %1 is damaged:\n%2\n\nThe program writes nothing "
                  "more to this file. Restore it from a backup with File > Restore "
                  "from backup..., or copy what can still be read to a new file "
                  "with File > Save as, and open that.")
                   .arg(file, r.damages.isEmpty() ? r.error : r.damages.join(QLatin1Char('\n'))),
               m_frame.Window());
}

bool DatabaseFiles::Damaged() const {
    return ADOConnection1->Connected() && !ADOConnection1->writesRefused().isEmpty();
}

qint64 DatabaseFiles::CurrentCardIndex() const {
    return CardList->currentKey();
}

void DatabaseFiles::createDataSets() {
    ADOConnection1 = new Connection(this);
    ADOConnection1->setObjectName(QStringLiteral("ADOConnection1"));
    // A database without the program's tables (an empty file, another program's database)
    // is refused when it is opened rather than failing later in some command.
    ADOConnection1->setRequiredTables(
        {QStringLiteral("Card_Index"), QStringLiteral("Table_Date_Krv"),
         QStringLiteral("Tabl_Izmer_Krv"), QStringLiteral("Table_Toch_Krv"),
         QStringLiteral("Table_Sys_Krv")});
    connect(ADOConnection1, &Connection::AfterConnect, this, &DatabaseFiles::afterConnect);
    connect(ADOConnection1, &Connection::ChangedElsewhere, this, &DatabaseFiles::changedElsewhere);
    m_refreshLater = new QTimer(this);
    m_refreshLater->setSingleShot(true);
    m_refreshLater->setInterval(kRefreshRetryMs);
    CommandBoundary::Connect(m_refreshLater, &QTimer::timeout, this, [this] { refreshWhenIdle(); });
    // The check holds a read lock on the file for as long as it runs (seconds on a large
    // practice), and a commit waits for it: a write stops it, and it starts again once the
    // writes have paused.
    connect(ADOConnection1, &Connection::BeforeWrite, this, [this] {
        if (!m_pageCheck) return;
        stopPageCheck();
        QTimer::singleShot(kPageCheckPauseMs, this, [this] {
            if (!m_pageCheck) StartPageCheck();
        });
    });

    ADODataSet1 = new DataSet(ADOConnection1, QStringLiteral("ADODataSet1"), this);
    CardList = new CardListModel(ADOConnection1, ADODataSet1, this);
    CardList->setObjectName(QStringLiteral("CardList"));
    CardList->setStatement(statements::CardListAtLoad());

    // Only the current card's diagnoses are ever read: the diagnosis and statistics pages read
    // them again on entry, and a report from the menu takes its current row as the diagnosis
    // of the current card, so the list follows the card wherever that changes.
    ADODataSet2 = new DiagnosisListModel(ADOConnection1, this);
    ADODataSet2->setObjectName(QStringLiteral("ADODataSet2"));
    m_leaseCheck = new QTimer(this);
    m_leaseCheck->setSingleShot(true);
    CommandBoundary::Connect(m_leaseCheck, &QTimer::timeout, this, [this] { checkLease(); });
    // The server tells of the others' changes only over a connection that stands; one lost
    // while this workstation is idle (the server restarted) is made again by the next
    // statement, and a look every connectionWatchMs is that statement.
    m_connectionWatch = new QTimer(this);
    CommandBoundary::Connect(m_connectionWatch, &QTimer::timeout, this,
                             [this] { watchConnection(); });
    m_connectionWatch->start(connectionWatchMs);
    connect(ADODataSet2, &QAbstractItemModel::modelReset, this, [this] {
        if (ADODataSet2->anyInProgress())
            m_leaseCheck->start(leaseCheckMs);
        else
            m_leaseCheck->stop();
    });

    CommandBoundary::Connect(CardList, &CardListModel::currentChanged, this, [this] {
        // The open reads the list itself, once, after the card list; a list being closed
        // leaves it to its own close. The same card read again (a store, a sort) keeps the
        // chosen diagnosis and whatever is being edited on it.
        if (m_connecting || !CardList->isOpen() || !ADODataSet2->isOpen() ||
            CurrentCardIndex() == m_diagnosesCard)
            return;
        readDiagnosesOfCurrentCard();
    });

    ADODataSet3 = new DataSet(ADOConnection1, QStringLiteral("ADODataSet3"), this);
    ADODataSet3->setCommandText(statements::PointsAtLoad());

    ADODataSet4 = new PointTableModel(ADOConnection1, this);
    ADODataSet4->setObjectName(QStringLiteral("ADODataSet4"));

    ADODataSet5 = new DataSet(ADOConnection1, QStringLiteral("ADODataSet5"), this);
    ADODataSet5->setCommandText(statements::OtherMeasurementsAtLoad());

    ADOCommand1 = new Command(ADOConnection1, this);
    ADOCommand1->setObjectName(QStringLiteral("ADOCommand1"));
}

void DatabaseFiles::OpenCurrentDatabase() {
    m_afterConnectError = nullptr;
    try {
        ADOConnection1->Close();
        ADOConnection1->setConnectionString(OnServer()
                                                ? Connection::BuildServerConnectionString(Server)
                                                : Connection::BuildConnectionString(Db_Path));
        ADOConnection1->setPassword(m_password);
        ADOConnection1->Open();
        if (m_afterConnectError)
            std::rethrow_exception(std::exchange(m_afterConnectError, nullptr));
    } catch (...) {
        // A data set that cannot be read makes the open fail as a whole: nothing may go on
        // working on a file the program did not take.
        ADOConnection1->Close();
        throw;
    }
}

void DatabaseFiles::afterConnect() {
    // Runs inside the connection's open; the error is raised again by OpenCurrentDatabase
    // once the open has returned, so that it never travels through the signal.
    const QScopedValueRollback connecting(m_connecting, true);
    try {
        CardList->open();
        readDiagnosesOfCurrentCard();
        ADODataSet4->show(statements::PointSetAtLoad());
        ADODataSet5->Open();
    } catch (...) {
        m_afterConnectError = std::current_exception();
    }
}

void DatabaseFiles::changedElsewhere(const QString& what) {
    if (what.isEmpty()) {
        m_staleCards = m_staleDiagnoses = true;
        serverBack();
    } else if (what.startsWith(QLatin1String("card_index")))
        m_staleCards = true;
    else if (what == Connection::DiagnosesChangeOf(m_diagnosesCard))
        m_staleDiagnoses = true;
    else
        return;
    refreshWhenIdle();
}

void DatabaseFiles::watchConnection() {
    if (!OnServer() || !ADOConnection1->Connected() || ADOConnection1->InTransaction()) return;
    try {
        ADOConnection1->Probe();
    } catch (const KorvexError& e) {
        showServerAway(e.message());
    }
}

void DatabaseFiles::showServerAway(const QString& message) {
    qWarning().noquote() << message;
    if (m_serverAwayText.isEmpty()) m_statusBeforeServerAway = m_frame.Status(0);
    // One line: the driver's texts break theirs.
    m_serverAwayText = message.simplified();
    m_frame.SetStatus(0, m_serverAwayText);
}

void DatabaseFiles::serverBack() {
    if (m_serverAwayText.isEmpty()) return;
    // What the panel said before, unless something else has been said there since.
    if (m_frame.Status(0) == m_serverAwayText) m_frame.SetStatus(0, m_statusBeforeServerAway);
    m_serverAwayText.clear();
}

void DatabaseFiles::checkLease() {
    if (!ADODataSet2->isOpen() || !ADODataSet2->anyInProgress()) return;
    bool free = false;
    try {
        free = ADOConnection1->CardsHeldElsewhere({ADODataSet2->card()}).isEmpty();
    } catch (const KorvexError& e) {
        // Nobody here asked: the server being away is said in the status bar, not in a
        // message to be answered, and the look is tried again.
        showServerAway(e.message());
    }
    if (free) {
        m_staleDiagnoses = true;
        refreshWhenIdle();
    } else {
        m_leaseCheck->start(leaseCheckMs);
    }
}

void DatabaseFiles::refreshWhenIdle() {
    if (!m_staleCards && !m_staleDiagnoses) return;
    if (!ADOConnection1->Connected() || !m_frame.Allows(SessionCommand::FileCommands) ||
        ADODataSet1->state() != DataSet::State::Browse || QApplication::activeModalWidget() ||
        ADODataSet2->hasPendingMemo()) {
        m_refreshLater->start();
        return;
    }
    // The same card and diagnosis stay current when they are still there.
    try {
        if (m_staleCards) CardList->requery();
        if (m_staleCards || m_staleDiagnoses) ADODataSet2->requery();
    } catch (const KorvexError& e) {
        // The server went away meanwhile: said in the status bar (nobody here asked), and the
        // lists are read once the connection is made again (ChangedElsewhere with no name).
        showServerAway(e.message());
        return;
    }
    m_staleCards = m_staleDiagnoses = false;
}

void DatabaseFiles::readDiagnosesOfCurrentCard() {
    m_diagnosesCard = CurrentCardIndex();
    ADODataSet2->read(m_diagnosesCard);
}

void DatabaseFiles::SwitchDatabase(const QString& file) {
    // Damaged pages are found before anything changes; the current file stays open. A file
    // found sound before with every value in range, and unchanged since, gets the bounded
    // check and the one in the background; any other file is read whole here, and its values
    // out of range are told once it is open.
    const bool known = checkedBefore(file);
    const OutOfRangeValues outOfRange = Connection::CheckFile(
        file, known ? Connection::FileCheck::Bounded : Connection::FileCheck::Pages);

    const QString previous = Db_Path;
    // Back to the file the program had; what went wrong there too is added to the message.
    const auto reconnectPrevious = [&]() -> QString {
        Db_Path = previous;
        QString failed;
        try {
            OpenCurrentDatabase();
        } catch (const KorvexError& again) {
            failed = tr("\n\nThe database %1 could not be opened again either:\n%2")
                         .arg(QDir::toNativeSeparators(previous), again.message());
        }
        // The connection was closed and opened again: the card page shows the list and the
        // caption the file, as after an Open.
        m_frame.Activate(Page::Cards);
        return failed;
    };
    Db_Path = file;
    try {
        OpenCurrentDatabase();
        m_reg.OpenKey(SettingsStore::MainKey, true);
        m_reg.WriteString(QStringLiteral("Path"), Db_Path);
        m_unusableAtStart.clear(); // the doctor has chosen the file to work on
        if (!known) {
            m_soundFile = ADOConnection1->filePath();
            if (outOfRange.isEmpty()) {
                m_inRangeFile = m_soundFile;
                rememberChecked(m_soundFile);
            }
        }
    } catch (const KorvexError& e) {
        const QString message = e.message();
        throw KorvexError(message + reconnectPrevious());
    } catch (...) {
        reconnectPrevious();
        throw;
    }
    tellOutOfRange(file, outOfRange, m_frame.Window());
    if (known) StartPageCheck();
}

void DatabaseFiles::CheckDatabaseAtStart() {
    if (OnServer()) {
        QString reason;
        try {
            m_password = passwordstore::Read(Server.display());
            OpenCurrentDatabase();
            return;
        } catch (const KorvexError& e) {
            reason = e.message();
        }
        // The clinic's setting stays: the next start tries the server again.
        const ServerAddress unreachable = Server;
        Server = ServerAddress();
        m_password.clear();
        openDefaultDatabase(unreachable.display(), reason, true);
        return;
    }
    const QString configured = Db_Path;
    const bool hasFolder =
        Db_Path.contains(QLatin1Char('/')) || Db_Path.contains(QLatin1Char('\\'));
    if (hasFolder) {
        const QFileInfo fi(Db_Path);
        // A relative path with a folder would resolve twice once we stand in that folder.
        if (fi.isRelative()) Db_Path = fi.absoluteFilePath();
        QDir::setCurrent(fi.absolutePath());
    }
    if (!QFileInfo::exists(Db_Path)) {
        openDefaultDatabase(configured, QString());
        return;
    }
    QString reason;
    try {
        // What is cheap and does not grow with the file; the pages and the values out of
        // range follow in the background once the window is up (StartPageCheck).
        Connection::CheckFile(Db_Path, Connection::FileCheck::Bounded);
        OpenCurrentDatabase();
        return;
    } catch (const KorvexError& e) {
        reason = e.message();
    }
    // The file is left exactly as it is; the doctor gets a working program and can open it
    // again (or a repaired copy) from the File menu, or restore it from a backup.
    m_unusableAtStart = QFileInfo(Db_Path).absoluteFilePath();
    openDefaultDatabase(configured, reason);
}

void DatabaseFiles::openDefaultDatabase(const QString& configured, const QString& reason,
                                        bool server) {
    m_reg.OpenKey(SettingsStore::MainKey, true);
    QString programDir = m_reg.ReadString(QStringLiteral("WorkDir"));
    if (programDir.isEmpty()) programDir = StartDir;
    const QDir dir(programDir);
    const QString defaultFile = dir.absoluteFilePath(QStringLiteral("default.vlm"));
    const QString shownDefault = QDir::toNativeSeparators(defaultFile);
    // An existing default.vlm is never overwritten: it may hold the cards of every earlier
    // start on it. The template is copied only when there is none.
    const bool defaultExists = QFileInfo::exists(defaultFile);

    // default.vlm itself being the file that failed; an unreachable server leaves Db_Path at
    // the file used before the server, often this very default.vlm, which is sound.
    if (!server && !reason.isEmpty() && defaultExists &&
        QFileInfo(Db_Path).canonicalFilePath() == QFileInfo(defaultFile).canonicalFilePath())
        throw KorvexError(tr("The database %1 cannot be opened:\n%2\n\nThe file was left as it "
                             "is. Move it out of the program's folder to start with a new, "
                             "empty default.vlm.")
                              .arg(shownDefault, reason));

    QString text;
    if (server) {
        // The connection's own message names the server already.
        text = (reason.contains(configured)
                    ? reason
                    : tr("The database server %1 cannot be used:\n%2").arg(configured, reason)) +
               tr("\n\nThe program starts with the database default.vlm in its root folder; "
                  "what is entered now stays in that file. The next start tries the server "
                  "again.\n") +
               shownDefault;
    } else if (reason.isEmpty()) {
        text = tr("The program found no detail from the database") + configured;
        text += defaultExists ? tr(".\nThe database default.vlm, that is in the root folder of "
                                   "the program, will be opened:\n") +
                                    shownDefault
                              : tr(".\nNew database will be created named default.vlm, \nthat "
                                   "will be placed in the root folder of the program");
    } else {
        text = tr("The database %1 cannot be opened:\n%2\n\nThe file was left as it "
                  "is. ")
                   .arg(QDir::toNativeSeparators(configured), reason);
        text += defaultExists ? tr("The program starts with the database default.vlm "
                                   "in its root folder:\n") +
                                    shownDefault
                              : tr("The program starts with a new database "
                                   "default.vlm, created in its root folder:\n") +
                                    shownDefault;
    }
    ShowMessage(text, m_frame.Window());

    // The template is the working folder's, or the program's own when it works elsewhere.
    if (!defaultExists)
        CopyTemplate(ProgramFolder::locate(QStringLiteral("etalon.ett"), dir), defaultFile);
    // The file is in the program's folder: open it from there.
    QDir::setCurrent(dir.absolutePath());
    Db_Path = QStringLiteral("default.vlm");
    try {
        // Its pages and values are checked in the background, as any file's at start.
        if (defaultExists) Connection::CheckFile(Db_Path, Connection::FileCheck::Bounded);
        OpenCurrentDatabase();
    } catch (const KorvexError& e) {
        throw KorvexError(
            tr("The database %1 cannot be opened either:\n%2").arg(shownDefault, e.message()));
    }
    m_reg.WriteString(QStringLiteral("Path"), QStringLiteral("default.vlm"));
}

namespace {
const QString kFilter = QStringLiteral("*.vlm");

bool hasFolderPart(const QString& path) {
    return path.contains(QLatin1Char('/')) || path.contains(QLatin1Char('\\'));
}

// Makes the folder of a database file the working folder; a bare name leaves it as it is.
void enterFolderOf(const QString& path) {
    if (hasFolderPart(path)) QDir::setCurrent(QFileInfo(path).absolutePath());
}
} // namespace

void DatabaseFiles::N4Click() {
    if (OnServer()) {
        importIntoServer();
        return;
    }
    const QString chosen = Prompts::instance().openFileName(m_frame.Window(), tr("Open"),
                                                            QStringLiteral("data.vlm"), kFilter);
    if (chosen.isEmpty()) return;

    // All or nothing: on an error the program stays on the file it had, under its name.
    SwitchDatabase(chosen);
    m_frame.Activate(Page::Cards);
}

void DatabaseFiles::N5Click() {
    if (OnServer()) {
        exportFromServer();
        return;
    }
    ADOConnection1->Close();
    const QString chosen = Prompts::instance().saveFileName(
        m_frame.Window(), tr("Save as"), QString(), kFilter, QStringLiteral("vlm"));
    if (chosen.isEmpty()) {
        OpenCurrentDatabase();
        return;
    }

    // The copy never replaces a file: the database in use or any other one that exists is
    // answered alike, and the dialog itself does not ask before such a name is taken.
    const QFileInfo target(chosen);
    if (chosen == Db_Path || target.exists() || target.isSymLink()) {
        ShowMessage(tr("File already exists"), m_frame.Window());
    } else {
        QString failure;
        try {
            CompactDatabase(Db_Path, chosen); // refuses an existing file and writes nothing
        } catch (const KorvexError& e) {
            failure = e.message();
        }
        QApplication::processEvents();
        if (failure.isEmpty()) {
            enterFolderOf(Db_Path);
            ShowMessage(tr("File has been saved successfully"), m_frame.Window());
            m_reg.OpenKey(SettingsStore::MainKey, true);
            const QString workDir = m_reg.ReadString(QStringLiteral("WorkDir"));
            if (!workDir.isEmpty()) QDir::setCurrent(workDir);
        } else {
            ShowMessage(tr("The database was not saved as \"%1\".\n%2")
                            .arg(QDir::toNativeSeparators(chosen), failure),
                        m_frame.Window());
        }
    }

    // The program goes on with the file it had, not with the copy: its list newest first,
    // read once by the open.
    CardList->setStatement(statements::CardsByDate());
    OpenCurrentDatabase();
}

void DatabaseFiles::N11Click() {
    if (OnServer()) {
        // On a server, a new base is another server database.
        NServerClick();
        return;
    }
    // A new name: the dialog takes a file that does not exist yet, adds no extension of its
    // own (".vlm" is always appended below) and does not ask about an existing name.
    const QString chosen = Prompts::instance().saveFileName(
        m_frame.Window(), tr("Create a new database"), QString(), kFilter, QString());
    if (chosen.isEmpty()) return;

    const QString newFile = chosen + QStringLiteral(".vlm");
    if (QFileInfo::exists(newFile)) {
        ShowMessage(tr("File \"%1\" already exists and was left as it is.\n"
                       "Choose another name for the new database.")
                        .arg(QDir::toNativeSeparators(newFile)),
                    m_frame.Window());
        return;
    }

    // The template lives in the program's folder, wherever the dialog has wandered.
    m_reg.OpenKey(SettingsStore::MainKey, true);
    QString programDir = m_reg.ReadString(QStringLiteral("WorkDir"));
    if (programDir.isEmpty()) programDir = StartDir;
    try {
        CopyTemplate(ProgramFolder::locate(QStringLiteral("etalon.ett"), QDir(programDir)),
                     newFile);
    } catch (const KorvexError& e) {
        ShowMessage(tr("The new database was not created.\n%1").arg(e.message()), m_frame.Window());
        return;
    }

    const QString previous = Db_Path;
    Db_Path = newFile;
    try {
        OpenCurrentDatabase();
    } catch (const KorvexError&) {
        Db_Path = previous;
        throw;
    }
    m_unusableAtStart.clear();
    m_reg.OpenKey(SettingsStore::MainKey, true);
    m_reg.WriteString(QStringLiteral("Path"), newFile);
    Db_Path = m_reg.ReadString(QStringLiteral("Path"));
    m_frame.Activate(Page::Cards);
}

void DatabaseFiles::N18Click() {
    if (OnServer()) {
        compressServer();
        return;
    }
    // The file is named once, before the working folder moves: a relative path with a folder
    // part would resolve a second time from inside that folder.
    const QString file = QFileInfo(Db_Path).absoluteFilePath();
    if (DatabaseMarkedReadOnly(file)) {
        ShowMessage(tr("The database \"%1\" is marked read-only.\n"
                       "It was not compressed and was left as it is.")
                        .arg(QDir::toNativeSeparators(file)),
                    m_frame.Window());
        return;
    }
    if (Damaged()) {
        ShowMessage(ADOConnection1->writesRefused(), m_frame.Window());
        return;
    }

    // An interrupted compression leaves its temporary file behind; it may also be a file of
    // the user's. Either way it is deleted only when the user says so.
    const QString temp = CompressTempPath(file);
    const QFileInfo tempInfo(temp);
    if (tempInfo.exists() || tempInfo.isSymLink()) {
        const QString shown = QDir::toNativeSeparators(temp);
        if (tempInfo.isDir() && !tempInfo.isSymLink()) {
            ShowMessage(tr("The folder \"%1\" is in the way of the compression.\n"
                           "The database was not compressed and was left as it is.")
                            .arg(shown),
                        m_frame.Window());
            return;
        }
        if (!AskDestructive(applicationTitle(),
                            tr("The file \"%1\" is in the way of the compression; "
                               "it may be left from an interrupted one.\n"
                               "Delete it and compress the database?")
                                .arg(shown),
                            m_frame.Window()))
            return;
        QFile leftover(temp);
        if (!leftover.remove()) {
            ShowMessage(tr("The file \"%1\" could not be deleted: %2\n"
                           "The database was not compressed and was left as it is.")
                            .arg(shown, leftover.errorString()),
                        m_frame.Window());
            return;
        }
    }

    m_frame.Select(Page::Cards);

    // Nobody may hold the file open while it is replaced (closing the connection closes
    // the list and the data sets on it).
    stopPageCheck();
    ADOConnection1->Close();

    QString failure;
    try {
        CompressInPlace(file);
    } catch (const KorvexError& e) {
        failure = e.message();
    }
    QApplication::processEvents();
    if (hasFolderPart(Db_Path)) {
        QDir::setCurrent(QFileInfo(file).absolutePath());
        // From inside its folder the file is reached by its full name.
        if (QFileInfo(Db_Path).isRelative()) Db_Path = file;
    }
    if (failure.isEmpty())
        ShowMessage(tr("Optimisation was successful"), m_frame.Window());
    else
        ShowMessage(tr("The database was not compressed and was left as it was.\n%1").arg(failure),
                    m_frame.Window());

    // Newest first, read once by the open.
    CardList->setStatement(statements::CardsByDate());
    OpenCurrentDatabase();
}

void DatabaseFiles::BackupAtClose() {
    // A file the program could not open is left alone: its copies are what may save it. A
    // server's copies are its administrator's (pg_dump), not one workstation's.
    if (!ADOConnection1->Connected() || OnServer()) return;
    const QString file = ADOConnection1->filePath();
    // A copy of a damaged file would push a sound one out of the rotation.
    if (file != m_soundFile && !Damaged()) {
        stopPageCheck();
        const pagecheck::Result r = pagecheck::CheckPages(file);
        if (r.sound()) {
            m_soundFile = file;
        } else {
            ADOConnection1->setWritesRefused(r.describe());
        }
    }
    if (Damaged()) {
        const QString message = tr("No backup was made: the database %1 is damaged.")
                                    .arg(QDir::toNativeSeparators(file));
        qWarning().noquote() << message;
        m_frame.SetStatus(0, message);
        return;
    }
    if (file == m_soundFile && file == m_inRangeFile) rememberChecked(file);
    try {
        backup::MakeDailyBackup(ADOConnection1->filePath(), QDateTime::currentDateTime());
    } catch (const std::exception& e) {
        const QString message = dynamic_cast<const KorvexError*>(&e)
                                    ? static_cast<const KorvexError&>(e).message()
                                    : QString::fromLocal8Bit(e.what());
        qWarning().noquote() << message;
        m_frame.SetStatus(0, message.simplified());
    }
}

void DatabaseFiles::NRestoreClick() {
    // The File menu is closed while a diagnosis runs; a key or a script may still get here.
    if (!m_frame.Allows(SessionCommand::FileCommands)) return;
    if (OnServer()) {
        ShowMessage(tr("The program works on the database server %1. Its copies are made and "
                       "restored on the server by its administrator.")
                        .arg(Server.display()),
                    m_frame.Window());
        return;
    }
    const QString current = ADOConnection1->Connected() ? ADOConnection1->filePath()
                                                        : QFileInfo(Db_Path).absoluteFilePath();
    // A damaged database the start had to leave for default.vlm cannot be opened to restore
    // it: its copies are offered while it has any.
    QString file = current;
    QList<BackupCopy> copies = backup::ListBackups(current);
    if (!m_unusableAtStart.isEmpty() && m_unusableAtStart != current) {
        QList<BackupCopy> ofUnusable = backup::ListBackups(m_unusableAtStart);
        if (!ofUnusable.isEmpty()) {
            file = m_unusableAtStart;
            copies = ofUnusable;
        }
    }
    const bool isOpen = file == current && ADOConnection1->Connected();

    RestoreDialog dialog(copies, file, m_frame.Window());
    if (dialog.exec() != QDialog::Accepted) return;
    const BackupCopy chosen = dialog.Chosen();
    if (chosen.path.isEmpty() || chosen.damaged()) return;

    const QString made = chosen.made.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!AskDestructive(applicationTitle(),
                        tr("Replace the database \"%1\" with its copy of %2 "
                           "(%3 cards)?\nThe database as it is now is kept as a "
                           "copy first.")
                            .arg(QDir::toNativeSeparators(file), made)
                            .arg(chosen.cards),
                        m_frame.Window()))
        return;

    m_frame.Select(Page::Cards);
    if (isOpen) {
        // Nobody may hold the file open while it is replaced (closing the connection
        // closes the list and the data sets on it).
        stopPageCheck();
        ADOConnection1->Close();
    }

    QString failure;
    QString kept;
    try {
        kept = backup::RestoreBackup(file, chosen.path, QDateTime::currentDateTime());
        // The copy was checked before it counted: the restored file may be written again.
        if (isOpen) {
            ADOConnection1->setWritesRefused(QString());
            m_soundFile.clear();
            m_inRangeFile.clear();
        }
    } catch (const KorvexError& e) {
        failure = e.message();
    }
    if (failure.isEmpty())
        ShowMessage(tr("The database was restored from its copy of %1.").arg(made) +
                        (kept.isEmpty() ? QString()
                                        : tr("\nThe database as it was before is "
                                             "kept as\n%1")
                                              .arg(QDir::toNativeSeparators(kept))),
                    m_frame.Window());
    else
        ShowMessage(tr("The database was not restored and was left as it was.\n%1").arg(failure),
                    m_frame.Window());

    if (isOpen) {
        // Damage in the file being replaced was the reason; the restored file opens as any
        // other.
        OpenCurrentDatabase();
    } else if (failure.isEmpty() && file != current) {
        // The restored database becomes the one in use again, as with Open.
        SwitchDatabase(file);
    }
    m_frame.Activate(Page::Cards);
}
