/*
 * Builds the card dialogs row by row and checks the year typed into them. begin() makes the grid
 * and the key navigation, and the add functions share both through one Layout, so it has to run
 * first. Each add function fills the grid at l.row and moves it on by one, so the order of calls
 * is the order from top to bottom. The widgets belong to the dialog or to a box inside it, and
 * callers don't delete them.
 */
#include "cards/cardform.h"
#include "cards/dialogkeys.h"
#include "shell/prompts.h"

#include <QCoreApplication>
#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace cardform {

Layout begin(QDialog* dialog) {
    Layout l;
    l.grid = new QGridLayout(dialog);
    l.grid->setSizeConstraint(QLayout::SetFixedSize); // a fixed border: the window keeps its size
    // The user can't widen a fixed window, so the room for the boxes has to come from the grid.
    l.grid->setColumnMinimumWidth(2, 240);
    l.keys = new FieldNavigation(dialog);
    return l;
}

QLineEdit* addBox(Layout& l, QDialog* dialog, const char* name, const QString& label, int maxLength,
                  bool starred) {
    auto* edit = new QLineEdit(dialog);
    edit->setObjectName(QLatin1String(name));
    edit->setMaxLength(maxLength);
    // Boxes that only show a value look like it.
    edit->setStyleSheet(QStringLiteral("QLineEdit:read-only { background: palette(window); }"));
    auto* caption = new QLabel(label, dialog);
    caption->setBuddy(edit);
    l.grid->addWidget(caption, l.row, 0);
    // The star has its own column, so boxes with and without one line up in column 2.
    if (starred) {
        auto* star = new QLabel(QStringLiteral("*"), dialog);
        star->setStyleSheet(QStringLiteral("color: red; font-weight: bold"));
        l.grid->addWidget(star, l.row, 1);
    }
    l.grid->addWidget(edit, l.row, 2);
    ++l.row;
    l.keys->watch(edit);
    return edit;
}

// The group box is the parent of both buttons, which makes them exclude each other. Neither is
// checked here, so a starting choice is up to the caller.
void addSex(Layout& l, QDialog* dialog, QRadioButton** male, QRadioButton** female) {
    auto* box = new QGroupBox(QCoreApplication::translate("Cards", "Sex"), dialog);
    auto* h = new QHBoxLayout(box);
    *male = new QRadioButton(QCoreApplication::translate("Cards", "Male"), box);
    (*male)->setObjectName(QStringLiteral("RadioButton1"));
    *female = new QRadioButton(QCoreApplication::translate("Cards", "Female"), box);
    (*female)->setObjectName(QStringLiteral("RadioButton2"));
    h->addWidget(*male);
    h->addWidget(*female);
    h->addStretch(1);
    l.grid->addWidget(box, l.row++, 0, 1, 3);
}

void addFootnote(Layout& l, QDialog* dialog) {
    auto* star = new QLabel(QStringLiteral("*"), dialog);
    star->setStyleSheet(QStringLiteral("color: red; font-weight: bold"));
    auto* note =
        new QLabel(QCoreApplication::translate("Cards", "Fields for binding insertion"), dialog);
    // Made without a parent; addLayout below hands it to the grid.
    auto* h = new QHBoxLayout;
    h->addWidget(star);
    h->addWidget(note);
    h->addStretch(1);
    l.grid->addLayout(h, l.row++, 0, 1, 3);
}

void addText(Layout& l, QDialog* dialog, const QString& text) {
    auto* label = new QLabel(text, dialog);
    QFont f = label->font();
    f.setBold(true);
    label->setFont(f);
    l.grid->addWidget(label, l.row++, 0, 1, 3, Qt::AlignHCenter);
}

// Connects no click handlers here; the buttons go back through `ok` and `cancel`, which must not
// be null.
void addButtons(Layout& l, QDialog* dialog, QPushButton** ok, QPushButton** cancel) {
    *ok = new QPushButton(QCoreApplication::translate("Cards", "Ok"), dialog);
    (*ok)->setObjectName(QStringLiteral("Button1"));
    *cancel = new QPushButton(QCoreApplication::translate("Cards", "Cancel"), dialog);
    (*cancel)->setObjectName(QStringLiteral("Button2"));
    l.keys->watch(*ok);
    l.keys->watch(*cancel);
    auto* h = new QHBoxLayout;
    h->addStretch(1);
    h->addWidget(*ok);
    h->addWidget(*cancel);
    l.grid->addLayout(h, l.row++, 0, 1, 3);
}

// `*year` is written even when the check fails: "abc", an empty box or a number too large for int
// gives 0, so use it only after true.
bool checkYear(QDialog* dialog, QLineEdit* box, NotNumberBox notNumber, int* year) {
    bool isNumber = false;
    *year = box->text().toInt(&isNumber, 10);
    if (!isNumber) {
        const QString text = QCoreApplication::translate("Cards", "Date entered incorrectly");
        if (notNumber == NotNumberBox::Attention)
            ShowAttention(text, dialog);
        else
            ShowMessage(text, dialog);
        box->clear();
        return false;
    }
    // 1899 is refused and 1900 passes, although the message says "over 1900".
    if (*year < 1900) {
        ShowAttention(QCoreApplication::translate("Cards", "Year value must be over 1900"), dialog);
        box->clear();
        return false;
    }
    return true;
}

} // namespace cardform
