/*
 * Packs the chosen options into one request, lays the pages out from the connected database and
 * passes them on to the printer or the preview. setConnection has to be called before Report.
 */
#include "reports/diagnosisreport.h"

#include "base/korvexerror.h"
#include "reports/reportoutput.h"

TFKrvReport::TFKrvReport(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FKrvReport"));
}

void TFKrvReport::Report(int patient, int diagnosis, int kind, const QString& organisation,
                         const QString& doctor, bool toPrinter, bool displayGraph,
                         bool symmetryGraph, bool history, bool conclusion, bool recommendation) {
    // Thrown before m_document is assigned, so the pages of the previous report stay available.
    if (!m_connection) throw KorvexError(tr("The report has no database."));
    report::DiagnosisReportRequest r;
    r.patient = patient;
    r.diagnosis = diagnosis;
    r.kind = kind;
    r.organisation = organisation;
    r.doctor = doctor;
    r.displayGraph = displayGraph;
    r.symmetry = symmetryGraph;
    r.history = history;
    r.conclusion = conclusion;
    r.recommendation = recommendation;
    r.locale = m_locale;
    // Kept in a member, so LastDocument still returns these pages once the output is done.
    m_document = m_report.run(*m_connection, r);
    const QString title = tr("Report");
    if (toPrinter)
        reportoutput::Print(m_document, title, parentWidget());
    else
        reportoutput::Preview(m_document, title, parentWidget());
}
