#pragma once
// The open database file: the connection, the data sets the pages show, the check of the
// configured file at start (with the fall-back to default.vlm), and the File menu's commands
// on files (New base, Open, Save as, Restore from backup) and Compress database.
#include <QObject>
#include <QString>
#include <atomic>
#include <exception>
#include <functional>

#include "db/connection.h"

namespace pagecheck {
struct Result;
}
class QThread;
class QTimer;

class CardListModel;
class Command;
class DiagnosisListModel;
class PointTableModel;
class DataSet;
class QSqlDatabase;
struct ServerLogin;
class Frame;
class SettingsStore;

class DatabaseFiles : public QObject {
    Q_OBJECT
public:
    // `programDir` is the folder the program was started in (the template and default.vlm
    // are looked for there when the settings name no working folder).
    DatabaseFiles(Frame& frame, SettingsStore& reg, const QString& programDir, QObject* parent);
    ~DatabaseFiles() override;

    // How often a diagnosis shown in progress elsewhere is looked at again (tests shorten it).
    static constexpr int kLeaseCheckMs = 10000;
    static inline int leaseCheckMs = kLeaseCheckMs;
    // How often the connection to a server is looked at while nothing else uses it.
    static constexpr int kConnectionWatchMs = 30000;
    static inline int connectionWatchMs = kConnectionWatchMs;

    Connection* ADOConnection1 = nullptr;
    DataSet* ADODataSet1 = nullptr;            // the current card, all of its fields
    CardListModel* CardList = nullptr;         // the cards, as the card page lists them
    DiagnosisListModel* ADODataSet2 = nullptr; // diagnoses of the current card
    DataSet* ADODataSet3 = nullptr;            // points (the route editor)
    PointTableModel* ADODataSet4 = nullptr;    // the shown point set of the current diagnosis
    DataSet* ADODataSet5 = nullptr;            // other measurements
    Command* ADOCommand1 = nullptr;            // DELETE of a diagnosis's measurement rows

    // The database file in use, as the settings name it.
    QString Db_Path = QStringLiteral("data.vlm");
    QString StartDir;
    // The clinic's server the program works on (the setting Server); when not valid, the
    // program works on the file Db_Path.
    ServerAddress Server;
    bool OnServer() const { return Server.isValid(); }
    // What the caption and the status bar name: the file, or user@host/database.
    QString ShownName() const;

    void CheckDatabaseAtStart(); // the file checked before anything reads it
    // Close, connection string for Db_Path, open (the after-connect step included). On any
    // error the connection is left closed, never half open on the file.
    void OpenCurrentDatabase();
    // Makes `file` the current database all or nothing: the file is checked before the
    // connection leaves the current one; on any error after that the previous file is
    // reconnected. Afterwards Db_Path, the setting Path and the connection name one file.
    void SwitchDatabase(const QString& file);
    // The current card's index (0 without a card).
    qint64 CurrentCardIndex() const;

    void N11Click(); // New base
    void N4Click();  // Open
    void N5Click();  // Save as
    void N18Click(); // Compress database

    // Restore from backup: a copy chosen from the backup folder replaces the database.
    void NRestoreClick();
    // Clinic server...: the program works on a server database from now on (or on its file
    // again). All or nothing, as Open.
    void NServerClick();

    // The daily copy of the open database, made when the program closes. A failure is said
    // once in the status bar and logged; it never keeps the program from closing.
    void BackupAtClose();

    // The check of every page and every value of the open file, on a worker thread of its
    // own: the start only looks at what is cheap. Damage found is said once, and the file is
    // written no more (Connection::setWritesRefused) until another file is opened or it is
    // restored; values out of range are said once, in passing.
    void StartPageCheck();
    // Page checks run to their end in this session, whatever they found.
    int PageChecksDone() const { return m_pageChecksDone; }
    // The open file was found damaged; writes to it are refused.
    bool Damaged() const;

private:
    void pageCheckDone(const pagecheck::Result& result);
    void refuseWrites(const pagecheck::Result& result);
    void stopPageCheck();
    // Files whose every page was found sound and every value in range, by path, size and
    // time of change: opening one of them again needs only the bounded check.
    bool checkedBefore(const QString& file);
    void rememberChecked(const QString& file);
    QThread* m_pageCheck = nullptr;
    std::atomic_bool m_stopPageCheck{false};
    QString m_soundFile;   // found sound by the page check in this session
    QString m_inRangeFile; // every value found in range in this session
    int m_pageChecksDone = 0;

    void createDataSets();
    void afterConnect();
    // ADODataSet2 read again for the current card (none: empty), its first diagnosis current.
    void readDiagnosesOfCurrentCard();
    bool m_connecting = false;   // inside afterConnect
    qint64 m_diagnosesCard = -1; // the card whose diagnoses ADODataSet2 holds
    // The start on default.vlm of the program's folder when the configured database is missing
    // (`reason` empty) or cannot be used (`reason` says why); the message comes first.
    // `server`: `configured` is a server that could not be reached.
    void openDefaultDatabase(const QString& configured, const QString& reason, bool server = false);
    QString programFolder();
    QString templateFile();

    // Another workstation's change (Connection::ChangedElsewhere): the lists read it again
    // once nothing here is being entered (no diagnosis running, no card being edited, no
    // dialog open); until then it waits.
    void changedElsewhere(const QString& what);
    void refreshWhenIdle();
    bool m_staleCards = false;
    bool m_staleDiagnoses = false;
    QTimer* m_refreshLater = nullptr;
    // While the list shows a diagnosis in progress elsewhere, whether its workstation still
    // holds the card is looked at every leaseCheckMs: a workstation that died tells nobody.
    QTimer* m_leaseCheck = nullptr;
    void checkLease();
    QTimer* m_connectionWatch = nullptr;
    void watchConnection();
    // The server away, said in the status bar's first panel (nobody here asked), and what the
    // panel said before, given back once the connection is made again.
    void showServerAway(const QString& message);
    void serverBack();
    QString m_serverAwayText;
    QString m_statusBeforeServerAway;

    // The server side of the file commands (serverfiles.cpp).
    QString m_password; // of Server, in memory only
    // The server `login` names, looked at and given the program's tables when it has none;
    // then the current database. Throws KorvexError; the program stays where it was.
    void switchToServer(const ServerLogin& login);
    void switchToFile();
    void importIntoServer(); // Open on a server: a file's cards replace the server's
    void exportFromServer(); // Save as on a server: the server's cards into a new file
    void compressServer();   // Compress on a server
    // Copies every table from `source` to `destination`, all or nothing, with a progress
    // window that can cancel it; false when cancelled.
    bool copyWithProgress(const QSqlDatabase& source, const QSqlDatabase& destination,
                          const QString& label);
    Frame& m_frame;
    SettingsStore& m_reg;
    std::exception_ptr m_afterConnectError; // raised inside the after-connect step
    // The configured database that the start found unusable (and left for default.vlm).
    QString m_unusableAtStart;
};
