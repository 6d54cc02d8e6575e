/*
 * A small modal prompt for one name, built once and used again for each question. Ask stores the
 * mode, fills the field and runs the dialog; when it returns true, the caller fetches the result
 * with typedName.
 */
#include "reports/doctorname.h"

#include "base/commandboundary.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFIO::TFIO(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FIO"));
    setWindowTitle(tr("Doctor's name"));
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(330, 106);

    auto* label = new QLabel(tr("Enter the doctor's name"), this);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Button1 = new QPushButton(tr("Ok"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(tr("Cancel"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    // Buttons in a QDialog are auto-default, so a focused Cancel would take Enter for itself; with
    // this off, Ok stays the default.
    Button1->setAutoDefault(false);
    Button2->setAutoDefault(false);
    // Enter in the name box accepts, as Ok does.
    Button1->setDefault(true);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(Edit1);
    layout->addLayout(buttons);

    // Esc closes as Cancel (QDialog's own reject).
    CommandBoundary::Connect(Button1, &QPushButton::clicked, this, [this] { accept(); });
    CommandBoundary::Connect(Button2, &QPushButton::clicked, this, [this] { reject(); });
}

bool TFIO::Ask(Mode mode, const QString& text) {
    m_mode = mode;
    Edit1->setText(text);
    // The text is not checked: Ok on an empty field also returns true.
    return exec() == QDialog::Accepted;
}

QString TFIO::typedName() const {
    return Edit1->text();
}

void TFIO::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // The dialog is reused, so focus could otherwise still be on the button pressed last time.
    Edit1->setFocus();
}
