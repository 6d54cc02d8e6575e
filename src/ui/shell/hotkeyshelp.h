#pragma once
// Hot keys help window "Помощь": a read-only memo with the keys of the card index and the
// diagnosis pages. Created once at start-up, shown modally by F1; Esc closes it.
#include <QDialog>
#include <QStringList>

class QPlainTextEdit;

class TForm7 : public QDialog {
    Q_OBJECT
public:
    explicit TForm7(QWidget* parent = nullptr);
    QPlainTextEdit* Memo1;
    // The memo's lines, in order.
    static QStringList lines();

protected:
    void showEvent(QShowEvent* e) override;
};
