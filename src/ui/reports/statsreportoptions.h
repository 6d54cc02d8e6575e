#pragma once
// "RepStatW": the options of the statistics report (kind, output, symmetry). Created once at
// start-up and shown modally by the statistics page's report button; it keeps its options
// between uses. Ok runs the report and closes once it has been printed or its preview closed.
#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QPushButton;
class QRadioButton;
class TFileOption;
class TFKrvStat;
class DatabaseFiles;

class TRepStatW : public QDialog {
    Q_OBJECT
public:
    explicit TRepStatW(QWidget* parent = nullptr);

    // What the report needs, handed over when the windows are made: the open database (current
    // patient, database), the report settings (doctor, organisation) and the report form.
    void Attach(DatabaseFiles* database, TFileOption* settings, TFKrvStat* report);

    QGroupBox* RadioGroup1;  // kinds
    QButtonGroup* Kinds;     // id = position in the list
    QGroupBox* RadioGroup2;  // output
    QRadioButton* ToPrinter; // "To  printer"
    QRadioButton* ToScreen;  // "To screen"
    QCheckBox* CheckBox1;    // "Symmetry graph"
    QPushButton* Button1;    // "Ok"
    QPushButton* Button2;    // "Cancel"

    // The report kind of the chosen position: 1, 3 or 5.
    int Kind() const;
    void Button1Click();
    void Button2Click();

private:
    DatabaseFiles* m_database = nullptr; // the open database: its cards and diagnoses
    TFileOption* m_settings = nullptr;
    TFKrvStat* m_report = nullptr;
};
