#pragma once
// Delete card window. Created once at start-up, hidden until a command shows it.
#include "cards/carddialog.h"

class QLineEdit;
class QPushButton;
class DataSet;

class TForm3 : public CardDialog {
    Q_OBJECT
public:
    explicit TForm3(QWidget* parent = nullptr);

    QLineEdit* Edit5;     // number
    QLineEdit* Edit1;     // surname
    QLineEdit* Edit2;     // first name
    QLineEdit* Edit3;     // patronymic
    QLineEdit* Edit4;     // year of birth
    QLineEdit* Edit6;     // address
    QLineEdit* Edit7;     // telephone
    QLineEdit* Edit8;     // occupation
    QPushButton* Button1; // Ok
    QPushButton* Button2; // Cancel

    // Shows the window for the current card; with an empty card list it does not open.
    void Execute();
    void FormShow();
    void Button1Click();
    void Button2Click();
};
