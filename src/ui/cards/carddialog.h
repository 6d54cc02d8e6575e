#pragma once
// What the new, edit and delete card windows share: the card list they work on and the main
// window whose card page they serve, given once when the windows are made.
#include <QDialog>

class DataSet;
class TForm1;

class CardDialog : public QDialog {
public:
    using QDialog::QDialog;

    void Attach(DataSet* cards, TForm1* main) {
        m_cards = cards;
        m_main = main;
    }

protected:
    DataSet* m_cards = nullptr;
    TForm1* m_main = nullptr;
};
