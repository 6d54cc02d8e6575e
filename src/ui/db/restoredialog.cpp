/*
 * Builds the list of backup copies as a table and hands the picked one back to the caller. Row
 * numbers double as indexes into m_copies, the dialog's own copy of the list, so rows must stay in
 * list order. Each selection change passes through selectionChanged(), which decides whether
 * Restore is enabled. After acceptance the caller reads the result with Chosen().
 */
#include "db/restoredialog.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

RestoreDialog::RestoreDialog(const QList<BackupCopy>& copies, const QString& database,
                             QWidget* parent)
    : QDialog(parent), m_copies(copies) {
    setObjectName(QStringLiteral("RestoreDialog"));
    setWindowTitle(tr("Restore from backup"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    auto* layout = new QVBoxLayout(this);
    const QString shown = QDir::toNativeSeparators(database);
    auto* heading =
        new QLabel(copies.isEmpty()
                       ? tr("There are no copies of the database %1 yet.").arg(shown)
                       : tr("Copies of the database %1, the newest first:").arg(shown),
                   this);
    heading->setObjectName(QStringLiteral("Heading"));
    heading->setWordWrap(true);
    layout->addWidget(heading);

    BackupList = new QTableWidget(int(copies.size()), 3, this);
    BackupList->setObjectName(QStringLiteral("BackupList"));
    BackupList->setHorizontalHeaderLabels(
        {tr("Date"), tr("Size"), tr("Cards")});
    BackupList->verticalHeader()->hide();
    BackupList->setSelectionBehavior(QAbstractItemView::SelectRows);
    BackupList->setSelectionMode(QAbstractItemView::SingleSelection);
    BackupList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    const QLocale locale;
    // Row r shows copies[r]. Turning on column sorting would break this match, and Chosen() would
    // then return a different copy from the one highlighted.
    for (int r = 0; r < copies.size(); ++r) {
        const BackupCopy& c = copies[r];
        QString date = c.made.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        if (c.keptBeforeRestore) date += tr(" (kept before a restore)");
        auto* when = new QTableWidgetItem(date);
        when->setToolTip(c.path);
        // The traditional format counts in steps of 1024 but writes KB and MB, with one decimal:
        // 1536 bytes appear as 1.5 KB in an English locale.
        auto* size = new QTableWidgetItem(
            locale.formattedDataSize(c.size, 1, QLocale::DataSizeTraditionalFormat));
        size->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        auto* cards = new QTableWidgetItem(c.damaged() ? tr("damaged")
                                                       : QString::number(c.cards));
        cards->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        if (c.damaged()) cards->setToolTip(c.problem);
        BackupList->setItem(r, 0, when);
        BackupList->setItem(r, 1, size);
        BackupList->setItem(r, 2, cards);
    }
    BackupList->resizeColumnsToContents();
    BackupList->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(BackupList);

    auto* buttons = new QDialogButtonBox(this);
    RestoreButton = buttons->addButton(tr("Restore"), QDialogButtonBox::AcceptRole);
    RestoreButton->setObjectName(QStringLiteral("RestoreButton"));
    CancelButton = buttons->addButton(tr("Cancel"), QDialogButtonBox::RejectRole);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(BackupList, &QTableWidget::itemSelectionChanged, this,
            &RestoreDialog::selectionChanged);
    // A double click does not go through the button, so it has to test the button's state itself;
    // otherwise a damaged copy could be accepted this way.
    connect(BackupList, &QTableWidget::cellDoubleClicked, this, [this] {
        if (RestoreButton->isEnabled()) accept();
    });

    // Disabled first, then row 0 is selected. The signal is already connected, so that selection
    // runs selectionChanged() and enables the button if the newest copy is readable. With an empty
    // list nothing is selected and it stays disabled.
    RestoreButton->setEnabled(false);
    if (!copies.isEmpty()) BackupList->selectRow(0);
    resize(460, 320);
}

void RestoreDialog::selectionChanged() {
    const int row = BackupList->currentRow();
    // The current row can outlive the selection, so both are tested before m_copies is indexed.
    const bool usable = BackupList->selectionModel()->hasSelection() && row >= 0 &&
                        row < m_copies.size() && !m_copies[row].damaged();
    RestoreButton->setEnabled(usable);
}

// Gives a default-constructed BackupCopy when no row is current. Damage is not checked here; the
// disabled button keeps such rows from being accepted.
BackupCopy RestoreDialog::Chosen() const {
    const int row = BackupList->currentRow();
    return row >= 0 && row < m_copies.size() ? m_copies[row] : BackupCopy();
}
