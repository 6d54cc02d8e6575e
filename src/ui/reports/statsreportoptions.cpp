/*
 * Collects the options of the statistics report and runs it on Ok. Attach has to come first: it
 * stores the three objects the dialog works with and passes the database connection on to the
 * report form, which throws without one. Button1Click then reads the current patient, the
 * organisation and the doctor at the moment of the click, calls Report and closes the dialog once
 * that returns.
 */
#include "reports/statsreportoptions.h"

#include "base/commandboundary.h"
#include "db/databasefiles.h"
#include "db/dataset.h"
#include "reports/reportsettings.h"
#include "reports/statisticsreportlayout.h"
#include "reports/statsreport.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>

TRepStatW::TRepStatW(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("RepStatW"));
    setWindowTitle(tr("RepStatW"));
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(250, 242);

    RadioGroup1 = new QGroupBox(this);
    RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
    Kinds = new QButtonGroup(this);
    auto* kindsLayout = new QVBoxLayout(RadioGroup1);
    const QString captions[] = {
        tr("Full report   (by system)"),
        tr("Report  (express) (by system)"),
        tr("Full report "),
    };
    // The id of a button is its position, 0 to 2, and Kind() translates that id into a report
    // kind. Reordering the captions alone would therefore put a caption on the wrong report.
    for (int position = 0; position < 3; ++position) {
        auto* b = new QRadioButton(captions[position], RadioGroup1);
        b->setObjectName(QStringLiteral("Kind%1").arg(position));
        Kinds->addButton(b, position);
        kindsLayout->addWidget(b);
    }
    // One kind is checked from the start, so checkedId() does not return -1 in Kind().
    Kinds->button(1)->setChecked(true);

    RadioGroup2 = new QGroupBox(this);
    RadioGroup2->setObjectName(QStringLiteral("RadioGroup2"));
    auto* outputLayout = new QHBoxLayout(RadioGroup2);
    ToPrinter = new QRadioButton(tr("To  printer"), RadioGroup2);
    ToPrinter->setObjectName(QStringLiteral("ToPrinter"));
    ToScreen = new QRadioButton(tr("To screen"), RadioGroup2);
    ToScreen->setObjectName(QStringLiteral("ToScreen"));
    ToScreen->setChecked(true);
    outputLayout->addWidget(ToPrinter);
    outputLayout->addWidget(ToScreen);

    CheckBox1 = new QCheckBox(tr("Symmetry graph"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox1->setChecked(true);

    Button1 = new QPushButton(tr("Ok"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(tr("Cancel"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    // Qt makes the push buttons of a dialog auto-default. With that off for both, Enter presses
    // neither of them.
    Button1->setAutoDefault(false);
    Button2->setAutoDefault(false);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(2);
    layout->addWidget(RadioGroup1);
    layout->addWidget(RadioGroup2);
    layout->addWidget(CheckBox1);
    layout->addLayout(buttons);
    // The width was set for the English captions; a longer translation widens the window.
    setFixedWidth(std::max(width(), sizeHint().width()));

    CommandBoundary::Connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    CommandBoundary::Connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
}

void TRepStatW::Attach(DatabaseFiles* database, TFileOption* settings, TFKrvStat* report) {
    m_database = database;
    m_settings = settings;
    m_report = report;
    // The connection pointer is copied here once, so ADOConnection1 must already exist when Attach
    // is called.
    if (m_report && m_database) m_report->setConnection(m_database->ADOConnection1);
}

int TRepStatW::Kind() const {
    return report::statisticsKindAt(Kinds->checkedId());
}

void TRepStatW::Button2Click() {
    reject();
}

void TRepStatW::Button1Click() {
    // Patient 0 goes to the report when there is no open card set or it is empty; otherwise it is
    // the index of the card the data set stands on.
    int patient = 0;
    if (m_database) {
        DataSet* cards = m_database->ADODataSet1;
        if (cards && cards->Active() && !cards->IsEmpty())
            patient = cards->value(QStringLiteral("index")).toInt();
    }
    const QString organisation = m_settings ? m_settings->OrganisationText() : QString();
    const QString doctor = m_settings ? m_settings->DoctorText() : QString();
    if (m_report)
        m_report->Report(patient, Kind(), organisation, doctor, ToPrinter->isChecked(),
                         CheckBox1->isChecked());
    // Reached only when Report returns normally: an exception skips it and the dialog is not
    // closed.
    accept();
}
