/*
 * Edits the current card through the data set's own edit buffer. Execute opens the edit and fills
 * the boxes, Ok writes the boxes back and posts, and closing in another way cancels the edit in
 * done. The row therefore stays in edit state for as long as the dialog is open, including after a
 * failed check.
 */
#include "cards/editcard.h"
#include "base/commandboundary.h"
#include "cards/cardform.h"
#include "cards/cardpage.h"
#include "db/dataset.h"
#include "shell/frame.h"
#include "shell/prompts.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

TForm5::TForm5(QWidget* parent) : CardDialog(parent) {
    setObjectName(QStringLiteral("Form5"));
    setWindowTitle(tr("Edit"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    cardform::Layout l = cardform::begin(this);
    Edit5 = cardform::addBox(l, this, "Edit5", tr("Number"), 10);
    Edit5->setReadOnly(true);
    Edit5->setFocusPolicy(Qt::ClickFocus); // skipped by Tab
    Edit1 = cardform::addBox(l, this, "Edit1", tr("Surname"), 30, true);
    Edit2 = cardform::addBox(l, this, "Edit2", tr("First name"), 30);
    Edit3 = cardform::addBox(l, this, "Edit3", tr("Patronymic"), 30);
    Edit4 = cardform::addBox(l, this, "Edit4", tr("Year of birth"), 4, true);
    Edit6 = cardform::addBox(l, this, "Edit6", tr("Address"), 30);
    Edit7 = cardform::addBox(l, this, "Edit7", tr("Telephone"), 15);
    Edit8 = cardform::addBox(l, this, "Edit8", tr("Occupation"), 15);
    cardform::addSex(l, this, &RadioButton1, &RadioButton2);
    cardform::addFootnote(l, this);
    cardform::addButtons(l, this, &Button1, &Button2);
    CommandBoundary::Connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    CommandBoundary::Connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
}

void TForm5::Execute() {
    const DataSet* cards = m_cards;
    if (!cards || !cards->Active() || cards->IsEmpty()) return;
    FormShow();
    exec();
}

void TForm5::FormShow() {
    CardPage* f = m_page;
    for (Page page : {Page::Diagnosis, Page::Stats})
        f->frame().SetPageVisible(page, true);
    DataSet* cards = m_cards;
    // Texts still pending on the card (history page) are stored, not mixed into this edit.
    if (cards->state() == DataSet::State::Edit) cards->Post();
    // Editing starts before the user has typed anything, which gives done an open edit to cancel
    // when the dialog is closed without Ok.
    cards->Edit();
    Edit1->setText(cards->asString(QStringLiteral("Famili")));
    Edit2->setText(cards->asString(QStringLiteral("Name")));
    Edit3->setText(cards->asString(QStringLiteral("Otches")));
    Edit4->setText(QString::number(cards->asInteger(QStringLiteral("God"))));
    Edit5->setText(QString::number(cards->asInteger(QStringLiteral("Number"))));
    Edit6->setText(cards->asString(QStringLiteral("Adres")));
    Edit7->setText(cards->asString(QStringLiteral("Tel")));
    Edit8->setText(cards->asString(QStringLiteral("Prof")));
    // Pol is stored as a boolean: true selects RadioButton1 (male), false RadioButton2.
    // Button1Click writes it back the same way.
    if (cards->asBoolean(QStringLiteral("Pol")))
        RadioButton1->setChecked(true);
    else
        RadioButton2->setChecked(true);
    Edit1->setFocus();
}

void TForm5::Button1Click() {
    DataSet* cards = m_cards;
    // Opens the edit again if the row has left edit state since FormShow, before the values are
    // written.
    if (cards->state() != DataSet::State::Edit) cards->Edit();
    cards->setValue(QStringLiteral("Famili"), Edit1->text());
    cards->setValue(QStringLiteral("Name"), Edit2->text());
    cards->setValue(QStringLiteral("Otches"), Edit3->text());
    cards->setValue(QStringLiteral("Adres"), Edit6->text());
    cards->setValue(QStringLiteral("Tel"), Edit7->text());
    cards->setValue(QStringLiteral("Prof"), Edit8->text());
    cards->setValue(QStringLiteral("Pol"), RadioButton1->isChecked());

    // Only a box holding exactly one blank is read as year 0; an empty box or two blanks go to
    // checkYear as they are.
    if (Edit4->text() == QLatin1String(" ")) Edit4->setText(QStringLiteral("0"));
    int year = 0;
    // The other fields are in the edit buffer by now, but nothing is posted. The dialog stays
    // open, and the next Ok writes all of them again from the boxes.
    if (!cardform::checkYear(this, Edit4, cardform::NotNumberBox::Plain, &year)) return;
    cards->setValue(QStringLiteral("God"), year);
    if (Edit1->text().isEmpty()) {
        ShowAttention(tr("Enter patient's surname"), this);
        return;
    }
    // Post comes before accept: if it throws, the dialog is not closed as accepted, and a later
    // Cancel can still discard an open edit.
    cards->Post();
    accept();
}

void TForm5::Button2Click() {
    reject();
}

// Ok, Cancel, Esc and the window's close button all end here. After Ok the result is Accepted and
// the posted row is left alone.
void TForm5::done(int r) {
    DataSet* cards = m_cards;
    if (r != QDialog::Accepted && cards && cards->Active() &&
        cards->state() == DataSet::State::Edit)
        cards->Cancel();
    QDialog::done(r);
}
