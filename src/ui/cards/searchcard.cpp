/*
 * Builds a small dialog around one text box and passes the typed surname to the attached card
 * list. Return in the box and the button lead to the same Search, which closes the dialog whether
 * or not a card was found. Without an attached, open list it just closes.
 */
#include "cards/searchcard.h"
#include "base/commandboundary.h"
#include "cards/cardlistmodel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TForm4::TForm4(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Form4"));
    setWindowTitle(tr("Search"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    auto* v = new QVBoxLayout(this);
    v->setSizeConstraint(QLayout::SetFixedSize);
    v->addWidget(new QLabel(tr("Enter surname"), this));
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setMinimumWidth(220);
    v->addWidget(Edit1);
    BitBtn1 = new QPushButton(tr("Search"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    // In a QDialog, Return also presses an auto-default button; with returnPressed connected
    // below, one key press would search twice.
    BitBtn1->setAutoDefault(false);
    auto* h = new QHBoxLayout;
    h->addStretch(1);
    h->addWidget(BitBtn1);
    v->addLayout(h);
    CommandBoundary::Connect(Edit1, &QLineEdit::returnPressed, this, [this] { Search(); });
    CommandBoundary::Connect(BitBtn1, &QPushButton::clicked, this, [this] { Search(); });
}

void TForm4::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    Edit1->setFocus();
    Edit1->selectAll();
}

void TForm4::Search() {
    // The text is compared with the cards already read; it is never part of a statement.
    if (m_cards && m_cards->isOpen()) m_cards->locate(CardListModel::Surname, Edit1->text());
    accept();
}
