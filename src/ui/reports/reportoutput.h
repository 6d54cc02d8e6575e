#pragma once
// Output of a laid-out report: the print preview (with a "Save as PDF" command), printing one
// copy on the default printer, and a PDF file when no printer is installed.
#include "reports/pagemodel.h"

class QWidget;

namespace reportoutput {

// Shows the preview modally; returns when it is closed.
void Preview(const report::Document& doc, const QString& title, QWidget* parent);
// Prints one copy of every page on the default printer. Without a printer it says so and
// offers to save a PDF instead.
void Print(const report::Document& doc, const QString& title, QWidget* parent);
// Asks for a file and writes the pages there as a PDF; false when the doctor cancels.
bool SavePdf(const report::Document& doc, const QString& title, QWidget* parent);

} // namespace reportoutput
