#pragma once
// The diagnosis report form: lays a diagnosis report out (core/reports) and prints it at once
// or shows it in the print preview, from which it can be printed or saved as a PDF. Created
// once at start-up; it remembers across reports which text blocks the blank forms print.
#include "reports/diagnosisreportlayout.h"

#include <QDialog>

class Connection;

class TFKrvReport : public QDialog {
    Q_OBJECT
public:
    explicit TFKrvReport(QWidget* parent = nullptr);

    // The database the report reads, handed over when the windows are made.
    void setConnection(Connection* connection) { m_connection = connection; }

    // The report routine: lays the report out, then prints it (one copy, all pages, default
    // printer) or shows the preview and returns when it is closed.
    void Report(int patient, int diagnosis, int kind, const QString& organisation,
                const QString& doctor, bool toPrinter, bool displayGraph, bool symmetryGraph,
                bool history, bool conclusion, bool recommendation);

    // The pages of the last report laid out.
    const report::Document& LastDocument() const { return m_document; }
    // The decimal separator and date form of the value texts (the system's by default).
    void setLocale(const QLocale& locale) { m_locale = locale; }

private:
    Connection* m_connection = nullptr;
    report::DiagnosisReport m_report;
    report::Document m_document;
    QLocale m_locale = QLocale::system();
};
