/*
 * Keeps the list of doctors, the one now receiving and the name of the organisation, and supplies
 * these texts to the reports. The constructor fills the widgets from the settings store, so the
 * texts can be read before the window is ever shown. From then on the widgets and ActiveDoc are
 * the working state: the buttons change them at once, and only Ok writes them back. Code that
 * changes the list has to keep ActiveDoc, the selected row and Edit2 in step.
 */
#include "reports/reportsettings.h"

#include "base/commandboundary.h"
#include "base/settingsstore.h"
#include "reports/doctorname.h"
#include "shell/prompts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Both the number of slots in the store and the limit of the list. Button1Click writes no row
// beyond it, so New Doctor has to be disabled once the list is full.
constexpr int kMaxDoctors = 5;

// Rows count from 0 and slots from 1: row 0 is "Doc1", row 4 is "Doc5".
QString slotName(int i) {
    return QStringLiteral("Doc%1").arg(i + 1);
}
} // namespace

TFileOption::TFileOption(QWidget* parent) : QDialog(parent), m_reg(new SettingsStore) {
    setObjectName(QStringLiteral("FileOption"));
    setWindowTitle(tr("Settings of the report"));
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(305, 290);

    auto make = [this](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        return b;
    };
    Edit2 = new QLineEdit(this);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    // Read-only because the receiving doctor is set through the list and its buttons, not by
    // typing.
    Edit2->setReadOnly(true);
    Button4 = make("Button4", tr("New Doctor"));
    Button3 = make("Button3", tr("Delete"));
    Button5 = make("Button5", tr("Edit"));
    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Button1 = make("Button1", tr("Ok"));
    Button6 = make("Button6", tr("Cancel"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(tr("Reception by Doctor:"), this));
    layout->addWidget(Edit2);
    auto* doctorButtons = new QHBoxLayout;
    doctorButtons->addWidget(Button4);
    doctorButtons->addWidget(Button3);
    doctorButtons->addWidget(Button5);
    layout->addLayout(doctorButtons);
    layout->addWidget(new QLabel(tr("Physicians:"), this));
    layout->addWidget(ListBox1, 1);
    layout->addWidget(new QLabel(tr("Name of the organisation:"), this));
    layout->addWidget(Edit1);
    auto* okCancel = new QHBoxLayout;
    okCancel->addStretch();
    okCancel->addWidget(Button1);
    okCancel->addWidget(Button6);
    layout->addLayout(okCancel);

    // itemClicked is not sent by setCurrentRow, so the methods that select a row from code set
    // ActiveDoc and Edit2 themselves.
    CommandBoundary::Connect(ListBox1, &QListWidget::itemClicked, this,
                             [this] { ListBox1Click(); });
    CommandBoundary::Connect(Button4, &QPushButton::clicked, this, [this] { Button4Click(); });
    CommandBoundary::Connect(Button5, &QPushButton::clicked, this, [this] { Button5Click(); });
    CommandBoundary::Connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
    CommandBoundary::Connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    CommandBoundary::Connect(Button6, &QPushButton::clicked, this, [this] { Button6Click(); });

    // Has to come last, as it fills widgets created above.
    Load();
}

TFileOption::~TFileOption() = default;

void TFileOption::Load() {
    m_reg->OpenKey(SettingsStore::DoctorKey, true);
    // If only Doc1 and Doc3 hold names, they become rows 0 and 1, and the next Ok stores them as
    // Doc1 and Doc2.
    for (int i = 0; i < kMaxDoctors; ++i) {
        const QString name = m_reg->ReadString(slotName(i));
        if (!name.isEmpty()) ListBox1->addItem(name); // empty slots close up
    }
    bool number = false;
    // A missing or non-numeric entry leaves number false, and the index then starts at 0.
    const int stored = m_reg->ReadString(QStringLiteral("ActiveDoc")).toInt(&number);
    ActiveDoc = number ? stored : 0;
    Edit1->setText(m_reg->ReadString(QStringLiteral("Org")));
    if (ListBox1->count() > 0) {
        // The stored index may not fit the list: with two names, a stored 3 falls back to row 0.
        // Without this check item() would return null and the text() call below would crash.
        if (!number || ActiveDoc < 0 || ActiveDoc >= ListBox1->count()) ActiveDoc = 0;
        ListBox1->setCurrentRow(ActiveDoc);
        Edit2->setText(ListBox1->item(ActiveDoc)->text());
    }
    Button4->setEnabled(ListBox1->count() < kMaxDoctors);
}

TFIO* TFileOption::nameDialog() {
    // Made on first use and kept; this window is its parent and deletes it.
    if (!m_nameDialog) m_nameDialog = new TFIO(this);
    return m_nameDialog;
}

void TFileOption::updateNewAvailable(bool fiveOrMore) {
    Button4->setEnabled(!fiveOrMore);
}

void TFileOption::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    Button1->setFocus();
}

