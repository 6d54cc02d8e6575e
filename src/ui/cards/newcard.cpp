#include "cards/newcard.h"
#include "base/commandboundary.h"
#include "base/korvexerror.h"
#include "cards/cardform.h"
#include "cards/cardlistmodel.h"
#include "cards/cardpage.h"
#include "db/connection.h"
#include "db/dataset.h"
#include "db/statements.h"
#include "shell/frame.h"
#include "shell/prompts.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlError>
#include <QSqlQuery>

namespace {
// The highest card number in the file as it is now (0 without cards), read inside the write
// transaction: a card stored by another program since the list was read counts too.
int lastCardNumber(Connection* connection) {
    QSqlQuery q(connection->database());
    if (!q.exec(statements::LastCardNumber()) || !q.next()) throw KorvexError(q.lastError().text());
    return q.value(0).toInt();
}
} // namespace

TForm2::TForm2(QWidget* parent) : CardDialog(parent) {
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(tr("New card"));
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    cardform::Layout l = cardform::begin(this);
    Edit1 = cardform::addBox(l, this, "Edit1", tr("Surname"), 30, true);
    Edit2 = cardform::addBox(l, this, "Edit2", tr("First name"), 30);
    Edit3 = cardform::addBox(l, this, "Edit3", tr("Patronymic"), 30);
    Edit4 = cardform::addBox(l, this, "Edit4", tr("Year of birth"), 4, true);
    Edit5 = cardform::addBox(l, this, "Edit5", tr("Address"), 30);
    Edit6 = cardform::addBox(l, this, "Edit6", tr("Telephone"), 15);
    Edit7 = cardform::addBox(l, this, "Edit7", tr("Occupation"), 15);
    cardform::addSex(l, this, &RadioButton1, &RadioButton2);
    RadioButton1->setChecked(true);
    cardform::addFootnote(l, this);
    cardform::addButtons(l, this, &Button1, &Button2);
    CommandBoundary::Connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    CommandBoundary::Connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
}

void TForm2::Button1Click() {
    CardPage* f = m_page;
    DataSet* cards = m_cards;
    // The list is read by number, whatever the checks below find.
    f->cardList()->setStatement(statements::CardsByNumber());
    f->cardList()->open();

    int year = 0;
    if (!cardform::checkYear(this, Edit4, cardform::NotNumberBox::Attention, &year)) return;
    if (!RadioButton1->isChecked() && !RadioButton2->isChecked()) {
        ShowAttention(tr("Indicate patient's sex"), this);
        return;
    }
    if (Edit1->text().isEmpty()) {
        ShowAttention(tr("Enter patient's surname"), this);
        return;
    }

    // The numbered card and its names are one change: a card is never left without them.
    // The transaction holds the file's write lock from its start, so the last number read
    // here stays the last one until the new card is stored: two programs working on one file
    // never give out the same number.
    f->connection()->BeginTrans();
    try {
        f->Last_Number = lastCardNumber(f->connection());
        cards->Append(); // numbered and stored by the main window's after-insert step
        cards->Edit();
        cards->setValue(QStringLiteral("Famili"), Edit1->text());
        cards->setValue(QStringLiteral("Name"), Edit2->text());
        cards->setValue(QStringLiteral("Otches"), Edit3->text());
        cards->setValue(QStringLiteral("Adres"), Edit5->text());
        cards->setValue(QStringLiteral("Tel"), Edit6->text());
        cards->setValue(QStringLiteral("Prof"), Edit7->text());
        cards->Post();
        f->connection()->CommitTrans();
    } catch (...) {
        f->connection()->RollbackTrans();
        // The list and the current card as the file has them, without the card.
        f->cardList()->requery();
        throw;
    }

    f->Show();
    // The new card is shown among the newest, as the current card; the remembered order is
    // left as it was.
    const qint64 card = cards->value(QStringLiteral("index")).toLongLong();
    f->cardList()->setStatement(statements::CardsByDate());
    f->cardList()->open();
    f->cardList()->setCurrentKey(card);
    accept();
}

void TForm2::Button2Click() {
    reject();
}

void TForm2::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    Edit1->setFocus(Qt::OtherFocusReason);
}

void TForm2::done(int r) {
    for (QLineEdit* e : {Edit1, Edit2, Edit3, Edit4, Edit5, Edit6, Edit7})
        e->clear();
    QDialog::done(r);
}
