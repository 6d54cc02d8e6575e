// Database file commands of the main window: New base, Open, Save as, Compress database.
// Each ends with the connection open again on the current file, unless that file itself
// cannot be opened (its error is then shown and the connection stays closed).
#include "base/korvexerror.h"
#include "base/settingsstore.h"
#include "db/connection.h"
#include "db/dataset.h"
#include "db/filecompress.h"
#include "db/statements.h"
#include "db/templatecopy.h"
#include "shell/mainwindow.h"
#include "shell/prompts.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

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

void TForm1::N4Click() {
    const QString chosen = Prompts::instance().openFileName(this, QStringLiteral("Open"),
                                                            QStringLiteral("data.vlm"), kFilter);
    if (chosen.isEmpty()) return;

    // All or nothing: on an error the program stays on the file it had, under its name.
    SwitchDatabase(chosen);
    ActivatePage(TabSheet1);
}

void TForm1::N5Click() {
    ADOConnection1->Close();
    const QString chosen = Prompts::instance().saveFileName(
        this, QStringLiteral("Save as"), QString(), kFilter, QStringLiteral("vlm"));
    if (chosen.isEmpty()) {
        OpenCurrentDatabase();
        ADODataSet1->Close();
        ADODataSet1->Open();
        return;
    }

    // The copy never replaces a file: the database in use or any other one that exists is
    // answered alike, and the dialog itself does not ask before such a name is taken.
    const QFileInfo target(chosen);
    if (chosen == Db_Path || target.exists() || target.isSymLink()) {
        ShowMessage(QStringLiteral("File already exists"), this);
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
            ShowMessage(QStringLiteral("File has been saved successfully"), this);
            Reg->OpenKey(SettingsStore::MainKey, true);
            const QString workDir = Reg->ReadString(QStringLiteral("WorkDir"));
            if (!workDir.isEmpty()) QDir::setCurrent(workDir);
        } else {
            ShowMessage(QStringLiteral("The database was not saved as \"%1\".\n%2")
                            .arg(QDir::toNativeSeparators(chosen), failure),
                        this);
        }
    }

    // The program goes on with the file it had, not with the copy.
    OpenCurrentDatabase();
    ADODataSet1->Close();
    ADODataSet1->setCommandText(statements::CardsByDate());
    ADODataSet1->Open();
}

void TForm1::N11Click() {
    // A new name: the dialog takes a file that does not exist yet, adds no extension of its
    // own (".vlm" is always appended below) and does not ask about an existing name.
    const QString chosen = Prompts::instance().saveFileName(
        this, QStringLiteral("Create a new database"), QString(), kFilter, QString());
    if (chosen.isEmpty()) return;

    const QString newFile = chosen + QStringLiteral(".vlm");
    if (QFileInfo::exists(newFile)) {
        ShowMessage(QStringLiteral("File \"%1\" already exists and was left as it is.\n"
                                   "Choose another name for the new database.")
                        .arg(QDir::toNativeSeparators(newFile)),
                    this);
        return;
    }

    // The template lives in the program's folder, wherever the dialog has wandered.
    Reg->OpenKey(SettingsStore::MainKey, true);
    QString programDir = Reg->ReadString(QStringLiteral("WorkDir"));
    if (programDir.isEmpty()) programDir = StartDir;
    try {
        CopyTemplate(QDir(programDir).filePath(QStringLiteral("etalon.ett")), newFile);
    } catch (const KorvexError& e) {
        ShowMessage(QStringLiteral("The new database was not created.\n%1").arg(e.message()), this);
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
    Reg->OpenKey(SettingsStore::MainKey, true);
    Reg->WriteString(QStringLiteral("Path"), newFile);
    Db_Path = Reg->ReadString(QStringLiteral("Path"));
    ActivatePage(TabSheet1);
}

void TForm1::N18Click() {
    // The file is named once, before the working folder moves: a relative path with a folder
    // part would resolve a second time from inside that folder.
    const QString file = QFileInfo(Db_Path).absoluteFilePath();
    if (DatabaseMarkedReadOnly(file)) {
        ShowMessage(QStringLiteral("The database \"%1\" is marked read-only.\n"
                                   "It was not compressed and was left as it is.")
                        .arg(QDir::toNativeSeparators(file)),
                    this);
        return;
    }

    // An interrupted compression leaves its temporary file behind; it may also be a file of
    // the user's. Either way it is deleted only when the user says so.
    const QString temp = CompressTempPath(file);
    const QFileInfo tempInfo(temp);
    if (tempInfo.exists() || tempInfo.isSymLink()) {
        const QString shown = QDir::toNativeSeparators(temp);
        if (tempInfo.isDir() && !tempInfo.isSymLink()) {
            ShowMessage(QStringLiteral("The folder \"%1\" is in the way of the compression.\n"
                                       "The database was not compressed and was left as it is.")
                            .arg(shown),
                        this);
            return;
        }
        if (!AskDestructive(applicationTitle(),
                            QStringLiteral("The file \"%1\" is in the way of the compression; "
                                           "it may be left from an interrupted one.\n"
                                           "Delete it and compress the database?")
                                .arg(shown),
                            this))
            return;
        QFile leftover(temp);
        if (!leftover.remove()) {
            ShowMessage(QStringLiteral("The file \"%1\" could not be deleted: %2\n"
                                       "The database was not compressed and was left as it is.")
                            .arg(shown, leftover.errorString()),
                        this);
            return;
        }
    }

    PageControl1->setCurrentWidget(TabSheet1);

    // Nobody may hold the file open while it is replaced.
    for (DataSet* ds : {ADODataSet1, ADODataSet2, ADODataSet4, ADODataSet5})
        ds->Close();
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
        ShowMessage(QStringLiteral("Optimisation was successful"), this);
    else
        ShowMessage(QStringLiteral("The database was not compressed and was left as it was.\n%1")
                        .arg(failure),
                    this);

    OpenCurrentDatabase();
    ADODataSet1->Close();
    ADODataSet1->setCommandText(statements::CardsByDate());
    ADODataSet1->Open();
}
