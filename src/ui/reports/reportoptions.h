#pragma once
// "Report": the options of the diagnosis report (kind, output, text blocks, bars). Created
// once at start-up and shown modally by the Report command; it keeps its options between
// uses. Ok runs the report and closes once it has been printed or its preview closed.
#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class TFileOption;
class TFKrvReport;
class DatabaseFiles;

class TReportW : public QDialog {
    Q_OBJECT
public:
    explicit TReportW(QWidget* parent = nullptr);

    // What the report needs, handed over when the windows are made: the open database (current
    // patient and diagnosis, database), the report settings (doctor, organisation) and the
    // report form.
    void Attach(DatabaseFiles* database, TFileOption* settings, TFKrvReport* report);

    QGroupBox* RadioGroup1;  // kinds
    QButtonGroup* Kinds;     // id = kind number
    QLabel* Reporting;       // "Reporting", over the kinds while a report is prepared
    QCheckBox* CheckBox3;    // "Display recommendation"
    QCheckBox* CheckBox4;    // "Display past medical history"
    QCheckBox* CheckBox5;    // "Display conlusion"
    QGroupBox* RadioGroup2;  // output
    QRadioButton* ToPrinter; // "To printer"
    QRadioButton* ToScreen;  // "To screen"
    QCheckBox* CheckBox1;    // "Dont display graph"
    QCheckBox* CheckBox2;    // "Symmetry graph"
    QPushButton* Button1;    // "Ok"
    QPushButton* Button2;    // "Cancel"

    int Kind() const;
    void CheckBox1Click();
    void Button1Click();
    void Button2Click();
    void FormShow();

protected:
    void showEvent(QShowEvent* e) override;

private:
    DatabaseFiles* m_database = nullptr; // the open database: its cards and diagnoses
    TFileOption* m_settings = nullptr;
    TFKrvReport* m_report = nullptr;
};
