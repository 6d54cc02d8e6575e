#pragma once
// "Settings of the report": up to five doctors, which of them receives now (the active doctor)
// and the organisation, for the page header and the signature line of the reports. Created
// once at start-up, when it reads the settings store; hidden until N38 shows it. Every change
// takes effect at once for the reports of this run; Ok also writes it to the store.
#include <QDialog>
#include <QStringList>
#include <memory>

class QLineEdit;
class QListWidget;
class QPushButton;
class SettingsStore;
class TFIO;

class TFileOption : public QDialog {
    Q_OBJECT
public:
    explicit TFileOption(QWidget* parent = nullptr);
    ~TFileOption() override;

    // The name dialog, handed over when the windows are made (default: one of its own).
    void setNameDialog(TFIO* dialog) { m_nameDialog = dialog; }

    QLineEdit* Edit2;      // "Reception by Doctor:" (read-only): the active doctor
    QPushButton* Button4;  // "New Doctor"
    QPushButton* Button3;  // "Delete"
    QPushButton* Button5;  // "Edit"
    QListWidget* ListBox1; // "Physicians:"
    QLineEdit* Edit1;      // "Name of the organisation:"
    QPushButton* Button1;  // "Ok"
    QPushButton* Button6;  // "Cancel"

    // Position of the active doctor in the list (may lie outside it, as read from the store).
    int ActiveDoc = 0;

    void ListBox1Click();
    void Button4Click();
    void Button5Click();
    void Button3Click();
    void Button1Click();
    void Button6Click();

    // What the reports print: the organisation field and the active doctor field as they are.
    QString OrganisationText() const;
    QString DoctorText() const;
    QStringList Doctors() const;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void Load();
    TFIO* nameDialog();
    void updateNewAvailable(bool fiveOrMore);
    std::unique_ptr<SettingsStore> m_reg; // the window's own store handle
    TFIO* m_nameDialog = nullptr;
};
