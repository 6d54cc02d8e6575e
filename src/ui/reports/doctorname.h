#pragma once
// "Doctor's name": one name typed for the report settings, either a new doctor or the selected
// one changed. Created once at start-up, hidden until the report settings show it.
#include <QDialog>

class QLineEdit;
class QPushButton;

class TFIO : public QDialog {
    Q_OBJECT
public:
    enum class Mode { New, Edit };

    explicit TFIO(QWidget* parent = nullptr);

    // Shows the dialog modally in `mode` with `text` in its field; true when closed with Ok.
    bool Ask(Mode mode, const QString& text);
    Mode mode() const { return m_mode; }
    QString typedName() const;

    QLineEdit* Edit1;
    QPushButton* Button1; // "Ok"
    QPushButton* Button2; // "Cancel"

protected:
    void showEvent(QShowEvent* e) override;

private:
    Mode m_mode = Mode::New;
};
