#pragma once
// Search window. Created once at start-up, hidden until a command shows it.
#include <QDialog>

class QLineEdit;
class QPushButton;
class CardListModel;

class TForm4 : public QDialog {
    Q_OBJECT
public:
    explicit TForm4(QWidget* parent = nullptr);

    QLineEdit* Edit1;     // the surname's beginning; kept for the next search
    QPushButton* BitBtn1; // "Search"

    // The card list it searches, given once when the windows are made.
    void Attach(CardListModel* cards) { m_cards = cards; }

    // Moves the card list to the first card, in its current order, whose surname begins with
    // the typed text (case as typed), and closes the window.
    void Search();

protected:
    void showEvent(QShowEvent* e) override;

private:
    CardListModel* m_cards = nullptr;
};
