// The main window's database steps: data sets, start-up check of the configured file,
// connection open and after-connect.
#include "base/korvexerror.h"
#include "base/settingsstore.h"
#include "db/connection.h"
#include "db/dataset.h"
#include "db/statements.h"
#include "db/templatecopy.h"
#include "shell/mainwindow.h"
#include "shell/prompts.h"

#include <QDir>
#include <QFileInfo>
#include <utility>

namespace {
// Said once, when the file has been opened: where the values are that the program shows
// blank. Nothing is changed in the file; the doctor (or whoever wrote the file) can mend them.
void tellOutOfRange(const QString& file, const OutOfRangeValues& found, QWidget* parent) {
    if (found.isEmpty()) return;
    ShowMessage(QStringLiteral("The database %1 holds values out of range:\n%2\n\nThey are shown "
                               "blank and are left in the file as they are. Everything else in "
                               "the database can be used as usual.")
                    .arg(QDir::toNativeSeparators(QFileInfo(file).absoluteFilePath()),
                         found.describe()),
                parent);
}
} // namespace

void TForm1::CreateDataSets() {
    ADOConnection1 = new Connection(this);
    ADOConnection1->setObjectName(QStringLiteral("ADOConnection1"));
    // A database without the program's tables (an empty file, another program's database)
    // is refused when it is opened rather than failing later in some command.
    ADOConnection1->setRequiredTables(
        {QStringLiteral("Card_Index"), QStringLiteral("Table_Date_Krv"),
         QStringLiteral("Tabl_Izmer_Krv"), QStringLiteral("Table_Toch_Krv"),
         QStringLiteral("Table_Sys_Krv")});
    connect(ADOConnection1, &Connection::AfterConnect, this, &TForm1::ADOConnection1AfterConnect);

    ADODataSet1 = new DataSet(ADOConnection1, QStringLiteral("ADODataSet1"), this);
    ADODataSet1->setCommandText(statements::CardListAtLoad());
    ADODataSet1->setFieldVisible(QStringLiteral("index"), false);

    ADODataSet2 = new DataSet(ADOConnection1, QStringLiteral("ADODataSet2"), this);
    ADODataSet2->setCommandText(statements::DiagnosesAtLoad());
    ADODataSet2->setFieldTitle(QStringLiteral("Nomer_Izm"), QStringLiteral("Number"));
    ADODataSet2->setFieldTitle(QStringLiteral("Data_Izmer"), QStringLiteral("Date"));
    ADODataSet2->setFieldTitle(QStringLiteral("Utest"), QStringLiteral("U test"));
    for (const char* f : {"index", "Ind_Kl", "Save_Flag", "Memo"})
        ADODataSet2->setFieldVisible(QLatin1String(f), false);

    ADODataSet3 = new DataSet(ADOConnection1, QStringLiteral("ADODataSet3"), this);
    ADODataSet3->setCommandText(statements::PointsAtLoad());

    ADODataSet4 = new DataSet(ADOConnection1, QStringLiteral("ADODataSet4"), this);
    ADODataSet4->setCommandText(statements::PointSetAtLoad());
    ADODataSet4->setFieldTitle(QStringLiteral("Name_Toch"), QStringLiteral("Point name"));
    ADODataSet4->setFieldTitle(QStringLiteral("Base_Left"), QStringLiteral("Left side"));
    ADODataSet4->setFieldTitle(QStringLiteral("Base_Right"), QStringLiteral("Rigth side"));
    for (const char* f : {"Index", "Ind_kl", "Ind_izmer", "Ind_Toch", "Flag_Izmer"})
        ADODataSet4->setFieldVisible(QLatin1String(f), false);

    ADODataSet5 = new DataSet(ADOConnection1, QStringLiteral("ADODataSet5"), this);
    ADODataSet5->setCommandText(statements::OtherMeasurementsAtLoad());
    for (const char* f : {"Index", "Ind_kl", "Flag_Izmer"})
        ADODataSet5->setFieldVisible(QLatin1String(f), false);

    ADOCommand1 = new Command(ADOConnection1, this);
    ADOCommand1->setObjectName(QStringLiteral("ADOCommand1"));
}

