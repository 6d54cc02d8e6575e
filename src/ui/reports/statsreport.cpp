/*
 * Lays the report out from the caller's options, keeps the pages and sends them to the printer or
 * the preview.
 */
#include "reports/statsreport.h"

#include "base/korvexerror.h"
#include "reports/reportoutput.h"
#include "reports/statisticsreportlayout.h"

TFKrvStat::TFKrvStat(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FKrvStat"));
}

void TFKrvStat::Report(int patient, int kind, const QString& organisation, const QString& doctor,
                       bool toPrinter, bool symmetryGraph) {
    if (!m_connection) throw KorvexError(tr("The report has no database."));
    report::StatisticsReportRequest r;
    r.patient = patient;
    r.kind = kind;
    r.organisation = organisation;
    r.doctor = doctor;
    r.symmetry = symmetryGraph;
    // The pages are stored before output, so LastDocument() still has them after the preview
    // closes. If the layout throws, the pages of the previous run stay.
    m_document = report::runStatisticsReport(*m_connection, r);
    const QString title = tr("Statistics report");
    if (toPrinter)
        reportoutput::Print(m_document, title, parentWidget());
    else
        reportoutput::Preview(m_document, title, parentWidget());
}