void TFileOption::ListBox1Click() {
    const int row = ListBox1->currentRow();
    // currentRow() is -1 when there is no current item, and item(-1) would be null.
    if (row < 0) return;
    Edit2->setText(ListBox1->item(row)->text());
    ActiveDoc = row;
}

void TFileOption::Button4Click() {
    TFIO* d = nameDialog();
    // Cancel returns before anything is changed.
    if (!d->Ask(TFIO::Mode::New, QString())) return;
    ListBox1->addItem(d->typedName()); // an empty name is a name too
    // With no doctor receiving, the one just added does: on a first day the doctor would
    // otherwise print reports without a name until they clicked it in the list.
    if (Edit2->text().isEmpty()) {
        // The new name was appended, so it is the last row: index 0 for the first doctor.
        ActiveDoc = ListBox1->count() - 1;
        ListBox1->setCurrentRow(ActiveDoc);
        Edit2->setText(d->typedName());
    }
    if (ListBox1->count() >= kMaxDoctors) updateNewAvailable(true);
}

void TFileOption::Button5Click() {
    QListWidgetItem* selected = ListBox1->currentItem();
    // In a list widget the current item can be unselected, so both are checked and only a
    // highlighted name is edited.
    if (!selected || !selected->isSelected()) return;
    TFIO* d = nameDialog();
    if (!d->Ask(TFIO::Mode::Edit, selected->text())) return;
    selected->setText(d->typedName());
    Edit2->setText(d->typedName());
}

void TFileOption::Button3Click() {
    if (!AskDestructive(tr("Doctor removal"), tr("Remuve dortor?"), this)) return;
    QListWidgetItem* selected = ListBox1->currentItem();
    // takeItem hands ownership to the caller, so the item must be deleted here or it would leak.
    if (selected && selected->isSelected()) delete ListBox1->takeItem(ListBox1->row(selected));
    if (ListBox1->count() < kMaxDoctors) updateNewAvailable(false);
    if (ListBox1->count() == 0) {
        Edit2->clear(); // the active index keeps its value
        return;
    }
    // Rows below a removed one move up, which could leave the old index on another doctor or past
    // the end, so the first one left becomes active.
    ActiveDoc = 0;
    ListBox1->setCurrentRow(0);
    Edit2->setText(ListBox1->item(0)->text());
}

void TFileOption::Button1Click() {
    m_reg->OpenKey(SettingsStore::DoctorKey, true);
    // All five slots are written, not just those in use: with two doctors, Doc3 to Doc5 become
    // empty, so removed names do not return at the next Load.
    for (int i = 0; i < kMaxDoctors; ++i)
        m_reg->WriteString(slotName(i),
                           i < ListBox1->count() ? ListBox1->item(i)->text() : QString());
    // Stored as the row counted from 0, unlike the slot names: "2" refers to the name in Doc3.
    m_reg->WriteString(QStringLiteral("ActiveDoc"), QString::number(ActiveDoc));
    m_reg->WriteString(QStringLiteral("Org"), Edit1->text());
    updateNewAvailable(ListBox1->count() > kMaxDoctors - 1);
    accept();
}

void TFileOption::Button6Click() {
    reject(); // the changes stay in the window for this run; the store keeps the last Ok
}

// Reads the field itself, so an edited name counts for the next report even before Ok.
QString TFileOption::OrganisationText() const {
    return Edit1->text();
}

QString TFileOption::DoctorText() const {
    return Edit2->text();
}

// A copy in row order, the same order in which Ok fills the slots.
QStringList TFileOption::Doctors() const {
    QStringList out;
    for (int i = 0; i < ListBox1->count(); ++i)
        out << ListBox1->item(i)->text();
    return out;
}
