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
class TForm1;

class TForm8 : public QDialog {
    Q_OBJECT
public:
    explicit TForm8(QWidget* parent = nullptr);
    // The window whose point set and page caption the choice changes.
    void Attach(TForm1* main) { m_main = main; }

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
    TForm1* m_main = nullptr;
};
