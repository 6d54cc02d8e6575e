/*
 * Collects the choices for a diagnosis report and starts it for the current patient and diagnosis.
 * Attach supplies the database, the settings and the report form, and has to run before Ok can
 * produce anything. Ok covers the kinds with a notice, reads the current record numbers and the
 * doctor and organisation texts, and passes them with the state of the boxes to the report form.
 * The widgets themselves hold the options, so they last as long as the window object.
 */
#include "reports/reportoptions.h"

#include "base/commandboundary.h"
#include "db/databasefiles.h"
#include "db/dataset.h"
#include "diagnosis/diagnosislistmodel.h"
#include "reports/diagnosisreport.h"
#include "reports/reportsettings.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>

TReportW::TReportW(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("ReportW"));
    setWindowTitle(tr("Report"));
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(248, 368);

    RadioGroup1 = new QGroupBox(this);
    RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
    Kinds = new QButtonGroup(this);
    auto* kindsLayout = new QVBoxLayout(RadioGroup1);
    // The position in this array is the kind number: it becomes the button id, which Kind()
    // returns and Report receives. The last caption, for instance, is kind 5, so moving an entry
    // changes which report its caption produces.
    const QString captions[] = {
        tr("Form (by system)"),
        tr("Full report (by system)"),
        tr("Form (express) (by system)"),
        tr("report(express) (by system)"),
        tr("Form"),
        tr("Full report"),
    };
    for (int kind = 0; kind < 6; ++kind) {
        auto* b = new QRadioButton(captions[kind], RadioGroup1);
        b->setObjectName(QStringLiteral("Kind%1").arg(kind));
        Kinds->addButton(b, kind);
        kindsLayout->addWidget(b);
    }
    // The group is exclusive, so with one button checked from the start Kind() does not meet the
    // -1 that checkedId() gives for no choice.
    Kinds->button(1)->setChecked(true);

    // Lies over the kinds while a report is being prepared.
    Reporting = new QLabel(tr("Reporting"), RadioGroup1);
    // Kept out of kindsLayout on purpose, since it has to cover the radio buttons and not take a
    // place among them; Button1Click gives it its size.
    Reporting->setObjectName(QStringLiteral("Reporting"));
    Reporting->setAlignment(Qt::AlignCenter);
    Reporting->setFrameShape(QFrame::Panel);
    Reporting->setAutoFillBackground(true);
    Reporting->hide();

    auto* blocks = new QFrame(this);
    blocks->setObjectName(QStringLiteral("Panel1"));
    blocks->setFrameShape(QFrame::StyledPanel);
    auto* blocksLayout = new QVBoxLayout(blocks);
    CheckBox3 = new QCheckBox(tr("Display recommendation"), blocks);
    CheckBox3->setObjectName(QStringLiteral("CheckBox3"));
    CheckBox3->setChecked(true);
    CheckBox4 = new QCheckBox(tr("Display past medical history"), blocks);
    CheckBox4->setObjectName(QStringLiteral("CheckBox4"));
    CheckBox5 = new QCheckBox(tr("Display conlusion"), blocks);
    CheckBox5->setObjectName(QStringLiteral("CheckBox5"));
    blocksLayout->addWidget(CheckBox3);
    blocksLayout->addWidget(CheckBox4);
    blocksLayout->addWidget(CheckBox5);

    RadioGroup2 = new QGroupBox(this);
    RadioGroup2->setObjectName(QStringLiteral("RadioGroup2"));
    auto* outputLayout = new QHBoxLayout(RadioGroup2);
    // These two exclude each other because they share the parent RadioGroup2, so they do not
    // disturb the choice of kind. Only ToPrinter is read later; when it is off, the output is the
    // preview.
    ToPrinter = new QRadioButton(tr("To printer"), RadioGroup2);
    ToPrinter->setObjectName(QStringLiteral("ToPrinter"));
    ToScreen = new QRadioButton(tr("To screen"), RadioGroup2);
    ToScreen->setObjectName(QStringLiteral("ToScreen"));
    ToScreen->setChecked(true);
    outputLayout->addWidget(ToPrinter);
    outputLayout->addWidget(ToScreen);

    CheckBox1 = new QCheckBox(tr("Dont display graph"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox2 = new QCheckBox(tr("Symmetry graph"), this);
    CheckBox2->setObjectName(QStringLiteral("CheckBox2"));
    CheckBox2->setChecked(true);

    Button1 = new QPushButton(tr("Ok"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(tr("Cancel"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    // Neither button is auto-default or default, so Enter pressed in one of the option boxes does
    // not start a report.
    Button1->setAutoDefault(false);
    Button2->setAutoDefault(false);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(2);
    layout->addWidget(RadioGroup1);
    layout->addWidget(blocks);
    layout->addWidget(RadioGroup2);
    layout->addWidget(CheckBox1);
    layout->addWidget(CheckBox2);
    layout->addLayout(buttons);
    // The width was set for the English captions; a longer translation widens the window.
    setFixedWidth(std::max(width(), sizeHint().width()));

    // clicked comes from the user and not from setChecked, so code that changes CheckBox1 has to
    // call CheckBox1Click itself to keep CheckBox2 in step.
    CommandBoundary::Connect(CheckBox1, &QCheckBox::clicked, this, [this] { CheckBox1Click(); });
    CommandBoundary::Connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    CommandBoundary::Connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
}

// The three objects are borrowed and must outlive their use here. The connection pointer is copied
// to the report form at this moment, so if ADOConnection1 is later replaced by another object,
// Attach has to be called again.
void TReportW::Attach(DatabaseFiles* database, TFileOption* settings, TFKrvReport* report) {
    m_database = database;
    m_settings = settings;
    m_report = report;
    if (m_report && m_database) m_report->setConnection(m_database->ADOConnection1);
}

int TReportW::Kind() const {
    return Kinds->checkedId();
}

void TReportW::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    FormShow();
}

void TReportW::FormShow() {
    Reporting->hide();
}

void TReportW::CheckBox1Click() {
    // Disabling leaves the tick as it was, so the earlier choice returns when the graph is wanted
    // again. With both boxes ticked, Report gets displayGraph false and symmetryGraph true.
    CheckBox2->setEnabled(!CheckBox1->isChecked());
}

void TReportW::Button2Click() {
    reject();
}

void TReportW::Button1Click() {
    // Worked out on each click because no layout manages the label and the group box may have
    // changed size. The inset takes 16 pixels off each dimension: a box of 220 by 180 gets a
    // notice of 204 by 164.
    Reporting->setGeometry(RadioGroup1->rect().adjusted(8, 8, -8, -8));
    Reporting->raise();
    Reporting->show();
    Reporting->repaint(); // painted now, without running other events before the report
    // The destructor hides the notice on every way out, including an exception from Report. With
    // output to the screen it stays up until the preview is closed.
    struct HidePanel {
        QLabel* panel;
        ~HidePanel() { panel->hide(); }
    } hide{Reporting};

    // Both numbers stay 0 when there is no database; the patient also stays 0 when the card set is
    // closed or empty. The report is still called then.
    int patient = 0;
    int diagnosis = 0;
    if (m_database) {
        DataSet* cards = m_database->ADODataSet1;
        if (cards && cards->Active() && !cards->IsEmpty())
            patient = cards->value(QStringLiteral("index")).toInt();
        if (const DiagnosisListModel* diagnoses = m_database->ADODataSet2)
            diagnosis = diagnoses->currentNumber();
    }
    const QString organisation = m_settings ? m_settings->OrganisationText() : QString();
    const QString doctor = m_settings ? m_settings->DoctorText() : QString();
    // CheckBox1 is worded as a negative, hence the negation. The last three flags are history,
    // conclusion and recommendation, which is not the order of the boxes on the window; all are
    // bool, so a swap would compile unnoticed.
    if (m_report)
        m_report->Report(patient, diagnosis, Kind(), organisation, doctor, ToPrinter->isChecked(),
                         !CheckBox1->isChecked(), CheckBox2->isChecked(), CheckBox4->isChecked(),
                         CheckBox5->isChecked(), CheckBox3->isChecked());
    // Not reached when Report throws, so a failed report does not count as accepted.
    accept();
}
