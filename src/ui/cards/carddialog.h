#pragma once
// What the new, edit and delete card windows share: the current card they work on (the data
// set of the card list's current card) and the card page they serve, given once when the
// windows are made.
#include <QDialog>

class DataSet;
class CardPage;

class CardDialog : public QDialog {
public:
    using QDialog::QDialog;

    void Attach(DataSet* cards, CardPage* page) {
        m_cards = cards;
        m_page = page;
    }

protected:
    DataSet* m_cards = nullptr;
    CardPage* m_page = nullptr;
};
