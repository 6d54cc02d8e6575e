#include "stats/statspage.h"

#include "db/dataset.h"
#include "diagnosis/diagnosislistmodel.h"
#include "diagnosis/diagnosisrecords.h"
#include "shell/frame.h"
#include "stats/statsgrid.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QTableView>
#include <QVBoxLayout>

StatsPage::StatsPage(Frame& frame, DataSet* cards, DiagnosisListModel* diagnoses,
                     Connection* connection, QWidget* page, QToolBar* toolBar)
    : QObject(page), m_frame(frame), m_cards(cards), m_diagnoses(diagnoses),
      m_connection(connection), m_toolBar(toolBar) {
    setObjectName(QStringLiteral("StatsPage"));
    StringGrid2 = new TStatsGrid(&m_model, page);

    // The legend: the patient's diagnoses, k-th line = bar row k. It only shows.
    DBGrid3 = new QTableView(page);
    DBGrid3->setObjectName(QStringLiteral("DBGrid3"));
    DBGrid3->setModel(m_diagnoses);
    DBGrid3->setEnabled(false);
    DBGrid3->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid3->verticalHeader()->hide();
    DBGrid3->setFixedSize(321, 265);
    // The legend is disabled, so it cannot be scrolled: all ten lines a cell holds bars for
    // must show at once. The lines share the height below the header, and the columns the
    // width, so no scroll bar takes room either.
    DBGrid3->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    DBGrid3->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    DBGrid3->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    DBGrid3->verticalHeader()->setMinimumSectionSize(1);
    DBGrid3->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // The legend's size is fixed, so are its columns' shares of the width: they are right
    // before the page is first shown.
    DBGrid3->horizontalHeader()->setDefaultSectionSize(
        (DBGrid3->width() - 2 * DBGrid3->frameWidth()) / DiagnosisListModel::ColumnCount);
    fitLegendLines(DBGrid3);

    // The grid is docked at the left, the legend stands 7 pixels right of it at the top.
    auto* layout = new QHBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(672 - TStatsGrid::GridWidth);
    layout->addWidget(StringGrid2);
    auto* legend = new QVBoxLayout;
    legend->addWidget(DBGrid3);
    legend->addStretch(1);
    layout->addLayout(legend);
    layout->addStretch(1);
}

void StatsPage::fitLegendLines(QTableView* grid) {
    const int room =
        grid->height() - 2 * grid->frameWidth() - grid->horizontalHeader()->sizeHint().height();
    grid->verticalHeader()->setDefaultSectionSize(room / DiagnosisRecords::MaxDiagnoses);
}

void StatsPage::Show() {
    // Nothing of the patient shown before survives, also when a read below fails.
    m_model.Clear();
    StringGrid2->table()->reload();

    // The header texts are the grid's own header row; only the statistics tool bar shows here.
    m_frame.ShowToolBar(m_toolBar);

    const bool haveCard = m_cards->Active() && !m_cards->IsEmpty();
    const qint64 patient = haveCard ? m_cards->value(QStringLiteral("index")).toLongLong() : 0;

    // The main window's diagnosis list, re-read for this patient in ascending number: it is
    // the legend of the bar order, and a report started afterwards reports its current row.
    m_diagnoses->read(patient);

    // The caption names the patient; the blanks between the parts stay when a part is empty.
    const auto part = [&](const char* field) {
        return haveCard ? m_cards->asString(QLatin1String(field)) : QString();
    };
    m_frame.SetCaption(tr("Velmora PC KORVEX      ") + part("Famili") + QLatin1Char(' ') +
                       part("Name") + QLatin1Char(' ') + part("Otches"));

    // The scores of every diagnosis; the list's current row ends on the last diagnosis, the
    // one a report from the diagnosis menu then prints.
    m_model.Load(*m_connection, patient);
    StringGrid2->table()->reload();
    StringGrid2->scrollToTop();
    if (m_diagnoses->count() > 0) m_diagnoses->setCurrentRow(m_diagnoses->count() - 1);
}
