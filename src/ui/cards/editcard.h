#pragma once
// Edit card window. Created once at start-up, hidden until a command shows it.
#include "cards/carddialog.h"

class QLineEdit;
class QPushButton;
class DataSet;
class QRadioButton;

class TForm5 : public CardDialog {
    Q_OBJECT
public:
    explicit TForm5(QWidget* parent = nullptr);

    QLineEdit* Edit1;           // surname
    QLineEdit* Edit2;           // first name
    QLineEdit* Edit3;           // patronymic
    QLineEdit* Edit4;           // year of birth
    QLineEdit* Edit5;           // number (read-only)
    QLineEdit* Edit6;           // address
    QLineEdit* Edit7;           // telephone
    QLineEdit* Edit8;           // occupation
    QRadioButton* RadioButton1; // male
    QRadioButton* RadioButton2; // female
    QPushButton* Button1;       // Ok
    QPushButton* Button2;       // Cancel

    // Shows the window for the current card; with an empty card list it does not open.
    void Execute();
    void FormShow();
    void Button1Click();
    void Button2Click();
    // Closing without Ok discards what was written to the card, even after a failed check.
    void done(int r) override;
};
