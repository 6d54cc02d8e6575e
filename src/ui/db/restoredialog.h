#pragma once
// The copies of the open database, newest first, with their date, size and card count; the
// doctor picks one to restore. A copy that cannot be read is listed as damaged and cannot be
// chosen.
#include "db/databasebackup.h"

#include <QDialog>
#include <QList>

class QPushButton;
class QTableWidget;

class RestoreDialog : public QDialog {
    Q_OBJECT
public:
    // `database`: the file the copies belong to, named in the heading.
    RestoreDialog(const QList<BackupCopy>& copies, const QString& database,
                  QWidget* parent = nullptr);

    // The copy of the selected row; valid after the dialog was accepted.
    BackupCopy Chosen() const;

    QTableWidget* BackupList = nullptr;
    QPushButton* RestoreButton = nullptr;
    QPushButton* CancelButton = nullptr;

private:
    void selectionChanged();
    QList<BackupCopy> m_copies;
};