void TForm1::OpenCurrentDatabase() {
    m_afterConnectError = nullptr;
    try {
        ADOConnection1->Close();
        ADOConnection1->setConnectionString(Connection::BuildConnectionString(Db_Path));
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

void TForm1::ADOConnection1AfterConnect() {
    // Runs inside the connection's open; the error is raised again by OpenCurrentDatabase
    // once the open has returned, so that it never travels through the signal.
    try {
        ADODataSet1->Open();
        ADODataSet2->Open();
        ADODataSet4->Open();
        ADODataSet5->Open();
    } catch (...) {
        m_afterConnectError = std::current_exception();
    }
}

void TForm1::SwitchDatabase(const QString& file) {
    // Damaged pages are found before anything changes; the current file stays open.
    const OutOfRangeValues outOfRange = Connection::CheckFile(file);

    const QString previous = Db_Path;
    // Back to the file the program had; what went wrong there too is added to the message.
    const auto reconnectPrevious = [&]() -> QString {
        Db_Path = previous;
        QString failed;
        try {
            OpenCurrentDatabase();
        } catch (const KorvexError& again) {
            failed = QStringLiteral("\n\nThe database %1 could not be opened again either:\n%2")
                         .arg(QDir::toNativeSeparators(previous), again.message());
        }
        // The connection was closed and opened again: the card page shows the list and the
        // caption the file, as after an Open.
        ActivatePage(TabSheet1);
        return failed;
    };
    Db_Path = file;
    try {
        OpenCurrentDatabase();
        Reg->OpenKey(SettingsStore::MainKey, true);
        Reg->WriteString(QStringLiteral("Path"), Db_Path);
    } catch (const KorvexError& e) {
        const QString message = e.message();
        throw KorvexError(message + reconnectPrevious());
    } catch (...) {
        reconnectPrevious();
        throw;
    }
    tellOutOfRange(file, outOfRange, this);
}

void TForm1::CheckDatabaseAtStart() {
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
        OpenDefaultDatabase(configured, QString());
        return;
    }
    QString reason;
    try {
        const OutOfRangeValues outOfRange = Connection::CheckFile(Db_Path);
        OpenCurrentDatabase();
        tellOutOfRange(Db_Path, outOfRange, this);
        return;
    } catch (const KorvexError& e) {
        reason = e.message();
    }
    // The file is left exactly as it is; the doctor gets a working program and can open it
    // again (or a repaired copy) from the File menu.
    OpenDefaultDatabase(configured, reason);
}

void TForm1::OpenDefaultDatabase(const QString& configured, const QString& reason) {
    Reg->OpenKey(SettingsStore::MainKey, true);
    QString programDir = Reg->ReadString(QStringLiteral("WorkDir"));
    if (programDir.isEmpty()) programDir = StartDir;
    const QDir dir(programDir);
    const QString defaultFile = dir.absoluteFilePath(QStringLiteral("default.vlm"));
    const QString shownDefault = QDir::toNativeSeparators(defaultFile);
    // An existing default.vlm is never overwritten: it may hold the cards of every earlier
    // start on it. The template is copied only when there is none.
    const bool defaultExists = QFileInfo::exists(defaultFile);

    if (!reason.isEmpty() && defaultExists &&
        QFileInfo(Db_Path).canonicalFilePath() == QFileInfo(defaultFile).canonicalFilePath())
        throw KorvexError(
            QStringLiteral("The database %1 cannot be opened:\n%2\n\nThe file was left as it "
                           "is. Move it out of the program's folder to start with a new, "
                           "empty default.vlm.")
                .arg(shownDefault, reason));

    QString text;
    if (reason.isEmpty()) {
        text = QStringLiteral("The program found no detail from the database") + configured;
        text += defaultExists
                    ? QStringLiteral(".\nThe database default.vlm, that is in the root folder of "
                                     "the program, will be opened:\n") +
                          shownDefault
                    : QStringLiteral(".\nNew database will be created named default.vlm, \nthat "
                                     "will be placed in the root folder of the program");
    } else {
        text = QStringLiteral("The database %1 cannot be opened:\n%2\n\nThe file was left as it "
                              "is. ")
                   .arg(QDir::toNativeSeparators(configured), reason);
        text += defaultExists ? QStringLiteral("The program starts with the database default.vlm "
                                               "in its root folder:\n") +
                                    shownDefault
                              : QStringLiteral("The program starts with a new database "
                                               "default.vlm, created in its root folder:\n") +
                                    shownDefault;
    }
    ShowMessage(text, this);

    if (!defaultExists) CopyTemplate(dir.filePath(QStringLiteral("etalon.ett")), defaultFile);
    // The file is in the program's folder: open it from there.
    QDir::setCurrent(dir.absolutePath());
    Db_Path = QStringLiteral("default.vlm");
    OutOfRangeValues outOfRange;
    try {
        if (defaultExists) outOfRange = Connection::CheckFile(Db_Path);
        OpenCurrentDatabase();
    } catch (const KorvexError& e) {
        throw KorvexError(QStringLiteral("The database %1 cannot be opened either:\n%2")
                              .arg(shownDefault, e.message()));
    }
    tellOutOfRange(Db_Path, outOfRange, this);
    Reg->WriteString(QStringLiteral("Path"), QStringLiteral("default.vlm"));
}

void TForm1::OpenCardList() {
    // The key comes from the settings file and goes into the statement: only the two orders
    // the program itself remembers are taken, anything else falls back to newest first.
    if (Sort_Key.compare(QLatin1String("Famili"), Qt::CaseInsensitive) == 0)
        Sort_Key = QStringLiteral("Famili");
    else
        Sort_Key = QStringLiteral("-date");
    ADODataSet1->Close();
    ADODataSet1->setCommandText(statements::CardsInOrder(Sort_Key));
    ADODataSet1->Open();
}
