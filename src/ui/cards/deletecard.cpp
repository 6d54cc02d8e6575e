/*
 * Shows the current card in read-only boxes and deletes it after confirmation. Execute copies the
 * row into the boxes and then runs the dialog modally, so what the user sees is a snapshot. Ok
 * leaves the deletion to the card page, which works on the current card and takes nothing from the
 * boxes.
 */
#include "cards/deletecard.h"
#include "base/commandboundary.h"
#include "cards/cardform.h"
#include "cards/cardpage.h"
#include "db/dataset.h"
#include "shell/frame.h"

#include <QLineEdit>
#include <QPushButton>

TForm3::TForm3(QWidget* parent) : CardDialog(parent) {
    setObjectName(QStringLiteral("Form3"));
    setWindowTitle(tr("Delete"));
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    cardform::Layout l = cardform::begin(this);
    Edit5 = cardform::addBox(l, this, "Edit5", tr("Number"), 10);
    Edit1 = cardform::addBox(l, this, "Edit1", tr("Surname"), 30);
    Edit2 = cardform::addBox(l, this, "Edit2", tr("First name"), 30);
    Edit3 = cardform::addBox(l, this, "Edit3", tr("Patronymic"), 30);
    Edit4 = cardform::addBox(l, this, "Edit4", tr("Year of birth"), 4);
    Edit6 = cardform::addBox(l, this, "Edit6", tr("Address"), 30);
    Edit7 = cardform::addBox(l, this, "Edit7", tr("Telephone"), 15);
    Edit8 = cardform::addBox(l, this, "Edit8", tr("Occupation"), 15);
    for (QLineEdit* e : {Edit5, Edit1, Edit2, Edit3, Edit4, Edit6, Edit7, Edit8})
        e->setReadOnly(true);
    cardform::addText(l, this, tr("Delete card?"));
    cardform::addButtons(l, this, &Button1, &Button2);
    CommandBoundary::Connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    CommandBoundary::Connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
}

void TForm3::Execute() {
    const DataSet* cards = m_cards;
    // FormShow reads the row without any test of its own, so a closed or empty data set has to be
    // turned away here.
    if (!cards || !cards->Active() || cards->IsEmpty()) return;
    FormShow();
    exec();
}

void TForm3::FormShow() {
    const DataSet* cards = m_cards;
    Edit5->setText(QString::number(cards->asInteger(QStringLiteral("Number"))));
    Edit1->setText(cards->asString(QStringLiteral("Famili")));
    Edit2->setText(cards->asString(QStringLiteral("Name")));
    Edit3->setText(cards->asString(QStringLiteral("Otches")));
    Edit4->setText(QString::number(cards->asInteger(QStringLiteral("God"))));
    Edit6->setText(cards->asString(QStringLiteral("Adres")));
    Edit7->setText(cards->asString(QStringLiteral("Tel")));
    Edit8->setText(cards->asString(QStringLiteral("Prof")));
    // Focus starts on Cancel, so that pressing Space straight away closes the window instead of
    // deleting the card.
    Button2->setFocus();
}

void TForm3::Button1Click() {
    CardPage* f = m_page;
    // The order matters: an exception from the deletion skips both the page's Show and accept, so
    // the dialog does not report success for a card that was not deleted.
    f->DeleteCurrentCard();
    f->Show();
    accept();
}

void TForm3::Button2Click() {
    reject();
}
