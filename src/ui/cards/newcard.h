#pragma once
// New card window. Created once at start-up, hidden until a command shows it.
#include "cards/carddialog.h"

class QLineEdit;
class QPushButton;
class QRadioButton;
class DataSet;

class TForm2 : public CardDialog {
    Q_OBJECT
public:
    explicit TForm2(QWidget* parent = nullptr);

    QLineEdit* Edit1;           // surname
    QLineEdit* Edit2;           // first name
    QLineEdit* Edit3;           // patronymic
    QLineEdit* Edit4;           // year of birth
    QLineEdit* Edit5;           // address
    QLineEdit* Edit6;           // telephone
    QLineEdit* Edit7;           // occupation
    QRadioButton* RadioButton1; // male
    QRadioButton* RadioButton2; // female
    QPushButton* Button1;       // Ok
    QPushButton* Button2;       // Cancel

    void Button1Click();
    void Button2Click();
    // Every way of closing empties the boxes (the sex keeps its choice).
    void done(int r) override;

protected:
    // The window opens with the surname to type, wherever the focus was when it last closed.
    void showEvent(QShowEvent* e) override;
};
