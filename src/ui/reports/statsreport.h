#pragma once
// The statistics report form: lays the comparison of a patient's diagnoses out (core/reports)
// and prints it at once or shows it in the print preview, from which it can be printed or
// saved as a PDF. Created once at start-up, hidden until the options dialog runs it.
#include "reports/pagemodel.h"

#include <QDialog>

class Connection;

class TFKrvStat : public QDialog {
    Q_OBJECT
public:
    explicit TFKrvStat(QWidget* parent = nullptr);

    // The database the report reads, handed over when the windows are made.
    void setConnection(Connection* connection) { m_connection = connection; }

    // The report routine: lays the report of kind 1, 3 or 5 out, then prints it (one copy, all
    // pages, default printer) or shows the preview and returns when it is closed.
    void Report(int patient, int kind, const QString& organisation, const QString& doctor,
                bool toPrinter, bool symmetryGraph);

    // The pages of the last report laid out.
    const report::Document& LastDocument() const { return m_document; }

private:
    Connection* m_connection = nullptr;
    report::Document m_document;
};
