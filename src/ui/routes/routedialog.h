#pragma once
// Routes window: the choice of the points a diagnosis goes through and their order. Created
// once at start-up, hidden between uses; its choices last for the whole run, except the
// route names, which are read from the settings each time it is shown.
#include "routes/routequery.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QPushButton;
class QRadioButton;
class DiagnosisCommands;
class SettingsStore;

class TForm8 : public QDialog {
    Q_OBJECT
public:
    explicit TForm8(QWidget* parent = nullptr);
    // The diagnosis whose point set and page caption the choice changes, and the settings
    // holding the route names.
    void Attach(DiagnosisCommands* diagnosis, SettingsStore* reg) {
        m_diagnosis = diagnosis;
        m_reg = reg;
    }

    // The choice as the controls hold it.
    routequery::Choice choice() const;

    void FormShow();
    void RadioGroup1Click();
    void Button1Click(); // Ok
    void Button2Click(); // Cancel
    void FormHide();

    QGroupBox* RadioGroup1 = nullptr;
    QRadioButton* RadioItems[4] = {};
    QCheckBox* CheckBoxes[12] = {}; // CheckBox1 .. CheckBox12
    QComboBox* ComboBox1 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;

protected:
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;

private:
    int kind() const;
    void fitCaptions(QWidget* systems);
    DiagnosisCommands* m_diagnosis = nullptr;
    SettingsStore* m_reg = nullptr;
};
